/*
 * Chainable setters for a widget's gallery name, description and families: each works on a
 * temporary, sets one field and moves the whole configuration on to the next call.
 */
#include "WidgetConfiguration.h"

namespace widgetkit {

WidgetConfiguration WidgetConfiguration::configurationDisplayName(const LocalizedStringKey &name) && {
    displayName = name;
    return std::move(*this);
}

WidgetConfiguration WidgetConfiguration::description(const LocalizedStringKey &text) && {
    descriptionText = text;
    return std::move(*this);
}

WidgetConfiguration WidgetConfiguration::supportedFamilies(QList<WidgetFamily> supported) && {
    families = std::move(supported);
    return std::move(*this);
}

} // namespace widgetkit
