#pragma once

#include "Date.h"
#include "Timeline.h"
#include "TimelineProviderContext.h"
#include "View.h"
#include "WidgetFamily.h"

#include <QList>
#include <QString>
#include <QVariantHash>

#include <functional>
#include <memory>

namespace widgetkit {

// An entry as the host keeps it: its date, and the provider's own value, which only the
// configuration that made it reads back.
struct AnyTimelineEntry {
    Date date;
    std::shared_ptr<const void> value;
};

// A widget as the host sees it, whatever its entry and intent types: what to list in the widget
// gallery, and the operations that answer entries and build their views. The intent reaches the
// provider as the parameter values the host keeps for the placed widget.
struct WidgetConfiguration {
    QString kind;
    // The runtime name of the configuration intent and the resource that describes its parameters.
    QString intentClassName;
    QString intentDefinitionPath;
    LocalizedStringKey displayName{QString()};
    LocalizedStringKey descriptionText{QString()};
    QList<WidgetFamily> families;
    // Where the views' image assets are found (a resource prefix such as ":/widget/").
    QString assetPrefix = QStringLiteral(":/");

    std::function<AnyTimelineEntry(const TimelineProviderContext &)> placeholder;
    std::function<void(const QVariantHash &, const TimelineProviderContext &,
                       std::function<void(AnyTimelineEntry)>)>
        snapshot;
    std::function<void(const QVariantHash &, const TimelineProviderContext &,
                       std::function<void(Timeline<AnyTimelineEntry>)>)>
        timeline;
    // The view of an entry, for a widget of the family.
    std::function<View(const AnyTimelineEntry &, WidgetFamily)> content;

    WidgetConfiguration configurationDisplayName(const LocalizedStringKey &name) &&;
    WidgetConfiguration description(const LocalizedStringKey &text) &&;
    WidgetConfiguration supportedFamilies(QList<WidgetFamily> supported) &&;
};

} // namespace widgetkit
