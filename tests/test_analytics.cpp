#include "Analytics.h"
#include "AppServices.h"
#include "EventLog.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {


} // namespace

TEST(Analytics, RecordsNothingBeforeTheConfigurationCallThenOneJsonLineEach) {
    Analytics::logEvent(QStringLiteral("too_early"));
    EXPECT_TRUE(EventLog::lines().isEmpty());

    AppServices::configure();
    AppServices::configure(); // a second call changes nothing
    EXPECT_TRUE(AppServices::isConfigured());
    Analytics::logEvent(QStringLiteral("captured_text"), AnalyticsParameters{{QStringLiteral("length"), qint64(12)}});
    Analytics::logEvent(QStringLiteral("read_text"),
                        AnalyticsParameters{{QStringLiteral("language"), QStringLiteral("de")},
                                            {QStringLiteral("length"), qint64(5)}});
    Analytics::logEvent(QStringLiteral("settings_tapped"));
    Analytics::setUserProperty(QStringLiteral("a,b"), QStringLiteral("participating_tests"));

    const auto lines = EventLog::lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0][QStringLiteral("event")].toString(), QStringLiteral("captured_text"));
    EXPECT_EQ(lines[0][QStringLiteral("parameters")][QStringLiteral("length")].toInt(), 12);
    EXPECT_EQ(lines[1][QStringLiteral("parameters")][QStringLiteral("language")].toString(), QStringLiteral("de"));
    EXPECT_FALSE(lines[2].contains(QStringLiteral("parameters")));
    EXPECT_EQ(lines[3][QStringLiteral("user_property")].toString(), QStringLiteral("participating_tests"));
    EXPECT_EQ(lines[3][QStringLiteral("value")].toString(), QStringLiteral("a,b"));
    for (const auto &line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral("time")));
}
