#pragma once

#include "WidgetFamily.h"

#include <QSizeF>

namespace widgetkit {

// What the host tells a provider about the widget it asks for.
struct TimelineProviderContext {
    WidgetFamily family = WidgetFamily::systemSmall;
    QSizeF displaySize = widgetFamily::displaySize(WidgetFamily::systemSmall);
    // Whether the entry is for a preview (the placement menu) rather than a placed widget.
    bool isPreview = false;
};

} // namespace widgetkit
