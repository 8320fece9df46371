// The widget's timeline, and where the host stands in a timeline at a given moment.
#include "Provider.h"
#include "TimelineSchedule.h"

#include <gtest/gtest.h>

using namespace widgetkit;

namespace {

// The generic parameter setter is used so raw values outside the enum, such as 3, -1 and -2, can
// be passed.
MarginStyleIntent intentWithStyle(qint64 style) {
    MarginStyleIntent intent;
    intent.setValueForParameter(QStringLiteral("style"), style);
    return intent;
}

// Seconds since the reference date, the same scale the entries' dates use.
double now() {
    return Date::now().timeIntervalSinceReferenceDate;
}

} // namespace

TEST(Provider, MarginsAreHiddenOnlyForStyleTwo) {
    const struct {
        qint64 style;
        bool showMargins;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, true}, {-1, true}, {-2, true}};
    const Provider provider;
    for (const auto &c : cases) {
        Timeline<SimpleEntry> timeline;
        // timeline is read right after the call, which relies on the provider answering before it
        // returns, as the snapshot check asserts.
        provider.getTimeline(intentWithStyle(c.style), {},
                             [&](Timeline<SimpleEntry> answer) { timeline = answer; });
        ASSERT_EQ(timeline.entries.size(), 5u);
        for (const SimpleEntry &entry : timeline.entries)
            EXPECT_EQ(entry.showMargins, c.showMargins) << "style " << c.style;

        std::optional<SimpleEntry> snapshot;
        provider.getSnapshot(intentWithStyle(c.style), {}, [&](SimpleEntry entry) { snapshot = entry; });
        ASSERT_TRUE(snapshot) << "answered before returning";
        EXPECT_EQ(snapshot->showMargins, c.showMargins) << "style " << c.style;
    }
    // The placeholder knows no configuration.
    EXPECT_TRUE(provider.placeholder({}).showMargins);
}

TEST(Provider, ATimelineIsFiveEntriesAnHourApartFromNowReloadedAtItsEnd) {
    // before and after bracket the call, so the first entry's date must fall between them.
    const double before = now();
    Timeline<SimpleEntry> timeline;
    bool answered = false;
    Provider().getTimeline(MarginStyleIntent(), {WidgetFamily::systemLarge, {364, 382}, false},
                           [&](Timeline<SimpleEntry> answer) {
                               timeline = answer;
                               answered = true;
                           });
    const double after = now();
    ASSERT_TRUE(answered);
    ASSERT_EQ(timeline.entries.size(), 5u);
    EXPECT_EQ(timeline.policy, TimelineReloadPolicy::atEnd);
    const double start = timeline.entries.front().date.timeIntervalSinceReferenceDate;
    EXPECT_GE(start, before);
    EXPECT_LE(start, after);
    for (std::size_t hour = 0; hour < 5; ++hour)
        EXPECT_EQ(timeline.entries[hour].date.timeIntervalSinceReferenceDate, start + 3600.0 * double(hour));
}

TEST(TimelineSchedule, TheCurrentEntryIsTheLastThatHasComeAndTheEndAsksForANewTimeline) {
    Timeline<AnyTimelineEntry> timeline;
    // Three entries at 100, 200 and 300 seconds with no payload.
    for (double date : {100.0, 200.0, 300.0})
        timeline.entries.push_back({Date(date), nullptr});
    // nextChange is the date of the entry after the current one, or the last entry's date once the
    // last has come: at 199.5 the current is entry 0 and the change is at 200, at 1000 it stays
    // 300 with reload due.
    const struct {
        double now;
        std::optional<std::size_t> current;
        double nextChange;
        bool reload;
    } cases[] = {
        {50, 0, 200, false}, // before the first: the first shows
        {100, 0, 200, false}, {199.5, 0, 200, false},
        {200, 1, 300, false}, {300, 2, 300, true}, // the last has come: a new timeline is due
        {1000, 2, 300, true},
    };
    for (const auto &c : cases) {
        const TimelineSchedule schedule = TimelineSchedule::at(timeline, Date(c.now));
        EXPECT_EQ(schedule.currentEntry, c.current) << c.now;
        ASSERT_TRUE(schedule.nextChange) << c.now;
        EXPECT_EQ(schedule.nextChange->timeIntervalSinceReferenceDate, c.nextChange) << c.now;
        EXPECT_EQ(schedule.reloadAtNextChange, c.reload) << c.now;
    }

    // An empty timeline has no current entry and asks for a reload; its nextChange is not checked.
    const TimelineSchedule empty = TimelineSchedule::at({}, Date(5));
    EXPECT_FALSE(empty.currentEntry);
    EXPECT_TRUE(empty.reloadAtNextChange);
}
