#pragma once

#include "Date.h"
#include "Timeline.h"
#include "WidgetConfiguration.h"

#include <optional>

namespace widgetkit {

// Where a timeline stands at a moment: which entry is current, and when the host next has to act
// (the next entry falls due, or, after the last one, a new timeline is due by the policy).
struct TimelineSchedule {
    // The last entry whose date has come; the first while none has. None for an empty timeline.
    std::optional<std::size_t> currentEntry;
    // When to look again: the next entry's date, or for the last entry the moment to reload.
    std::optional<Date> nextChange;
    // Whether that moment asks for a new timeline rather than showing the next entry.
    bool reloadAtNextChange = false;

    static TimelineSchedule at(const Timeline<AnyTimelineEntry> &timeline, const Date &now);
};

} // namespace widgetkit
