#pragma once

#include "Date.h"

#include <concepts>
#include <vector>

namespace widgetkit {

// What a timeline entry is: a value that becomes current at its date.
template <class Entry>
concept TimelineEntry = std::copy_constructible<Entry> && requires(const Entry &entry) {
    { entry.date } -> std::convertible_to<Date>;
};

// When the host asks the provider for the next timeline.
enum class TimelineReloadPolicy {
    // Once the date of the last entry has passed.
    atEnd,
};

// Entries in date order, and when to ask again.
template <TimelineEntry Entry> struct Timeline {
    std::vector<Entry> entries;
    TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd;
};

} // namespace widgetkit
