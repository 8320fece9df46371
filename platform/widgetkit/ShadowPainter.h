#pragma once

#include "ViewTypes.h"

#include <QRectF>

#include <functional>

class QPainter;

namespace widgetkit {

// Paints the shadow that some drawn content casts: the content is drawn into a layer of its own,
// its coverage blurred (a three-pass box blur, close to a Gaussian of standard deviation
// radius / 2), tinted with the shadow's colour and painted at the shadow's offset. Each thread keeps
// the few shadows it made last and paints one again when the same coverage casts the same shadow.
class ShadowPainter {
public:
    static void paint(QPainter &painter, const QRectF &bounds, const Shadow &shadow,
                      const std::function<void(QPainter &)> &drawContent);
};

} // namespace widgetkit
