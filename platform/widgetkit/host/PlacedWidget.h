#pragma once

#include "WidgetFamily.h"

#include <QPoint>
#include <QString>
#include <QVariantHash>

#include <optional>

namespace widgetkit {

// A widget the user placed on the desktop: its size, its configuration (the intent's parameter
// values by name) and where it stands, once the user has moved it.
struct PlacedWidget {
    QString identifier;
    WidgetFamily family = WidgetFamily::systemMedium;
    QVariantHash configuration;
    std::optional<QPoint> position;

    friend bool operator==(const PlacedWidget &, const PlacedWidget &) = default;
};

} // namespace widgetkit
