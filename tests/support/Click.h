#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A left click at a point of a widget, as the user makes it: a press and a release.
inline void click(QWidget *widget, QPointF at) {
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A left click in the middle of a widget.
inline void clickCentre(QWidget *widget) {
    click(widget, QPointF(widget->rect().center()));
}
