/*
 * Tests the shared settings store, the gate that drops usage events when sending is off, and the
 * counter of relevant actions. Checks that need a fresh process call TestEnvironment::runHelper
 * with a helper command and a data directory, then compare the lines it prints. The others use
 * this process's shared UserSettings and read the logged events through EventLog::lines.
 */
#include "Analytics.h"
#include "AppServices.h"
#include "CaptureAnalytics.h"
#include "EventLog.h"
#include "TestEnvironment.h"
#include "UsageEvents.h"
#include "UserSettings.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {} // namespace

// The helper runs in its own data directory, so values stored by other tests cannot stand in for
// the defaults it prints.
TEST(UserSettings, DefaultsAreRegisteredOnlyOnceTheSharedInstanceExists) {
    // A fresh process: before the instance, after it.
    EXPECT_EQ(
        TestEnvironment::runHelper({QStringLiteral("settings-defaults")}, TestEnvironment::root() + "/fresh"),
        QByteArray("false\ntrue\n1\ntrue\n"));
}

TEST(UserSettings, KeysAndUnsetValues) {
    const UserSettings &settings = UserSettings::shared();
    // shared() must return the same object on each call, and its store must be the standard
    // preferences.
    EXPECT_EQ(&settings, &UserSettings::shared());
    EXPECT_EQ(&settings.userDefaults, &Preferences::standard());
    // Stored values are found under these exact strings, so changing a key would leave values
    // stored under the old name unread.
    EXPECT_EQ(settings.sendUsageDataKey, QStringLiteral("SEND_USAGE_DATA"));
    EXPECT_EQ(settings.successAchievedKey, QStringLiteral("SUCCESS_ACHIEVED"));
    EXPECT_EQ(settings.lastLanguageCodeKey, QStringLiteral("LAST_LANGUAGE_CODE"));
    EXPECT_EQ(settings.speechSpeedKey, QStringLiteral("SPEECH_SPEED"));
    EXPECT_EQ(settings.didShowOnboardingKey, QStringLiteral("DID_SHOW_ONBOARDING"));
    // Unset keys read as the defaults: speech speed 1.0 and usage data on, the other flags off and
    // no language code.
    EXPECT_EQ(settings.userDefaults.floatForKey(settings.speechSpeedKey), 1.0f);
    EXPECT_FALSE(settings.userDefaults.boolForKey(settings.successAchievedKey));
    EXPECT_FALSE(settings.userDefaults.boolForKey(settings.didShowOnboardingKey));
    EXPECT_FALSE(settings.userDefaults.stringForKey(settings.lastLanguageCodeKey));
    EXPECT_TRUE(settings.userDefaults.boolForKey(settings.sendUsageDataKey));
}

TEST(UsageEvents, TheGateIsReadForEveryEventAndCoversEventsWithParameters) {
    AppServices::configure();
    Preferences &store = UserSettings::shared().userDefaults;
    const QString key = UserSettings::shared().sendUsageDataKey;
    // The event log is shared by the tests in this process, so only lines added after this count
    // are checked.
    const auto earlier = EventLog::lines().size();

    UsageEvents::send(QStringLiteral("search_tapped"));
    CaptureAnalytics::readText(QStringLiteral("fr"), QStringLiteral("cafe\u0301s"));
    // Turning the gate off between sends shows that it is read at each event. Both the plain event
    // and the one with parameters sent while it is off leave no line.
    store.setBool(key, false);
    UsageEvents::send(QStringLiteral("copied_text"));
    CaptureAnalytics::capturedText(QStringLiteral("dropped"));
    store.setBool(key, true);
    // Length 15 counts every space and newline: "Total" 5, a space, "12" 2, a space, a newline,
    // "Due" 3, a space, a newline.
    CaptureAnalytics::capturedText(QStringLiteral("Total 12 \nDue \n"));
    CaptureAnalytics::translateText(QStringLiteral("es"));
    CaptureAnalytics::evaluatedApp(5);

    const auto lines = EventLog::lines().mid(earlier);
    ASSERT_EQ(lines.size(), 5);
    const struct {
        const char *event;
        const char *parameters;
    } expected[] = {
        {"search_tapped", nullptr},
        {"read_text", R"({"language":"fr","length":5})"},
        {"captured_text", R"({"length":15})"},
        {"translate_text", R"({"language":"es"})"},
        {"evaluated_app", R"({"rating":5})"},
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i][QStringLiteral("event")].toString().toStdString(), expected[i].event);
        // An event sent without parameters must have no parameters field at all, not an empty one.
        if (expected[i].parameters)
            EXPECT_EQ(lines[i][QStringLiteral("parameters")].toObject(),
                      QJsonDocument::fromJson(expected[i].parameters).object())
                << expected[i].event;
        else
            EXPECT_FALSE(lines[i].contains(QStringLiteral("parameters")));
    }
}

// Each run is a new process on one data directory, so the stored count carries over. The argument
// is how many times the screen appears. Each appearance prints a bool, and the run ends with the
// count. The count rises once per run with an appearance, and true comes only at the first
// appearance of the second run.
TEST(countRelevantAction, CountsRunsAndAnswersTrueOnceInTheSecondRun) {
    const QString data = TestEnvironment::root() + QStringLiteral("/counter");
    QDir(data).removeRecursively();
    const auto run = [&](int appearances) {
        return TestEnvironment::runHelper(
            {QStringLiteral("count-relevant-action"), QString::number(appearances)}, data);
    };
    EXPECT_EQ(run(0), QByteArray("0\n")) << "a run without the screen does not count";
    EXPECT_EQ(run(3), QByteArray("false\nfalse\nfalse\n1\n"));
    EXPECT_EQ(run(3), QByteArray("true\nfalse\nfalse\n2\n"));
    EXPECT_EQ(run(2), QByteArray("false\nfalse\n3\n"));
}

// Two runs of one appearance each already reach a count of 2, so a third run answers false both
// times even with two appearances.
TEST(countRelevantAction, AStoredCountOfTwoOrMoreNeverLeadsToTrueAgain) {
    const QString data = TestEnvironment::root() + QStringLiteral("/counted");
    QDir(data).removeRecursively();
    QDir().mkpath(data);
    for (int i = 0; i < 2; ++i)
        TestEnvironment::runHelper({QStringLiteral("count-relevant-action"), QStringLiteral("1")}, data);
    EXPECT_EQ(
        TestEnvironment::runHelper({QStringLiteral("count-relevant-action"), QStringLiteral("2")}, data),
        QByteArray("false\nfalse\n3\n"));
}
