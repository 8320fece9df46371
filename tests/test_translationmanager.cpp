/*
 * Tests TranslationManager against a FakeTranslationKit whose script fields decide what
 * identification, model download, translation and deletion return. Each test sets the script,
 * starts the manager, then pumps the main queue through MainQueue::await or runUntil until the
 * completion callback fires. The translate helper wraps identifyAndTranslate in a future of
 * Outcome, which records the translated text and the thread the callback ran on. Assertions then
 * check captured stdout and what the kit recorded: translators made, texts translated, downloads
 * started and codes deleted.
 */
#include "DispatchQueue.h"
#include "FakeTranslationKit.h"
#include "MainQueue.h"
#include "TranslationManager.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using Error = TranslationManager::TranslationError;

// The outcome of one identifyAndTranslate, and whether it reached the main thread.
struct Outcome {
    // Set only when the result holds a QString, so every kind of error collapses to nullopt here.
    std::optional<QString> text;
    bool onMainThread = false;
};

// The future is fulfilled by the completion callback, so callers pump the main queue with
// MainQueue::await to get it. The target must be a known code, because languageForCode's result is
// dereferenced unchecked.
std::future<Outcome> translate(FakeTranslationKit &kit, const QString &text, const QString &target,
                               std::function<void(double)> progress = {}) {
    // Held by shared_ptr so the copy captured in the callback keeps the promise alive after this
    // function returns.
    auto promise = std::make_shared<std::promise<Outcome>>();
    // The manager is a temporary gone by the end of this statement, so these tests expect the
    // callback to arrive without anyone keeping the manager alive.
    TranslationManager(kit.provider())
        .identifyAndTranslate(
            text, *TranslationManager::languageForCode(target),
            [promise](TranslationManager::TranslationResult result) {
                Outcome outcome;
                if (const auto *translated = std::get_if<QString>(&result))
                    outcome.text = *translated;
                // Read when the callback runs, so tests can assert that results are delivered on
                // the main thread.
                outcome.onMainThread = DispatchQueue::isMainThread();
                promise->set_value(outcome);
            },
            std::move(progress));
    return promise->get_future();
}

} // namespace

// Only exact codes match. Upper case "EN", regional "en-US", script "zh-Hans", leading space and
// unsupported "la" all give nullopt. A match returns a language whose rawValue equals the input.
TEST(TranslationManager, LanguageForCodeIsExact) {
    const struct {
        const char *code;
        bool known;
    } cases[] = {{"EN", false},    {"zh-Hans", false}, {"", false},  {"la", false},
                 {"en-US", false}, {" en", false},     {"no", true}, {"he", true},
                 {"zh", true},     {"en", true},       {"tr", true}};
    for (const auto &[code, known] : cases) {
        const std::optional<TranslateLanguage> language =
            TranslationManager::languageForCode(QString::fromUtf8(code));
        EXPECT_EQ(language.has_value(), known) << code;
        if (language) {
            EXPECT_EQ(language->rawValue(), QString::fromUtf8(code));
        }
    }
}

// With "fr" identified and "es" as target, the expected text shows the fake prefixing "[es] ".
// There must be exactly one console line and one fr to es translator.
TEST(TranslationManager, TranslatesFromTheIdentifiedLanguage) {
    auto kit = std::make_shared<FakeTranslationKit>();
    kit->script.identifiedCode = QStringLiteral("fr");
    testing::internal::CaptureStdout();
    const Outcome outcome =
        MainQueue::await(translate(*kit, QStringLiteral("Bonjour tout le monde"), QStringLiteral("es")));
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_EQ(outcome.text, QStringLiteral("[es] Bonjour tout le monde"));
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(console, "Language identified: fr\n");
    EXPECT_EQ(kit->translatorsMade(), (QList<std::pair<QString, QString>>{{"fr", "es"}}));
    EXPECT_EQ(kit->translatedTexts(), QStringList{QStringLiteral("Bonjour tout le monde")});
}

// Source and target are not short-circuited: an es to es translator is still made, and the kit's
// scripted "hola" comes back.
TEST(TranslationManager, TargetEqualToSourceGoesToTheKitUnchanged) {
    auto kit = std::make_shared<FakeTranslationKit>();
    kit->script.identifiedCode = QStringLiteral("es");
    kit->script.translatedText = QStringLiteral("hola");
    EXPECT_EQ(MainQueue::await(translate(*kit, QStringLiteral("hola"), QStringLiteral("es"))).text,
              QStringLiteral("hola"));
    EXPECT_EQ(kit->translatorsMade(), (QList<std::pair<QString, QString>>{{"es", "es"}}));
}

// Each case must fail before any translator or download exists: "und", a code outside the
// supported set, a regional form, no code, and a kit error. All stay silent on stdout and still
// answer on the main thread.
TEST(TranslationManager, FailedIdentificationMakesNoTranslator) {
    const struct {
        const char *name;
        std::optional<QString> code;
        std::optional<QString> error;
    } cases[] = {
        {"undetermined", QStringLiteral("und"), std::nullopt},
        {"outside the 27", QStringLiteral("la"), std::nullopt},
        {"regional form", QStringLiteral("pt-BR"), std::nullopt},
        {"no code", std::nullopt, std::nullopt},
        {"kit error", QStringLiteral("fr"), QStringLiteral("identifier broke")},
    };
    for (const auto &c : cases) {
        auto kit = std::make_shared<FakeTranslationKit>();
        kit->script.identifiedCode = c.code;
        kit->script.identificationError = c.error;
        testing::internal::CaptureStdout();
        const Outcome outcome =
            MainQueue::await(translate(*kit, QStringLiteral("some text"), QStringLiteral("en")));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        EXPECT_EQ(outcome.text, std::nullopt) << c.name;
        EXPECT_TRUE(outcome.onMainThread) << c.name;
        EXPECT_TRUE(kit->translatorsMade().isEmpty()) << c.name;
        EXPECT_EQ(kit->downloads(), 0) << c.name;
    }
}

// holdDownload keeps the download pending until releaseDownload, so the test can confirm one
// download started before letting it fail.
TEST(TranslationManager, DownloadErrorFailsOnceWithoutTranslating) {
    auto kit = std::make_shared<FakeTranslationKit>();
    kit->script.identifiedCode = QStringLiteral("fr");
    kit->script.downloadError = QStringLiteral("repository unreachable");
    kit->script.holdDownload = true;
    int calls = 0;
    // Starts as "unset" so a callback that never ran differs from one that delivered nullopt.
    std::optional<QString> text = QStringLiteral("unset");
    TranslationManager(kit->provider())
        .identifyAndTranslate(QStringLiteral("Bonjour"), TranslateLanguage(QStringLiteral("en")),
                              [&](TranslationManager::TranslationResult result) {
                                  ++calls;
                                  text = std::holds_alternative<QString>(result)
                                             ? std::optional(std::get<QString>(result))
                                             : std::nullopt;
                              });
    ASSERT_TRUE(MainQueue::runUntil([&] { return kit->downloads() == 1; }));
    EXPECT_TRUE(kit->releaseDownload());
    ASSERT_TRUE(MainQueue::runUntil([&] { return calls > 0; }));
    // Drains remaining queued work so a second callback would be counted before calls is checked
    // against 1.
    MainQueue::runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text, std::nullopt);
    EXPECT_TRUE(kit->translatedTexts().isEmpty());
}

// No identifiedCode is scripted, and the console shows "en" identified. A kit error is echoed with
// an "ERRO: " prefix. A reply with neither text nor error prints nothing more, and both give
// nullopt.
TEST(TranslationManager, TranslationFailures) {
    const struct {
        const char *name;
        std::optional<QString> error;
        bool neither;
        std::string console;
    } cases[] = {
        {"error", QStringLiteral("pipeline died"), false, "Language identified: en\nERRO: pipeline died\n"},
        {"neither text nor error", std::nullopt, true, "Language identified: en\n"},
    };
    for (const auto &c : cases) {
        auto kit = std::make_shared<FakeTranslationKit>();
        kit->script.translationError = c.error;
        kit->script.answerWithNeither = c.neither;
        testing::internal::CaptureStdout();
        const Outcome outcome =
            MainQueue::await(translate(*kit, QStringLiteral("Good morning"), QStringLiteral("es")));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.name;
        EXPECT_EQ(outcome.text, std::nullopt) << c.name;
        EXPECT_TRUE(outcome.onMainThread) << c.name;
    }
}

TEST(TranslationManager, DownloadProgressReachesTheCaller) {
    auto kit = std::make_shared<FakeTranslationKit>();
    // Each scripted fraction should reach the caller's progress callback in order, and the
    // translation should still succeed.
    kit->script.downloadProgress = {0.25, 1.0};
    QList<double> heard;
    const Outcome outcome =
        MainQueue::await(translate(*kit, QStringLiteral("Good morning"), QStringLiteral("es"),
                                   [&](double fraction) { heard.append(fraction); }));
    EXPECT_TRUE(outcome.text.has_value());
    EXPECT_EQ(heard, (QList<double>{0.25, 1.0}));
}

// deleteModel acts only on codes in downloadedCodes. Success yields monostate, and a kit failure
// yields DownloadError and prints "Error: " plus the message.
TEST(TranslationManager, DeleteModel) {
    auto kit = std::make_shared<FakeTranslationKit>();
    kit->script.downloadedCodes = {QStringLiteral("fr"), QStringLiteral("de")};
    TranslationManager manager(kit->provider());

    // Unknown code: no callback, nothing asked of the manager.
    bool unknownCalled = false;
    // "es" was never downloaded, so this callback must never run and the kit must not be asked.
    manager.deleteModel(QStringLiteral("es"), [&](auto) { unknownCalled = true; });

    std::promise<TranslationManager::DeletionResult> deleted;
    manager.deleteModel(QStringLiteral("fr"), [&](auto result) { deleted.set_value(result); });
    EXPECT_TRUE(std::holds_alternative<std::monostate>(MainQueue::await(deleted.get_future())));

    kit->script.deletionError = QStringLiteral("folder is read-only");
    std::promise<TranslationManager::DeletionResult> failed;
    testing::internal::CaptureStdout();
    manager.deleteModel(QStringLiteral("de"), [&](auto result) { failed.set_value(result); });
    EXPECT_TRUE(
        std::holds_alternative<TranslationManager::DownloadError>(MainQueue::await(failed.get_future())));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: folder is read-only\n");

    // Drains the queue so a late callback for "es" would show up before unknownCalled is checked.
    MainQueue::runUntilIdle();
    EXPECT_FALSE(unknownCalled);
    // Only fr and de reach the kit, in call order, and the failed deletion is still recorded as
    // attempted.
    EXPECT_EQ(kit->deletedCodes(), (QStringList{QStringLiteral("fr"), QStringLiteral("de")}));
}
