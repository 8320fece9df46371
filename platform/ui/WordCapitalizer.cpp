#include "WordCapitalizer.h"

#include <QKeyEvent>

#include <utility>

namespace ui {

namespace {

// The code point that ends before `position`, and how many code units it takes.
std::pair<char32_t, int> codePointBefore(const QString &text, int position) {
    if (position >= 2 && text.at(position - 1).isLowSurrogate() && text.at(position - 2).isHighSurrogate())
        return {QChar::surrogateToUcs4(text.at(position - 2), text.at(position - 1)), 2};
    return {text.at(position - 1).unicode(), 1};
}

std::pair<char32_t, int> codePointAt(const QString &text, int position) {
    if (position + 1 < text.size() && text.at(position).isHighSurrogate() &&
        text.at(position + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(text.at(position), text.at(position + 1)), 2};
    return {text.at(position).unicode(), 1};
}

} // namespace

WordCapitalizer::WordCapitalizer(QLineEdit *field) : QObject(field), field(field) {
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &WordCapitalizer::collapseUndoneCapital);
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
    if (key->key() == Qt::Key_Backspace && cursor > 0) {
        const auto [letter, units] = codePointBefore(text, cursor);
        lastDeleted = Deleted{cursor - units, letter};
    } else if (key->key() == Qt::Key_Delete && cursor < text.size()) {
        lastDeleted = Deleted{cursor, codePointAt(text, cursor).first};
    }
    const QString typed = key->text();
    const QList<uint> codePoints = typed.toUcs4();
    if (codePoints.size() != 1)
        return false;
    const char32_t letter = codePoints.front();
    // One character for one: "ǆ" becomes "ǅ", and "ß", whose capital is two letters, stays.
    const char32_t capital = QChar::toTitleCase(letter);
    if (capital == letter || QChar::category(letter) == QChar::Letter_Titlecase)
        return false;
    const bool wordStart = cursor == 0 || text.at(cursor - 1).isSpace();
    const bool correction = deleted && deleted->position == cursor && deleted->letter == capital;
    if (!wordStart || correction)
        return false;
    // The letter as typed, then its capital as an edit of its own: undo gives the letter back.
    field->insert(typed);
    const int end = field->cursorPosition();
    field->setSelection(cursor, end - cursor);
    field->insert(QString::fromUcs4(&capital, 1));
    undoneCapital = Capital{field->text().replace(cursor, end - cursor, typed), cursor, end};
    return true;
}

// Undoing the capital restores the letter selected, as it was when replaced; the user selected
// nothing, and a letter typed next must not replace it.
void WordCapitalizer::collapseUndoneCapital() {
    if (!undoneCapital || field->text() != undoneCapital->lowerText)
        return;
    if (field->selectionStart() == undoneCapital->start && field->selectionEnd() == undoneCapital->end)
        field->setCursorPosition(undoneCapital->end);
}

} // namespace ui
