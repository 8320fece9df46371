#include "OnDeviceTranslationKit.h"

#include "Cld2LanguageIdentifier.h"
#include "DispatchQueue.h"
#include "OnDeviceModelManager.h"

namespace {

// Until the engine is wired in, every download fails, which callers report as a failed translation.
class UnavailableTranslator final : public Translator {
public:
    void downloadModelIfNeeded(const ModelDownloadConditions &, DownloadCompletion completion,
                               DownloadProgress) override {
        DispatchQueue::main().async([completion = std::move(completion)] {
            completion(QStringLiteral("No translation models are available."));
        });
    }
    void translate(const QString &, TranslationCompletion completion) override {
        completion(std::nullopt, QStringLiteral("No translation models are available."));
    }
};

} // namespace

std::shared_ptr<LanguageIdentifier> OnDeviceTranslationKit::languageIdentifier() {
    return std::make_shared<Cld2LanguageIdentifier>();
}

std::shared_ptr<Translator> OnDeviceTranslationKit::translator(const TranslateLanguage &, const TranslateLanguage &) {
    return std::make_shared<UnavailableTranslator>();
}

std::shared_ptr<ModelManager> OnDeviceTranslationKit::modelManager() { return std::make_shared<OnDeviceModelManager>(); }
