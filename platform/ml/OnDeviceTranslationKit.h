#pragma once

#include "TranslationKit.h"

// The kit the app uses: identification on CLD2, translation on Apertium pairs from the app's
// model store.
class OnDeviceTranslationKit final : public TranslationKit {
public:
    std::shared_ptr<LanguageIdentifier> languageIdentifier() override;
    std::shared_ptr<Translator> translator(const TranslateLanguage &source, const TranslateLanguage &target) override;
    std::shared_ptr<ModelManager> modelManager() override;
};
