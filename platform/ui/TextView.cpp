/*
 * Wraps a plain text editor so that text() returns exactly what setText() was given. setText
 * stores the string in asSet and raises settingText, so the textChanged handler neither clears
 * asSet nor emits didChange. The first user edit clears asSet, and from then on text() reads the
 * document. applyInteraction combines the editable and selectable switches into the read-only
 * state and the interaction flags.
 */
#include "TextView.h"

#include <QTextDocument>

#include <algorithm>

namespace ui {

TextView::TextView(QWidget *parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setTextContainerInset(inset);
    // textChanged fires during setPlainText itself, which is why setText raises the flag around
    // that call.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (settingText)
            return;
        asSet.reset();
        emit didChange();
    });
}

QString TextView::text() const {
    if (asSet)
        return *asSet;
    // The user's own text: the no-break spaces they kept stay, and blocks end in "\n".
    QString raw = document()->toRawText();
    // Raw text separates blocks with the paragraph separator, so each one becomes a newline.
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

void TextView::setText(const QString &text) {
    settingText = true;
    setPlainText(text);
    settingText = false;
    asSet = text;
}

void TextView::setEditable(bool isEditable) {
    editable = isEditable;
    applyInteraction();
}

void TextView::setSelectable(bool isSelectable) {
    selectable = isSelectable;
    applyInteraction();
}

void TextView::applyInteraction() {
    setReadOnly(!editable);
    // Editable overrides selectable, so an editable view is always selectable too.
    if (editable)
        setTextInteractionFlags(Qt::TextEditorInteraction);
    else if (selectable)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    else
        setTextInteractionFlags(Qt::NoTextInteraction);
}

bool TextView::becomeFirstResponder() {
    if (!isEnabled() || !(editable || selectable))
        return false;
    setFocus(Qt::OtherFocusReason);
    return true;
}

void TextView::resignFirstResponder() {
    clearFocus();
}

void TextView::setTextContainerInset(const QMargins &margins) {
    inset = margins;
    // Only the viewport clamps negative sides. inset keeps them, so a left inset of -4 is returned
    // as -4 while the viewport uses 0.
    setViewportMargins(std::max(0, margins.left()), std::max(0, margins.top()), std::max(0, margins.right()),
                       std::max(0, margins.bottom()));
}

} // namespace ui
