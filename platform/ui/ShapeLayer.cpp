/*
 * Fills only with a visible fill colour, then strokes only with a visible colour and a width above
 * 0.
 */
#include "ShapeLayer.h"

#include <QPainter>
#include <QPen>

namespace ui {

void ShapeLayer::paint(QPainter &painter) const {
    if (fillColor.alpha() > 0)
        painter.fillPath(path, fillColor);
    if (strokeColor.alpha() > 0 && lineWidth > 0)
        painter.strokePath(path, QPen(strokeColor, lineWidth, Qt::SolidLine, Qt::FlatCap, lineJoin));
}

} // namespace ui
