#pragma once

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
QString name(WidgetFamily family);
std::optional<WidgetFamily> fromName(const QString &name);

} // namespace widgetFamily

} // namespace widgetkit
