#pragma once

#include "IntentTimelineProvider.h"
#include "MarginStyleIntent.h"
#include "SimpleEntry.h"

// The widget's timeline: five entries an hour apart, all with the margins the configuration asks
// for, and a new timeline once the last has passed.
class Provider : public widgetkit::IntentTimelineProvider<SimpleEntry, MarginStyleIntent> {
public:
    SimpleEntry placeholder(const widgetkit::TimelineProviderContext &context) const override;
    void getSnapshot(const MarginStyleIntent &configuration,
                     const widgetkit::TimelineProviderContext &context,
                     const std::function<void(SimpleEntry)> &completion) const override;
    void getTimeline(const MarginStyleIntent &configuration,
                     const widgetkit::TimelineProviderContext &context,
                     const std::function<void(widgetkit::Timeline<SimpleEntry>)> &completion) const override;

    // Margins are shown for every style but Enum::withoutMargins, numbers outside Enum included.
    static bool showMargins(qint64 style);
};
