#include "TextView.h"

#include <algorithm>

namespace ui {

TextView::TextView(QWidget *parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setTextContainerInset(inset);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText)
            emit didChange();
    });
}

void TextView::setText(const QString &text) {
    settingText = true;
    setPlainText(text);
    settingText = false;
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
    setViewportMargins(std::max(0, margins.left()), std::max(0, margins.top()), std::max(0, margins.right()),
                       std::max(0, margins.bottom()));
}

} // namespace ui
