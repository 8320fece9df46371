#pragma once

#include <QChar>
#include <QLineEdit>
#include <QObject>

#include <optional>

namespace ui {

// Capitalises a letter typed at the start of a word in a line edit, as a phone keyboard's shift
// does, and lets the user overrule it: a letter typed over a selection, or typed in lower case
// where the user has just deleted a capital, stays as typed. The letter goes in as typed and its
// capital is an edit of its own after it, so undo gives back the letter as typed.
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
        char32_t letter;
    };
    // The text as it reads once the last capital is undone, and where the letter is.
    struct Capital {
        QString lowerText;
        int start;
        int end;
    };

    void collapseUndoneCapital();

    QLineEdit *field;
    std::optional<Deleted> lastDeleted;
    std::optional<Capital> undoneCapital;
};

} // namespace ui
