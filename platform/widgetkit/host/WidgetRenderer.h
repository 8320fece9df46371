#pragma once

#include "WidgetConfiguration.h"

#include <QImage>
#include <QString>
#include <QVariantHash>

namespace widgetkit {

// One widget's view as an image, and the widget's declaration as text: what `--render` and
// `--list` print.
class WidgetRenderer {
public:
    // The view of the snapshot entry for the configuration, at twice its size in points.
    static QImage render(const WidgetConfiguration &widget, WidgetFamily family,
                         const QVariantHash &configuration);
    // Kind, display name, description and families, one a line.
    static QString declaration(const WidgetConfiguration &widget);
};

} // namespace widgetkit
