#pragma once

#include <QChar>
#include <QLineEdit>
#include <QObject>

#include <optional>

namespace ui {

// Capitalises a letter typed at the start of a word in a line edit, as a phone keyboard's shift
// does, and lets the user overrule it: a letter typed over a selection, or typed in lower case
// where the user has just deleted a capital, stays as typed. Each capital is an edit of its own,
// so undo takes it back.
class WordCapitalizer : public QObject {
    Q_OBJECT
public:
    // Watches `field` and goes with it.
    explicit WordCapitalizer(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Deleted {
        int position;
        QChar letter;
    };

    QLineEdit *field;
    std::optional<Deleted> lastDeleted;
};

} // namespace ui
