/*
 * Builds the alert's widgets in loadView from the field setups and actions recorded by
 * addTextField and addAction, so anything recorded after loading gets no widget. Clicks, Return
 * and Escape all end in choose with an index into actionList, and the chosen flag lets only the
 * first choice through. The controller filters key presses on each field and on the backdrop,
 * which also sees keys passed up from the panel and its buttons.
 */
#include "AlertController.h"

#include "Backdrop.h"
#include "WordCapitalizer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

AlertController::AlertController(const QString &title, const QString &message, QObject *parent)
    : ViewController(parent), titleText(title), messageText(message) {
    modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;
    modalTransitionStyle = ModalTransitionStyle::CrossDissolve;
}

void AlertController::addAction(Action action) {
    actionList.push_back(std::move(action));
}

void AlertController::addTextField(const std::function<void(QLineEdit &)> &configure,
                                   Autocapitalization capitalization) {
    fieldSetups.emplace_back(configure, capitalization);
}

void AlertController::loadView() {
    auto *backdrop = new Backdrop(100); // holds the alert's panel in its middle
    auto *outer = new QVBoxLayout(backdrop);
    auto *panel = new QFrame(backdrop);
    panel->setObjectName(QStringLiteral("alertPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    // A fixed width makes the word-wrapped title and message grow downward instead of widening the
    // panel.
    panel->setFixedWidth(300);
    outer->addWidget(panel, 0, Qt::AlignCenter);

    auto *layout = new QVBoxLayout(panel);
    if (!titleText.isEmpty()) {
        auto *title = new QLabel(titleText, panel);
        title->setObjectName(QStringLiteral("alertTitle"));
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        layout->addWidget(title);
    }
    if (!messageText.isEmpty()) {
        auto *message = new QLabel(messageText, panel);
        message->setObjectName(QStringLiteral("alertMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        layout->addWidget(message);
    }
    // Each setup gets its field in the order it was added, so textFields()[0] comes from the first
    // addTextField call; configure runs before the capitalizer and the key filter are attached.
    for (const auto &[configure, capitalization] : fieldSetups) {
        auto *field = new QLineEdit(panel);
        if (configure)
            configure(*field);
        if (capitalization == Autocapitalization::Words)
            new WordCapitalizer(field); // owned by the field
        field->installEventFilter(this);
        layout->addWidget(field);
        fields.append(field);
    }
    auto *row = new QHBoxLayout;
    // The lambda keeps the action's index, not the button's place in the row, and buttons stays in
    // action order: with OK (Default) then Cancel, the row shows Cancel, OK while buttons holds
    // OK, Cancel.
    for (size_t i = 0; i < actionList.size(); ++i) {
        auto *button = new QPushButton(actionList[i].title, panel);
        // Without auto-default a focused button does not take Return for itself, which leaves
        // Return to the alert's filter and its default action.
        button->setAutoDefault(false);
        if (actionList[i].style == ActionStyle::Cancel)
            row->insertWidget(0, button); // cancel stands first, as on every platform
        else
            row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        buttons.append(button);
    }
    layout->addLayout(row);
    // Tab goes through the fields, then the buttons as they stand.
    QWidget *previous = fields.isEmpty() ? nullptr : fields.back();
    for (int i = 0; i < row->count(); ++i) {
        QWidget *button = row->itemAt(i)->widget();
        if (previous)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }
    backdrop->installEventFilter(this);
    // A click beside the panel keeps the keyboard in the alert; Tab does not stop on the backdrop.
    backdrop->setFocusPolicy(Qt::ClickFocus);
    setView(backdrop);
}

void AlertController::viewDidAppear(bool) {
    // The first field, else the main button, as a desktop dialog has it.
    const std::optional<size_t> main = indexOf(ActionStyle::Default);
    if (!fields.isEmpty())
        fields.front()->setFocus();
    else if (!buttons.isEmpty())
        buttons.at(qsizetype(main.value_or(buttons.size() - 1)))->setFocus();
    else
        view()->setFocus();
}

// Return or Enter picks the first Default action and Escape the first Cancel action, consuming the
// key; when no such action exists, the key goes on to the watched widget, so a field still
// receives it.
bool AlertController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (const auto index = indexOf(ActionStyle::Default)) {
                choose(*index);
                return true;
            }
        } else if (key == Qt::Key_Escape) {
            if (const auto index = indexOf(ActionStyle::Cancel)) {
                choose(*index);
                return true;
            }
        }
    }
    return ViewController::eventFilter(watched, event);
}

std::optional<size_t> AlertController::indexOf(ActionStyle style) const {
    for (size_t i = 0; i < actionList.size(); ++i)
        if (actionList[i].style == style)
            return i;
    return std::nullopt;
}

// Buttons are matched by their shown text; the result is null before the view loads or when no
// title matches.
QPushButton *AlertController::buttonForAction(const QString &title) const {
    for (QPushButton *button : buttons)
        if (button->text() == title)
            return button;
    return nullptr;
}

// Searches actionList rather than the buttons; among duplicate titles the first wins, and false
// means none matched.
bool AlertController::chooseAction(const QString &title) {
    for (size_t i = 0; i < actionList.size(); ++i)
        if (actionList[i].title == title) {
            choose(i);
            return true;
        }
    return false;
}

void AlertController::choose(size_t index) {
    // A second click or key press during the dismissal finds chosen set and does nothing, so no
    // handler runs twice.
    if (chosen)
        return;
    chosen = true;
    // The alert is destroyed by its dismissal: keep the handler apart.
    std::function<void()> handler = actionList[index].handler;
    dismiss(true, std::move(handler));
}

} // namespace ui
