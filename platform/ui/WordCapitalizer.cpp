#include "WordCapitalizer.h"

#include <QKeyEvent>

#include <utility>

namespace ui {

WordCapitalizer::WordCapitalizer(QLineEdit *field) : QObject(field), field(field) {
    field->installEventFilter(this);
}

bool WordCapitalizer::eventFilter(QObject *watched, QEvent *event) {
    if (watched != field || event->type() != QEvent::KeyPress || field->isReadOnly())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const std::optional<Deleted> deleted = std::exchange(lastDeleted, std::nullopt);
    const QString text = field->text();
    const int cursor = field->cursorPosition();
    if (field->hasSelectedText())
        return false;
    if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    if (key->key() == Qt::Key_Backspace && cursor > 0)
        lastDeleted = Deleted{cursor - 1, text.at(cursor - 1)};
    else if (key->key() == Qt::Key_Delete && cursor < text.size())
        lastDeleted = Deleted{cursor, text.at(cursor)};
    const QString typed = key->text();
    if (typed.size() != 1 || !typed.front().isLower())
        return false;
    const bool wordStart = cursor == 0 || text.at(cursor - 1).isSpace();
    const bool correction = deleted && deleted->position == cursor && deleted->letter.isUpper() &&
                            deleted->letter.toLower() == typed.front();
    if (!wordStart || correction)
        return false;
    field->insert(typed.toUpper());
    return true;
}

} // namespace ui
