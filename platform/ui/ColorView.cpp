/*
 * Paints a flat colour at an alpha clamped to 0–1.
 */
#include "ColorView.h"

#include <QPainter>

#include <algorithm>

namespace ui {

ColorView::ColorView(QWidget *parent) : QWidget(parent) {
    // Clicks pass through to the widgets beneath, so the view can lie over them as a tint.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColorView::setBackgroundColor(const QColor &backgroundColor) {
    color = backgroundColor;
    update();
}

void ColorView::setAlpha(qreal alpha) {
    opacity = std::clamp(alpha, 0.0, 1.0);
    update();
}

void ColorView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.fillRect(rect(), color);
}

} // namespace ui
