/*
 * Wraps the kit's language identifier, translator and model manager behind completion callbacks.
 * identifyAndTranslate chains identifyLanguage, then a model download for the source and target
 * pair, then the translation. Each step holds the object it called until that object's callback
 * has run. Identification answers and translation answers are posted to the main queue before the
 * caller sees them, and any error along the way collapses to the generic case. A fixed list of
 * codes decides which identified languages count as translatable.
 */
#include "TranslationManager.h"

#include "Console.h"
#include "DispatchQueue.h"
#include "TranslationKit.h"

#include <array>
#include <memory>

namespace {

// The codes languageForCode accepts; an identified code outside them makes identification fail
// even when the identifier named a language.
constexpr std::array<const char16_t *, 27> translatableCodes = {
    u"ar", u"zh", u"cs", u"da", u"nl", u"en", u"fi", u"fr", u"de", u"el", u"he", u"hi", u"hu", u"id",
    u"it", u"ja", u"ko", u"no", u"pl", u"pt", u"ro", u"ru", u"sk", u"es", u"sv", u"th", u"tr"};

} // namespace

// Function-local static: built on first call, over the kit's own shared provider rather than a
// screen's services.
TranslationManager &TranslationManager::shared() {
    static TranslationManager manager(&TranslationKit::shared);
    return manager;
}

TranslationManager::TranslationManager(TranslationKit::Provider kit) : kit(std::move(kit)) {}

void TranslationManager::identifyLanguage(const QString &text,
                                          std::function<void(IdentificationResult)> completion) {
    std::shared_ptr<LanguageIdentifier> identifier = kit()->languageIdentifier();
    // The identifier is kept until it has answered.
    identifier->identifyLanguage(
        text, [identifier, completion = std::move(completion)](std::optional<QString> code,
                                                               std::optional<QString> error) mutable {
            // Starts as the failure and is replaced only when there is no error, a code is given,
            // it is not the undetermined marker, and it is one of the listed codes; e.g. an
            // identified "sw" stays generic.
            IdentificationResult result = TranslationError::generic;
            if (!error && code && *code != LanguageIdentifier::undetermined) {
                if (std::optional<TranslateLanguage> language = languageForCode(*code))
                    result = *language;
            }
            // Logging and the completion both happen on the main queue, so a caller may touch its
            // views in the completion.
            DispatchQueue::main().async([result = std::move(result), completion = std::move(completion)] {
                if (const auto *language = std::get_if<TranslateLanguage>(&result))
                    Console::print(QStringLiteral("Language identified: ") + language->rawValue());
                completion(result);
            });
        });
}

void TranslationManager::identifyAndTranslate(const QString &text, const TranslateLanguage &target,
                                              std::function<void(TranslationResult)> completion,
                                              Translator::DownloadProgress progress) {
    // The kit is fetched here and held by the callback, so it lives on past this call until the
    // translator has been made from it.
    identifyLanguage(text, [translationKit = kit(), text, target, completion = std::move(completion),
                            progress = std::move(progress)](IdentificationResult identification) mutable {
        const auto *source = std::get_if<TranslateLanguage>(&identification);
        // Identification failed, so no download is tried; the completion already runs on the main
        // queue, and posting again only defers the failure to a later turn.
        if (!source) {
            DispatchQueue::main().async(
                [completion = std::move(completion)] { completion(TranslationError::generic); });
            return;
        }
        std::shared_ptr<Translator> translator = translationKit->translator(*source, target);
        // Cellular and background downloading are both allowed, so neither condition holds the
        // model fetch back.
        const ModelDownloadConditions conditions{.allowsCellularAccess = true,
                                                 .allowsBackgroundDownloading = true};
        // The download's callback holds the translator until it has run.
        translator->downloadModelIfNeeded(
            conditions,
            [translator, text,
             completion = std::move(completion)](std::optional<QString> downloadError) mutable {
                // A failed download ends the chain with the generic error, and no translation is
                // attempted.
                if (downloadError) {
                    completion(TranslationError::generic);
                    return;
                }
                translator->translate(text, [completion = std::move(completion)](
                                                std::optional<QString> translated,
                                                std::optional<QString> error) mutable {
                    // Both optionals move to the main queue; an error wins over any text, and
                    // neither being present also counts as failure.
                    DispatchQueue::main().async([translated = std::move(translated), error = std::move(error),
                                                 completion = std::move(completion)] {
                        if (error) {
                            Console::print(QStringLiteral("ERRO: ") + *error);
                            completion(TranslationError::generic);
                        } else if (translated) {
                            completion(*translated);
                        } else {
                            completion(TranslationError::generic);
                        }
                    });
                });
            },
            std::move(progress));
    });
}

// Linear scan; on a match, the language is built from the caller's code, which equals the listed
// one.
std::optional<TranslateLanguage> TranslationManager::languageForCode(const QString &code) {
    for (const char16_t *known : translatableCodes) {
        if (code == QStringView(known))
            return TranslateLanguage(code);
    }
    return std::nullopt;
}

// Only the first model in the set's order whose language has the code is deleted; the loop then
// returns.
void TranslationManager::deleteModel(const QString &code, std::function<void(DeletionResult)> completion) {
    std::shared_ptr<ModelManager> manager = kit()->modelManager();
    const QSet<TranslateRemoteModel> models = manager->downloadedTranslateModels();
    for (const TranslateRemoteModel &model : models) {
        if (model.language.rawValue() != code)
            continue;
        manager->deleteDownloadedModel(
            model, [manager, completion = std::move(completion)](std::optional<QString> error) {
                if (error) {
                    Console::print(QStringLiteral("Error: ") + *error);
                    completion(DownloadError::generic);
                } else {
                    completion(std::monostate{});
                }
            });
        return;
    }
}
