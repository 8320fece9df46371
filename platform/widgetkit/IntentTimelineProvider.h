#pragma once

#include "Timeline.h"
#include "TimelineProviderContext.h"

#include <functional>

namespace widgetkit {

// Supplies the entries of a widget configured by an intent. Each operation calls its completion
// before it returns or later, on any thread; the host takes the answer on its main thread.
template <TimelineEntry EntryType, class IntentType> class IntentTimelineProvider {
public:
    using Entry = EntryType;
    using Intent = IntentType;

    virtual ~IntentTimelineProvider() = default;

    // An entry shown while nothing is known about the widget's configuration.
    virtual Entry placeholder(const TimelineProviderContext &context) const = 0;
    virtual void getSnapshot(const Intent &configuration, const TimelineProviderContext &context,
                             const std::function<void(Entry)> &completion) const = 0;
    virtual void getTimeline(const Intent &configuration, const TimelineProviderContext &context,
                             const std::function<void(Timeline<Entry>)> &completion) const = 0;
};

} // namespace widgetkit
