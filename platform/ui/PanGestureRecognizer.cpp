/*
 * Turns left-button press, move and release on one widget into pan states, and consumes those
 * events so the widget itself never sees them. enter() is the only path that emits; the reset to
 * Possible on a press is silent.
 */
#include "PanGestureRecognizer.h"

#include <QApplication>
#include <QMouseEvent>

namespace ui {

PanGestureRecognizer::PanGestureRecognizer(QWidget *view) : QObject(view), target(view) {
    view->installEventFilter(this);
}

void PanGestureRecognizer::enter(State state) {
    current = state;
    emit stateChanged(this);
}

bool PanGestureRecognizer::eventFilter(QObject *watched, QEvent *event) {
    // Events for objects other than the view pass through untouched.
    if (watched != target)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (auto *mouse = static_cast<QMouseEvent *>(event); mouse->button() == Qt::LeftButton) {
            pressedAt = mouse->globalPosition();
            moved = {};
            current = State::Possible;
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (auto *mouse = static_cast<QMouseEvent *>(event);
            pressedAt && (mouse->buttons() & Qt::LeftButton)) {
            moved = mouse->globalPosition() - *pressedAt;
            // The threshold is a Manhattan length: with a drag distance of 10, a move of (6, 5)
            // counts 11 and begins the pan. The same move then also reports Changed.
            if (current == State::Possible && moved.manhattanLength() >= QApplication::startDragDistance())
                enter(State::Began);
            if (current == State::Began || current == State::Changed)
                enter(State::Changed);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (auto *mouse = static_cast<QMouseEvent *>(event); mouse->button() == Qt::LeftButton && pressedAt) {
            moved = mouse->globalPosition() - *pressedAt;
            pressedAt.reset();
            if (current == State::Began || current == State::Changed)
                enter(State::Ended);
            return true;
        }
        break;
    case QEvent::Hide:
        // Dropping the press makes later moves be ignored; a pan that never began ends silently.
        pressedAt.reset();
        if (current == State::Began || current == State::Changed)
            enter(State::Cancelled);
        break;
    default:
        break;
    }
    return false;
}

} // namespace ui
