/*
 * Picks the timeline's current entry at a given moment, and the next time the host must act.
 */
#include "TimelineSchedule.h"

namespace widgetkit {

TimelineSchedule TimelineSchedule::at(const Timeline<AnyTimelineEntry> &timeline, const Date &now) {
    TimelineSchedule schedule;
    const auto &entries = timeline.entries;
    if (entries.empty()) {
        // Nothing to show until asked again: at once under atEnd.
        schedule.nextChange = now;
        schedule.reloadAtNextChange = true;
        return schedule;
    }
    std::size_t current = 0;
    // Example: with entries at 10, 20 and 30, now 25 gives entry 1 and a next change at 30. Now 5
    // gives entry 0 and 20. Now 35 gives entry 2, with a reload due at 30, which is already past.
    while (current + 1 < entries.size() &&
           entries[current + 1].date.timeIntervalSinceReferenceDate <= now.timeIntervalSinceReferenceDate)
        ++current;
    schedule.currentEntry = current;
    if (current + 1 < entries.size()) {
        schedule.nextChange = entries[current + 1].date;
    } else {
        switch (timeline.policy) {
        case TimelineReloadPolicy::atEnd:
            schedule.nextChange = entries.back().date;
            schedule.reloadAtNextChange = true;
            break;
        }
    }
    return schedule;
}

} // namespace widgetkit
