/*
 * Paints the button itself: a rounded fill darkened while pressed, the centred title and a focus
 * outline, all at one opacity; each setter stores its value and repaints.
 */
#include "Button.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui {

Button::Button(QWidget *parent) : QPushButton(parent) {
    setCursor(Qt::PointingHandCursor);
}

void Button::setBackgroundColor(const QColor &color) {
    fill = color;
    update();
}

void Button::setTitleColor(const QColor &color) {
    title = color;
    update();
}

void Button::setCornerRadius(int points) {
    // Negative radii become 0, giving square corners.
    radius = std::max(0, points);
    update();
}

void Button::setAlpha(qreal alpha) {
    opacity = std::clamp(alpha, 0.0, 1.0);
    update();
}

void Button::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    QPainterPath shape;
    // The corner is capped at half the shorter side: radius 30 on 100×40 gives 20, a pill.
    const qreal corner = std::min<qreal>(radius, std::min(width(), height()) / 2.0);
    shape.addRoundedRect(QRectF(rect()), corner, corner);
    painter.fillPath(shape, isDown() ? fill.darker(120) : fill);
    painter.setPen(title);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        // Keyboard users see where they are.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(shape);
    }
}

} // namespace ui
