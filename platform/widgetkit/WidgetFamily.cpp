/*
 * Maps each widget family to its size in points, corner radius, content margins and settings name,
 * and maps a name back to its family.
 */
#include "WidgetFamily.h"

namespace widgetkit {

namespace widgetFamily {

QSizeF displaySize(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall:
        return {170, 170};
    case WidgetFamily::systemMedium:
        return {364, 170};
    case WidgetFamily::systemLarge:
        return {364, 382};
    }
    return {};
}

double cornerRadius(WidgetFamily) {
    return 22;
}

// Example: on 17.0 a small widget keeps 16 points on each edge, leaving 138 by 138 points for
// content; before 17.0 it keeps none.
EdgeInsets contentMargins(WidgetFamily, const PlatformVersion &version) {
    return version.isAtLeast({17, 0, 0}) ? EdgeInsets::all(16) : EdgeInsets();
}

QString name(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall:
        return QStringLiteral("small");
    case WidgetFamily::systemMedium:
        return QStringLiteral("medium");
    case WidgetFamily::systemLarge:
        return QStringLiteral("large");
    }
    return {};
}

// This is an exact, case-sensitive match against name(), so "Small" or an empty string answers
// none.
std::optional<WidgetFamily> fromName(const QString &name) {
    for (const WidgetFamily family :
         {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge})
        if (widgetFamily::name(family) == name)
            return family;
    return std::nullopt;
}

} // namespace widgetFamily

} // namespace widgetkit
