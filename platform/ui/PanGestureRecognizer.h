#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace ui {

// Recognises a drag on a view with the left button. It begins once the mouse has moved beyond
// the drag distance, changes with every move after that, and ends at the release; hiding the
// view cancels it. Each change of state is reported with the recognizer, so that one handler
// can serve several views.
class PanGestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled };

    // Attached to `view`, which owns it.
    explicit PanGestureRecognizer(QWidget *view);

    QWidget *view() const { return target; }
    State state() const { return current; }
    // How far the mouse has moved since it was pressed. Views are not rotated or scaled, so the
    // translation is the same in every view's coordinates.
    QPointF translation() const { return moved; }

signals:
    void stateChanged(ui::PanGestureRecognizer *recognizer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enter(State state);

    QPointer<QWidget> target;
    State current = State::Possible;
    std::optional<QPointF> pressedAt; // global position
    QPointF moved;
};

} // namespace ui
