#pragma once

#include "ModelRepository.h"
#include "ModelStore.h"
#include "TranslationKit.h"

class ApertiumEngine;

// The kit the app uses: identification on CLD2, translation on the engine's pairs from the app's
// model store, models from the repository that the preferences name.
class OnDeviceTranslationKit final : public TranslationKit {
public:
    struct Options {
        QString storeRoot;     // empty: the app's store
        QString repositoryURL; // empty: the preference, else the default repository
        ModelRepository::Limits limits;
    };

    OnDeviceTranslationKit();
    OnDeviceTranslationKit(Options options, ApertiumEngine &engine);

    std::shared_ptr<LanguageIdentifier> languageIdentifier() override;
    std::shared_ptr<Translator> translator(const TranslateLanguage &source,
                                           const TranslateLanguage &target) override;
    std::shared_ptr<ModelManager> modelManager() override;

private:
    ModelStore store() const;

    Options options;
    ApertiumEngine &engine;
};
