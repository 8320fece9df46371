#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A left click in the middle of a widget, as the user makes it: a press and a release.
inline void clickCentre(QWidget *widget) {
    const QPoint at = widget->rect().center();
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}
