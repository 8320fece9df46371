/*
 * Tests the experiment trigger, remote-config lookups, the test-device token and environment
 * values through the shared services. What was recorded is read from the analytics log and from
 * captured standard output. Trigger tests look only at the last recorded participating_tests
 * value, because the log accumulates across the process. The death test relies on its child
 * sharing the parent's folders, so the parent can inspect what the child left.
 */
#include "ABTests.h"
#include "Analytics.h"
#include "AppServices.h"
#include "Environment.h"
#include "EnvironmentValue.h"
#include "EventLog.h"
#include "FeatureToggle.h"
#include "Installations.h"
#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "Preferences.h"
#include "RemoteConfigClient.h"
#include "RemoteSettings.h"
#include "Variants.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

// An experiment whose identifier comes from a static UTF-16 array, so each array gives a distinct
// type.
template <const char16_t *Identifier> struct Experiment {
    static inline const QString key = QStringLiteral("unused");
    static inline const QString identifier = QString::fromUtf16(Identifier);
};
constexpr char16_t abc[] = u"abc", def[] = u"def";
constexpr char16_t elevenA[] = u"aaaaaaaaaaa", elevenB[] = u"bbbbbbbbbbb", elevenC[] = u"ccccccccccc";
constexpr char16_t tenC[] = u"cccccccccc";
// Ten user-perceived characters in thirteen UTF-16 units: three letters carry a combining accent.
constexpr char16_t tenAccented[] = u"e\u0301e\u0301e\u0301ccccccc";

// The values of the user property "participating_tests" recorded so far.
QStringList participatingTests() {
    // Keeps log order, so the last value is the one from the most recent trigger.
    QStringList values;
    for (const QJsonObject &line : EventLog::lines())
        if (line.value(QStringLiteral("user_property")).toString() == QStringLiteral("participating_tests"))
            values.append(line.value(QStringLiteral("value")).toString());
    return values;
}

// The trigger of a list of experiments, as one name (a macro argument cannot hold a bare list).
template <typename... Experiments> struct ABTestsTrigger {
    static void run() { ABTests::shared().triggerExperiments<Experiments...>(); }
};

// Captures standard output around one trigger with gtest's internal capture and returns what the
// trigger printed.
template <typename... Experiments> QString consoleOfTrigger() {
    ::testing::internal::CaptureStdout();
    ABTests::shared().triggerExperiments<Experiments...>();
    return QString::fromStdString(::testing::internal::GetCapturedStdout());
}

struct TextExperiment {
    using Value = QString;
    static inline const QString key = QStringLiteral("text_experiment");
    static inline const QString identifier = QStringLiteral("txt");
    static inline const Value defaultValue = Variants::default_;
};
struct EmptyExperiment {
    using Value = QString;
    static inline const QString key = QStringLiteral("empty_experiment");
    static inline const QString identifier = QStringLiteral("emp");
    static inline const Value defaultValue = Variants::variantA;
};
struct AbsentExperiment {
    using Value = QString;
    static inline const QString key = QStringLiteral("absent_experiment");
    static inline const QString identifier = QStringLiteral("abs");
    static inline const Value defaultValue = Variants::variantA;
};
struct NumberExperiment {
    using Value = qint64;
    static inline const QString key = QStringLiteral("number_experiment");
    static inline const QString identifier = QStringLiteral("num");
    static constexpr Value defaultValue = 1;
};
struct SpacedNumberExperiment {
    using Value = qint64;
    static inline const QString key = QStringLiteral("spaced_number_experiment");
    static inline const QString identifier = QStringLiteral("spn");
    static constexpr Value defaultValue = 1;
};
struct BooleanExperiment {
    using Value = bool;
    // Shares its key with a toggle below, so it reads the "TRUE" served for toggle_upper.
    static inline const QString key = QStringLiteral("toggle_upper");
    static inline const QString identifier = QStringLiteral("bool");
    static constexpr Value defaultValue = false;
};
struct FloatingExperiment {
    using Value = double;
    static inline const QString key = QStringLiteral("floating_experiment");
    static inline const QString identifier = QStringLiteral("flt");
    static constexpr Value defaultValue = 0.5;
};

// A feature toggle whose key and default are template arguments, so one key can be checked with
// both defaults.
template <const char16_t *Key, bool Default> struct Toggle : FeatureToggle<Toggle<Key, Default>> {
    static inline const QString key = QString::fromUtf16(Key);
    static constexpr bool defaultValue = Default;
    static inline const QString description = QStringLiteral("a switch for the tests");
};
constexpr char16_t toggleOne[] = u"toggle_one", toggleUpper[] = u"toggle_upper", toggleOn[] = u"toggle_on",
                   toggleEmpty[] = u"toggle_empty", toggleAbsent[] = u"toggle_absent",
                   toggleZero[] = u"toggle_zero";

} // namespace

TEST(ABTests, AnEmptyListRecordsABarAlone) {
    AppServices::configure();
    EXPECT_EQ(consoleOfTrigger<>(), QStringLiteral("Compatible experiments: |\n"));
    // value() on index -1 gives an empty string when nothing was recorded, so a missing record
    // fails as a mismatch instead of crashing.
    EXPECT_EQ(participatingTests().value(participatingTests().size() - 1), QStringLiteral("|"));
}

TEST(ABTests, TwoExperimentsAreJoinedBetweenBars) {
    AppServices::configure();
    // Identifiers are joined in template order after an opening bar, each closed by a bar.
    EXPECT_EQ((consoleOfTrigger<Experiment<abc>, Experiment<def>>()),
              QStringLiteral("Compatible experiments: |abc|def|\n"));
    EXPECT_EQ(participatingTests().value(participatingTests().size() - 1), QStringLiteral("|abc|def|"));
}

TEST(ABTests, ThirtySixCharactersAreRecorded) {
    AppServices::configure();
    // A bar, then identifiers of 11, 11 and 10 characters, each closed by a bar: 36 characters.
    consoleOfTrigger<Experiment<elevenA>, Experiment<elevenB>, Experiment<tenC>>();
    const QString recorded = participatingTests().value(participatingTests().size() - 1);
    EXPECT_EQ(recorded, QStringLiteral("|aaaaaaaaaaa|bbbbbbbbbbb|cccccccccc|"));
    EXPECT_EQ(recorded.size(), 36);
    // Characters as the user sees them: 36 of them in 39 UTF-16 units.
    consoleOfTrigger<Experiment<elevenA>, Experiment<elevenB>, Experiment<tenAccented>>();
    // The three accented letters count once each, so this list also stays within the limit and is
    // recorded.
    EXPECT_EQ(participatingTests().value(participatingTests().size() - 1),
              QString::fromUtf16(u"|aaaaaaaaaaa|bbbbbbbbbbb|e\u0301e\u0301e\u0301ccccccc|"));
}

TEST(ABTests, ThirtySevenCharactersStopTheProgramBeforeAnythingIsRecorded) {
    // The threadsafe style runs the death test's body in a fresh run of this program, which
    // inherits the test root, so the child's log is visible here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using TooLong = ABTestsTrigger<Experiment<elevenA>, Experiment<elevenB>, Experiment<elevenC>>;
    // The bars and identifiers add up to 1+11+1+11+1+11+1 = 37 characters, one over the limit.
    EXPECT_DEATH(
        {
            AppServices::configure();
            TooLong::run();
        },
        "Experiment keys can't have more than 36 characters");
    // This reads the child's analytics log: the value must be absent because the program stops
    // before recording it.
    EXPECT_FALSE(participatingTests().contains(QStringLiteral("|aaaaaaaaaaa|bbbbbbbbbbb|ccccccccccc|")));
}

TEST(ABTests, VariantsAndTogglesReadTheActivatedValues) {
    Preferences &store = Preferences::standard();
    LocalHttpServer server;
    server.respond(QStringLiteral("/config"), {200, R"({
        "text_experiment": "variant_b", "empty_experiment": "", "number_experiment": "042",
        "spaced_number_experiment": " 42", "floating_experiment": "2.5",
        "toggle_one": "1", "toggle_upper": "TRUE", "toggle_on": "on", "toggle_empty": "", "toggle_zero": "0"})"});
    // Whatever an earlier test activated, a source without these keys leaves every lookup at its default.
    server.respond(QStringLiteral("/empty"), {200, "{}"});
    store.setString(RemoteConfigClient::sourceURLKey, server.url(QStringLiteral("/empty")));
    auto emptied = std::make_shared<std::promise<void>>();
    // fetch answers on the main queue, so await must run that queue; the server is served there
    // too.
    RemoteSettings::shared().fetch([emptied] { emptied->set_value(); });
    MainQueue::await(emptied->get_future());
    // Before the config fetch, lookups give their defaults.
    EXPECT_EQ(ABTests::shared().getVariant<TextExperiment>(), Variants::default_);
    EXPECT_FALSE((Toggle<toggleOne, false>::isEnabled()));

    store.setString(RemoteConfigClient::sourceURLKey, server.url(QStringLiteral("/config")));
    auto fetched = std::make_shared<std::promise<void>>();
    RemoteSettings::shared().fetch([fetched] { fetched->set_value(); });
    MainQueue::await(fetched->get_future());
    // Exactly one request shows that the values below come from this fetch.
    EXPECT_EQ(server.requests(QStringLiteral("/config")), 1);

    EXPECT_EQ(ABTests::shared().getVariant<TextExperiment>(), Variants::variantB);
    // An empty string falls back to the default.
    EXPECT_EQ(ABTests::shared().getVariant<EmptyExperiment>(), Variants::variantA);
    EXPECT_EQ(ABTests::shared().getVariant<AbsentExperiment>(), Variants::variantA);
    EXPECT_EQ(ABTests::shared().getVariant<NumberExperiment>(), 42);
    // A leading space makes the number unreadable, so the default 1 stays, while "042" above reads
    // as 42.
    EXPECT_EQ(ABTests::shared().getVariant<SpacedNumberExperiment>(), 1);
    EXPECT_TRUE(ABTests::shared().getVariant<BooleanExperiment>());
    // The served "2.5" is expected to leave the default 0.5.
    EXPECT_EQ(ABTests::shared().getVariant<FloatingExperiment>(), 0.5);

    EXPECT_TRUE((Toggle<toggleOne, false>::isEnabled()));
    EXPECT_TRUE((Toggle<toggleUpper, false>::isEnabled()));
    // "on" is read as neither true nor false, so each toggle keeps its own default, as with the
    // empty value.
    EXPECT_TRUE((Toggle<toggleOn, true>::isEnabled()));
    EXPECT_FALSE((Toggle<toggleOn, false>::isEnabled()));
    EXPECT_TRUE((Toggle<toggleEmpty, true>::isEnabled()));
    EXPECT_FALSE((Toggle<toggleEmpty, false>::isEnabled()));
    EXPECT_TRUE((Toggle<toggleAbsent, true>::isEnabled()));
    // "0" turns the toggle off despite its default of true.
    EXPECT_FALSE((Toggle<toggleZero, true>::isEnabled()));
}

TEST(ABTests, PrintTestDeviceWritesAFreshAuthTokenEachTime) {
    Installations &installations = Installations::installations();
    // A request queued behind printTestDevice's answers after it; unforced, it reads the same token.
    const auto tokenAfterPrinting = [&] {
        ::testing::internal::CaptureStdout();
        ABTests::shared().printTestDevice();
        auto token = std::make_shared<std::promise<QString>>();
        // The callback fills the promise from the result's token; awaiting it also lets
        // printTestDevice's own request finish and print first.
        installations.authTokenForcingRefresh(
            false, [token](auto result, auto) { token->set_value(result->authToken); });
        const QString kept = MainQueue::await(token->get_future());
        EXPECT_EQ(QString::fromStdString(::testing::internal::GetCapturedStdout()),
                  QStringLiteral("Installation auth token: ") + kept + u'\n');
        return kept;
    };
    const QString first = tokenAfterPrinting();
    EXPECT_FALSE(first.isEmpty());
    // A second call yields a different token, so printing forces a new one each time.
    EXPECT_NE(tokenAfterPrinting(), first);
}

TEST(ABTests, VariantNames) {
    EXPECT_EQ(Variants::default_, QStringLiteral("default"));
    EXPECT_EQ(Variants::variantA, QStringLiteral("variant_a"));
    EXPECT_EQ(Variants::variantB, QStringLiteral("variant_b"));
}

TEST(ABTests, EnvironmentValuesAreTheStoreValue) {
    // Every form picks its first argument, the store value.
    EXPECT_EQ(EnvironmentValue(1, 2).value, 1);
    EXPECT_EQ(EnvironmentValue(QStringLiteral("store"), QStringLiteral("dev"), QStringLiteral("ci")).value,
              QStringLiteral("store"));
    EXPECT_EQ(environmentValue(1, 2), 1);
    EXPECT_EQ(environmentValue(3, 4, 5), 3);
    // The duplicate dev collapses and leaves two elements, which needs hashing and equality for
    // Environment.
    const std::unordered_set<Environment> environments{Environment::dev, Environment::appStore,
                                                       Environment::dev};
    EXPECT_EQ(environments.size(), 2u);
    EXPECT_NE(Environment::dev, Environment::appStore);
}
