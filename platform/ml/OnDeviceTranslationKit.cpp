#include "OnDeviceTranslationKit.h"

#include "ApertiumEngine.h"
#include "ApertiumTranslator.h"
#include "Cld2LanguageIdentifier.h"
#include "OnDeviceModelManager.h"

#include <QCoreApplication>

#include <mutex>

OnDeviceTranslationKit::OnDeviceTranslationKit()
    : OnDeviceTranslationKit(Options{}, ApertiumEngine::shared()) {
    // The app's work ends with the application object: downloads under way fail at once instead of
    // holding up the exit, and the pipelines end while their threads can still be joined.
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance())
            qAddPostRoutine([] {
                ModelRepository::cancelTransfers();
                ApertiumEngine::shared().shutDown();
            });
    });
}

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
    const QString repository =
        options.repositoryURL.isEmpty() ? ModelRepository::configuredURL() : options.repositoryURL;
    return std::make_shared<ApertiumTranslator>(source, target, store(), repository, options.limits, engine);
}

std::shared_ptr<ModelManager> OnDeviceTranslationKit::modelManager() {
    return std::make_shared<OnDeviceModelManager>(store());
}
