#include "OnDeviceTranslationKit.h"

#include "ApertiumEngine.h"
#include "ApertiumTranslator.h"
#include "Cld2LanguageIdentifier.h"
#include "OnDeviceModelManager.h"

OnDeviceTranslationKit::OnDeviceTranslationKit() : OnDeviceTranslationKit(Options{}, ApertiumEngine::shared()) {}

OnDeviceTranslationKit::OnDeviceTranslationKit(Options options, ApertiumEngine &engine)
    : options(std::move(options)), engine(engine) {}

ModelStore OnDeviceTranslationKit::store() const {
    return options.storeRoot.isEmpty() ? ModelStore() : ModelStore(options.storeRoot);
}

std::shared_ptr<LanguageIdentifier> OnDeviceTranslationKit::languageIdentifier() {
    return std::make_shared<Cld2LanguageIdentifier>();
}

std::shared_ptr<Translator> OnDeviceTranslationKit::translator(const TranslateLanguage &source,
                                                               const TranslateLanguage &target) {
    // The repository is read afresh, so that a changed preference counts from the next download.
    const QString repository = options.repositoryURL.isEmpty() ? ModelRepository::configuredURL() : options.repositoryURL;
    return std::make_shared<ApertiumTranslator>(source, target, store(), repository, options.limits, engine);
}

std::shared_ptr<ModelManager> OnDeviceTranslationKit::modelManager() {
    return std::make_shared<OnDeviceModelManager>(store());
}
