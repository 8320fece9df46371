#pragma once

#include <QMargins>
#include <QPlainTextEdit>

#include <optional>

namespace ui {

// A scrolling text, selectable and editable when switched so. didChange() reports the user's
// changes only, not setText(). text() gives back what setText() was given, character for
// character, until the user changes it: the document underneath turns line and paragraph
// separators and "\r" into its own breaks and shows a no-break space as a space.
class TextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    bool isEditable() const { return editable; }
    void setEditable(bool isEditable);
    bool isSelectable() const { return selectable; }
    void setSelectable(bool isSelectable);

    // Takes the keyboard focus; false when the view can take no input.
    bool becomeFirstResponder();
    void resignFirstResponder();

    // Space between the view's edges and its text. A negative side draws nothing outside the
    // view: it counts as 0.
    QMargins textContainerInset() const { return inset; }
    void setTextContainerInset(const QMargins &margins);

signals:
    void didChange();

private:
    void applyInteraction();

    QMargins inset{0, 8, 0, 8};
    bool editable = true;
    bool selectable = true;
    bool settingText = false;
    std::optional<QString> asSet; // until the user's first change
};

} // namespace ui
