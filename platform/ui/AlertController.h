#pragma once

#include "ViewController.h"

#include <QLineEdit>
#include <QList>
#include <QPushButton>

#include <functional>
#include <vector>

namespace ui {

// A modal alert: title, message, optional text fields and buttons. Presented over the current
// screen with a cross-dissolve. Choosing an action dismisses the alert, then runs the action's
// handler. Return chooses the default action, Escape the cancel action.
class AlertController : public ViewController {
    Q_OBJECT
public:
    enum class ActionStyle { Default, Cancel, Destructive };
    enum class Autocapitalization { None, Words };

    struct Action {
        QString title;
        ActionStyle style = ActionStyle::Default;
        std::function<void()> handler;
    };

    AlertController(const QString &title, const QString &message, QObject *parent = nullptr);

    QString alertTitle() const { return titleText; }
    QString message() const { return messageText; }

    void addAction(Action action);
    const std::vector<Action> &actions() const { return actionList; }

    // Adds a text field; `configure` sets it up (placeholder and the like).
    void addTextField(const std::function<void(QLineEdit &)> &configure = {},
                      Autocapitalization capitalization = Autocapitalization::None);
    QList<QLineEdit *> textFields() const { return fields; }

    // Chooses the action with this title, as a click on its button does.
    bool chooseAction(const QString &title);
    QPushButton *buttonForAction(const QString &title) const;

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(size_t index);
    std::optional<size_t> indexOf(ActionStyle style) const;

    QString titleText;
    QString messageText;
    std::vector<Action> actionList;
    std::vector<std::pair<std::function<void(QLineEdit &)>, Autocapitalization>> fieldSetups;
    QList<QLineEdit *> fields;
    QList<QPushButton *> buttons;
    bool chosen = false;
};

} // namespace ui
