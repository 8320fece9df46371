#pragma once

#include "TranslateLanguage.h"
#include "TranslationKit.h"
#include "Translator.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

// The app's one way to the on-device language services: identifies a text's language, translates
// a text after having the models of both languages installed, maps codes to the kit's languages,
// and deletes a downloaded model. Every completion runs on the main thread; every failure is the
// single case `generic`. Each operation asks its kit afresh and keeps it until it has answered, so
// an adapter may go before its completions run.
class TranslationManager {
public:
    enum class TranslationError { generic };
    enum class DownloadError { generic };

    using IdentificationResult = std::variant<TranslateLanguage, TranslationError>;
    using TranslationResult = std::variant<QString, TranslationError>;
    // Success carries nothing.
    using DeletionResult = std::variant<std::monostate, DownloadError>;

    // The app's adapter, over the on-device kit.
    static TranslationManager &shared();

    // An adapter over the kit that `kit` provides (a screen's services hand theirs).
    explicit TranslationManager(TranslationKit::Provider kit);

    void identifyLanguage(const QString &text, std::function<void(IdentificationResult)> completion);

    // `progress`, when given, hears the model download's progress (0 to 1) on the main thread,
    // whenever its size is known; a translation that needs no download reports none.
    void identifyAndTranslate(const QString &text, const TranslateLanguage &target,
                              std::function<void(TranslationResult)> completion,
                              Translator::DownloadProgress progress = {});

    // The kit's language for one of the 27 codes, compared exactly ("EN" and "zh-Hans" give none).
    static std::optional<TranslateLanguage> languageForCode(const QString &code);

    // The completion is never called when no downloaded model has the code.
    void deleteModel(const QString &code, std::function<void(DeletionResult)> completion);

private:
    TranslationKit::Provider kit;
};
