/*
 * Turns the intent's stored style into entries. Placeholders always show margins. A snapshot gives
 * one entry for now and a timeline gives five, and each of these reads the margin flag from the
 * configuration.
 */
#include "Provider.h"

#include "Calendar.h"

using namespace widgetkit;

bool Provider::showMargins(qint64 style) {
    // For example, 1 gives withMargins, so true; 2 gives withoutMargins, so false; 9 matches no
    // case, so the empty optional also gives true.
    const auto value = Enum::fromRawValue(style);
    return !value || *value != Enum::withoutMargins;
}

SimpleEntry Provider::placeholder(const TimelineProviderContext &) const {
    return {Date::now(), true};
}

void Provider::getSnapshot(const MarginStyleIntent &configuration, const TimelineProviderContext &,
                           const std::function<void(SimpleEntry)> &completion) const {
    completion({Date::now(), showMargins(configuration.style())});
}

void Provider::getTimeline(const MarginStyleIntent &configuration, const TimelineProviderContext &,
                           const std::function<void(Timeline<SimpleEntry>)> &completion) const {
    const Date start = Date::now();
    Timeline<SimpleEntry> timeline;
    // Offsets 0 through 4 place entries at the start time and then one, two, three and four hours
    // after it.
    for (int hourOffset = 0; hourOffset < 5; ++hourOffset) {
        const Date date = Calendar::current().dateByAdding(Calendar::Component::hour, hourOffset, start);
        timeline.entries.push_back({date, showMargins(configuration.style())});
    }
    timeline.policy = TimelineReloadPolicy::atEnd;
    completion(std::move(timeline));
}
