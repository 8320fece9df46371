/*
 * Tests how RemoteSettings turns a key's active text into a bool, a 64-bit integer, text or the
 * default, and what fetch() writes to standard output for each outcome of fetching and activating.
 * Lookups run against FakeRemoteConfig. Its fetch and activate complete at once, with outcomes the
 * test sets in its fields, and activate copies the fetched pairs into the active ones unless an
 * activation error is set. consoleOfFetch reads each fetch outcome: it captures stdout, pumps the
 * main queue until the completion has run, and checks that it ran exactly once. A last test
 * repeats the fetch lines with RemoteConfigClient against a local HTTP server, including its
 * one-hour cache.
 */
#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "Preferences.h"
#include "RemoteConfigClient.h"
#include "RemoteSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using Values = QList<std::pair<QString, QString>>;

// A client that answers at once, on the caller's thread, as it is told.
class FakeRemoteConfig final : public RemoteConfig {
public:
    // Records the expiration RemoteSettings asks for, so a test can check it after the fetch.
    void fetch(qint64 expirationDuration, FetchCompletion completion) override {
        fetchedWithExpiration = expirationDuration;
        completion(fetchStatus, fetchError);
    }
    void activate(ActivateCompletion completion) override {
        // Counts every call, failed or not, so a count of 0 shows activate was never reached.
        ++activations;
        // On an activation error the active pairs stay as they were, which is how the
        // failed-activation test still reads the old value.
        if (!activateError)
            active = fetched;
        completion(activateError);
    }
    QString configValue(const QString &key) const override {
        // A linear search of the active pairs: with duplicate keys the first one wins, and a
        // missing key gives a null QString, which the lookups below expect to turn into the
        // default.
        for (const auto &[activeKey, value] : active)
            if (activeKey == key)
                return value;
        return {};
    }
    QStringList allKeys(const QString &prefix) const override {
        // Keeps the order in which the pairs were set, with no sorting; an empty prefix matches
        // every key.
        QStringList keys;
        for (const auto &[key, value] : active)
            if (key.startsWith(prefix))
                keys.append(key);
        return keys;
    }

    // The defaults describe a clean success that fetched nothing; each test overrides only what it
    // needs.
    RemoteConfigFetchStatus fetchStatus = RemoteConfigFetchStatus::Success;
    std::optional<ServiceError> fetchError;
    std::optional<ServiceError> activateError;
    Values fetched;
    Values active;
    // -1 stays if fetch is never called.
    qint64 fetchedWithExpiration = -1;
    int activations = 0;
};

// Builds a ServiceError with the given description; the other two values are fixed, and the
// expected messages below show only the description.
ServiceError error(const QString &description) {
    return {QStringLiteral("test"), 1, description};
}

// What the fetch wrote to the console, after checking that it called its completion exactly once.
QString consoleOfFetch(RemoteSettings &settings) {
    // The counter is shared-owned and atomic, so the completion stays valid even if it is kept and
    // called after this function returns.
    auto calls = std::make_shared<std::atomic<int>>(0);
    ::testing::internal::CaptureStdout();
    settings.fetch([calls] { ++*calls; });
    // Pumps the main queue for at most ten seconds, so a fetch that finishes by posting work there
    // can complete; finished is false on timeout.
    const bool finished = MainQueue::runUntil([&] { return *calls > 0; }, std::chrono::seconds(10));
    MainQueue::runUntilIdle(); // what the fetch posted has run: a wrong second call would be in

    // Stdout is read back before the expectations, so a failure they report is not swallowed by
    // the capture.
    const QString console = QString::fromStdString(::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(finished);
    EXPECT_EQ(*calls, 1);
    return console;
}

// Holds one fake client and the RemoteSettings built on it; client is declared first, so it is
// constructed before settings, which is made from it.
class RemoteSettingsLookup : public ::testing::Test {
protected:
    // The value of the key "k" when the remote text is `text`, through value().
    template <typename T> T lookup(const QString &text, T defaultValue) {
        // Replacing all active pairs leaves k as the only key, so nothing from an earlier lookup
        // remains.
        client.active = {{QStringLiteral("k"), text}};
        return settings.value(ScenarioParameter<T>(QStringLiteral("k"), defaultValue));
    }

    FakeRemoteConfig client;
    RemoteSettings settings{client};
};

} // namespace

TEST_F(RemoteSettingsLookup, BooleanRule) {
    // Each readable text is looked up with the opposite default, so a result that merely fell back
    // would fail: for "1" the default is false and the answer must be true.
    const std::pair<const char16_t *, bool> readable[] = {
        {u"true", true},   {u"TRUE", true},   {u"True", true},   {u"1", true},
        {u"false", false}, {u"False", false}, {u"FALSE", false}, {u"0", false},
    };
    for (const auto &[text, expected] : readable) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(lookup(QString::fromUtf16(text), !expected), expected);
    }
    // Every other text counts as unreadable, spaces and near-spellings included; looking each up
    // with both defaults shows the answer is the default either way, not some fixed value.
    for (const char16_t *text : {u"yes", u"no", u"on", u"01", u"00", u" true", u"true ", u"1 ", u"2", u"-1",
                                 u"tru", u"truE!", u"ｔｒｕｅ", u"\u0131"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_TRUE(lookup(QString::fromUtf16(text), true));
        EXPECT_FALSE(lookup(QString::fromUtf16(text), false));
    }
}

TEST_F(RemoteSettingsLookup, IntegerRule) {
    // 999 is none of the expected results, so a fallback cannot pass as a parse.
    constexpr qint64 fallback = 999;
    // A sign and leading zeros are accepted, and leading zeros do not count toward the range: the
    // 22-character text with three zeros still reads as the maximum.
    const std::pair<const char16_t *, qint64> readable[] = {
        {u"+42", 42},
        {u"-7", -7},
        {u"042", 42},
        {u"0", 0},
        {u"-0", 0},
        {u"+0", 0},
        {u"9223372036854775807", std::numeric_limits<qint64>::max()},
        {u"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {u"0009223372036854775807", std::numeric_limits<qint64>::max()},
    };
    for (const auto &[text, expected] : readable) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(lookup(QString::fromUtf16(text), fallback), expected);
        EXPECT_EQ(lookup(QString::fromUtf16(text), std::int64_t(fallback)),
                  expected); // long, as well as long long
    }
    // Rejected: fractions, exponents, hex prefixes, spaces, separators, a bare or doubled sign,
    // trailing letters, and values just outside the 64-bit range, such as the maximum plus one.
    for (const char16_t *text : {u"4.2", u"42 ", u" 42", u"-", u"+", u"9223372036854775808",
                                 u"-9223372036854775809", u"99999999999999999999", u"1e3", u"0x10", u"+-1",
                                 u"--1", u"4_2", u"\uff14\uff12", u"\u0664\u0662", u"42abc"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(lookup(QString::fromUtf16(text), fallback), fallback);
    }
}

TEST_F(RemoteSettingsLookup, TextIsReturnedAsItIs) {
    // Neither the spaces nor the newline are trimmed from text values.
    EXPECT_EQ(lookup(QStringLiteral("  two words \n"), QStringLiteral("default")),
              QStringLiteral("  two words \n"));
    EXPECT_EQ(lookup(QStringLiteral("variant_b"), QStringLiteral("default")), QStringLiteral("variant_b"));
}

TEST_F(RemoteSettingsLookup, AnEmptyOrMissingValueGivesTheDefault) {
    // An empty active value counts as absent for every type, so the default comes back rather than
    // an empty string, false or 0.
    EXPECT_EQ(lookup(QString(), QStringLiteral("default")), QStringLiteral("default"));
    EXPECT_TRUE(lookup(QString(), true));
    EXPECT_EQ(lookup(QString(), qint64(5)), 5);
    // With no pairs at all the key is missing outright, which must give the same results.
    client.active.clear();
    EXPECT_EQ(settings.value(ScenarioParameter(QStringLiteral("absent"), QStringLiteral("d"))),
              QStringLiteral("d"));
    EXPECT_FALSE(settings.value(ScenarioParameter(QStringLiteral("absent"), false)));
}

TEST_F(RemoteSettingsLookup, AnyOtherTypeAlwaysGivesTheDefault) {
    // Only bool, qint64 (and std::int64_t) and QString are read by the tests above; double, float,
    // int, quint64 and QByteArray get the default even when the text would parse, e.g. "7" as int
    // gives 3.
    EXPECT_EQ(lookup(QStringLiteral("2.5"), 1.5), 1.5);
    EXPECT_EQ(lookup(QStringLiteral("2.5"), 1.5f), 1.5f);
    EXPECT_EQ(lookup(QStringLiteral("7"), 3), 3);           // a 32-bit integer
    EXPECT_EQ(lookup(QStringLiteral("7"), quint64(3)), 3u); // an unsigned one
    EXPECT_EQ(lookup(QStringLiteral("abc"), QByteArray("d")), QByteArray("d"));
}

TEST(RemoteSettingsFetch, AFailedFetchIsWrittenAndNothingIsActivated) {
    FakeRemoteConfig client;
    // A failure with an error writes the error's description after the fixed prefix.
    client.fetchStatus = RemoteConfigFetchStatus::Failure;
    client.fetchError = error(QStringLiteral("the network is down"));
    RemoteSettings settings(client);
    EXPECT_EQ(consoleOfFetch(settings), QStringLiteral("Failed to fetch scenario: the network is down\n"));
    // The fetch asks for a 3600-second expiration, one hour.
    EXPECT_EQ(client.fetchedWithExpiration, 3600);
    EXPECT_EQ(client.activations, 0);
}

TEST(RemoteSettingsFetch, AnotherStatusWithoutAnErrorIsWrittenAndNothingIsActivated) {
    FakeRemoteConfig client;
    // Without an error, the status name is written instead, in lower case.
    client.fetchStatus = RemoteConfigFetchStatus::Failure;
    RemoteSettings settings(client);
    EXPECT_EQ(consoleOfFetch(settings), QStringLiteral("Failed to fetch scenario with status failure\n"));
    EXPECT_EQ(client.activations, 0);
}

TEST(RemoteSettingsFetch, ASuccessfulFetchIsActivatedAndDumped) {
    FakeRemoteConfig client;
    // The pairs are given out of alphabetical order; the dump keeps that order, four spaces before
    // each "key: value" line, with a blank line before the heading and after the last pair.
    client.fetched = {{QStringLiteral("zeta"), QStringLiteral("1")},
                      {QStringLiteral("alpha"), QStringLiteral("two words")}};
    RemoteSettings settings(client);
    EXPECT_EQ(consoleOfFetch(settings), QStringLiteral("Activate remote configs successfuly\n"
                                                       "\n"
                                                       "REMOTE CONFIGS:\n"
                                                       "    zeta: 1\n"
                                                       "    alpha: two words\n"
                                                       "\n"));
    EXPECT_EQ(client.activations, 1);
    // After activation the fetched "1" is active and reads as true through the boolean rule.
    EXPECT_EQ(settings.value(ScenarioParameter(QStringLiteral("zeta"), false)), true);
}

TEST(RemoteSettingsFetch, AnActivationThatDeliversNoKeysWritesNoHeading) {
    FakeRemoteConfig client;
    RemoteSettings settings(client);
    // With no active keys only the success line appears, with no REMOTE CONFIGS block.
    EXPECT_EQ(consoleOfFetch(settings), QStringLiteral("Activate remote configs successfuly\n"));
}

TEST(RemoteSettingsFetch, AFailedActivationIsWrittenAndTheDumpSkipped) {
    FakeRemoteConfig client;
    client.active = {{QStringLiteral("kept"), QStringLiteral("old")}};
    client.fetched = {{QStringLiteral("kept"), QStringLiteral("new")}};
    // The description holds quotes and a newline; the written line shows it quoted inside
    // Optional(...) with both escaped, so it stays on one line.
    client.activateError = error(QStringLiteral("the store said \"no\"\nat once"));
    RemoteSettings settings(client);
    EXPECT_EQ(consoleOfFetch(settings),
              QStringLiteral(
                  "Failed to activate remote configs: Optional(\"the store said \\\"no\\\"\\nat once\")\n"));
    // The fake keeps the old pairs when activation fails, so "old" is still served.
    EXPECT_EQ(settings.value(ScenarioParameter(QStringLiteral("kept"), QString())), QStringLiteral("old"));
}

TEST(RemoteSettingsFetch, PrintAllConfigsWritesNothingWithoutValues) {
    FakeRemoteConfig client;
    RemoteSettings settings(client);
    ::testing::internal::CaptureStdout();
    // Called directly with no active keys, it writes nothing at all, not even blank lines.
    settings.printAllConfigs();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The same lines with the real client, against a server on this machine.
TEST(RemoteSettingsFetch, WithTheRealClient) {
    Preferences &store = Preferences::standard();
    // Clears the client's stored state, so a cache from an earlier run cannot answer the first
    // fetch.
    store.removeObjectForKey(RemoteConfigClient::stateKey);
    LocalHttpServer server;
    // The count value carries a plus sign, which the integer rule accepts.
    server.respond(QStringLiteral("/config"), {200, R"({"greeting": "hello there", "count": "+3"})"});
    server.respond(QStringLiteral("/broken"), {500, "{}"});
    RemoteConfigClient client(store);
    RemoteSettings settings(client);

    // The source address is set after the client was made, so the client must read it at fetch
    // time; changing it between fetches redirects the next request.
    store.setString(RemoteConfigClient::sourceURLKey, server.url(QStringLiteral("/broken")));
    EXPECT_EQ(consoleOfFetch(settings),
              QStringLiteral(
                  "Failed to fetch scenario: the remote configuration source answered HTTP status 500\n"));
    // The failed fetch activated nothing, so count is absent and gives the default 0.
    EXPECT_EQ(settings.value(ScenarioParameter(QStringLiteral("count"), qint64(0))), 0);

    store.setString(RemoteConfigClient::sourceURLKey, server.url(QStringLiteral("/config")));
    const QString dump = QStringLiteral("Activate remote configs successfuly\n\nREMOTE CONFIGS:\n"
                                        "    greeting: hello there\n    count: +3\n\n");
    EXPECT_EQ(consoleOfFetch(settings), dump);
    // The active text "+3" reads as 3.
    EXPECT_EQ(settings.value(ScenarioParameter(QStringLiteral("count"), qint64(0))), 3);
    // Within the hour: from the cache, activated again (nothing new) and dumped again.
    EXPECT_EQ(consoleOfFetch(settings), dump);
    // Both successful fetches made a single request: the second was served from the client's
    // cache.
    EXPECT_EQ(server.requests(QStringLiteral("/config")), 1);
}
