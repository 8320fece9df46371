/*
 * Filters the target view's mouse events to spot a tap. A left press stores its global position
 * and is consumed. A left release after it is also consumed, and emits recognized() only for a
 * short move ending inside the view. Hiding the view forgets a pending press, so the next release
 * does not count.
 */
#include "TapGestureRecognizer.h"

#include <QApplication>
#include <QMouseEvent>

namespace ui {

TapGestureRecognizer::TapGestureRecognizer(QWidget *view) : QObject(view), target(view) {
    view->installEventFilter(this);
}

bool TapGestureRecognizer::eventFilter(QObject *watched, QEvent *event) {
    // Events of any other object pass through untouched.
    if (watched != target)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (auto *mouse = static_cast<QMouseEvent *>(event); mouse->button() == Qt::LeftButton) {
            pressedAt = mouse->globalPosition();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (auto *mouse = static_cast<QMouseEvent *>(event); mouse->button() == Qt::LeftButton && pressedAt) {
            const QPointF moved = mouse->globalPosition() - *pressedAt;
            pressedAt.reset();
            // The move is a Manhattan length: a move of (3, 2) counts as 5, checked against the
            // drag distance.
            if (moved.manhattanLength() < QApplication::startDragDistance() &&
                target->rect().contains(mouse->position().toPoint()))
                emit recognized();
            return true;
        }
        break;
    case QEvent::Hide:
        pressedAt.reset();
        break;
    default:
        break;
    }
    return false;
}

} // namespace ui
