/*
 * Fills its whole rectangle with black at the given alpha over what lies beneath.
 */
#include "Backdrop.h"

#include <QPainter>

namespace ui {

Backdrop::Backdrop(int alpha, QWidget *parent) : QWidget(parent), alpha(alpha) {}

void Backdrop::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, alpha));
}

} // namespace ui
