/*
 * Checks that analytics events and user properties reach the event log only once the app's
 * services are configured, each as one JSON object holding an event or user_property name, any
 * parameters, and a time. The unconfigured case runs in a death-test child, so configuring
 * services afterwards in this process cannot affect it.
 */
#include "Analytics.h"
#include "AppServices.h"
#include "EventLog.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {} // namespace

TEST(Analytics, RecordsNothingBeforeTheConfigurationCallThenOneJsonLineEach) {
    // Before the call: in a process of its own, as this one may have made it already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if services are still unconfigured and logging left the log's
    // length unchanged; any other outcome exits with 1 and fails the expectation.
    EXPECT_EXIT(
        {
            const auto before = EventLog::lines().size();
            Analytics::logEvent(QStringLiteral("too_early"));
            // NOLINTNEXTLINE(concurrency-mt-unsafe): the death test's own process ends here.
            std::exit(!AppServices::isConfigured() && EventLog::lines().size() == before ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    AppServices::configure();
    AppServices::configure(); // a second call changes nothing
    EXPECT_TRUE(AppServices::isConfigured());
    // Only lines appended after this count are checked, so entries that earlier code in the same
    // process wrote to the shared log do not matter.
    const auto earlier = EventLog::lines().size();
    Analytics::logEvent(QStringLiteral("captured_text"),
                        AnalyticsParameters{{QStringLiteral("length"), qint64(12)}});
    Analytics::logEvent(QStringLiteral("read_text"),
                        AnalyticsParameters{{QStringLiteral("language"), QStringLiteral("de")},
                                            {QStringLiteral("length"), qint64(5)}});
    Analytics::logEvent(QStringLiteral("settings_tapped"));
    // The value comes first and the property name second, as the checks on lines[3] show: "value"
    // is "a,b" and "user_property" is "participating_tests".
    Analytics::setUserProperty(QStringLiteral("a,b"), QStringLiteral("participating_tests"));

    const auto lines = EventLog::lines().mid(earlier);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0][QStringLiteral("event")].toString(), QStringLiteral("captured_text"));
    EXPECT_EQ(lines[0][QStringLiteral("parameters")][QStringLiteral("length")].toInt(), 12);
    EXPECT_EQ(lines[1][QStringLiteral("parameters")][QStringLiteral("language")].toString(),
              QStringLiteral("de"));
    // An event logged without parameters gets no "parameters" key at all, rather than an empty
    // object.
    EXPECT_FALSE(lines[2].contains(QStringLiteral("parameters")));
    EXPECT_EQ(lines[3][QStringLiteral("user_property")].toString(), QStringLiteral("participating_tests"));
    EXPECT_EQ(lines[3][QStringLiteral("value")].toString(), QStringLiteral("a,b"));
    for (const auto &line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral("time")));
}
