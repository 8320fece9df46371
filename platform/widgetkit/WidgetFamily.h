#pragma once

#include "PlatformVersion.h"
#include "ViewTypes.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace widgetkit {

// The sizes a widget is offered in, with their sizes in points and the names users and the host's
// settings know them by ("small", "medium", "large").
enum class WidgetFamily { systemSmall, systemMedium, systemLarge };

namespace widgetFamily {

QSizeF displaySize(WidgetFamily family);
// The radius of the widget's rounded corners, in points.
double cornerRadius(WidgetFamily family);
// The margins the platform keeps free around a widget's content: from 17.0 on, where widgets
// have a container background, 16 points on every edge; none before.
EdgeInsets contentMargins(WidgetFamily family, const PlatformVersion &version);
QString name(WidgetFamily family);
std::optional<WidgetFamily> fromName(const QString &name);

} // namespace widgetFamily

} // namespace widgetkit
