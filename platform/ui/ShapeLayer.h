#pragma once

#include <QColor>
#include <QPainterPath>

class QPainter;

namespace ui {

// A path that a view draws in its own coordinates: filled with the path's fill rule, then stroked
// with butt ends. Without settings it is filled black and not stroked.
struct ShapeLayer {
    QPainterPath path;
    QColor strokeColor = Qt::transparent;
    QColor fillColor = Qt::black;
    qreal lineWidth = 1.0;
    Qt::PenJoinStyle lineJoin = Qt::MiterJoin;

    void paint(QPainter &painter) const;
};

} // namespace ui
