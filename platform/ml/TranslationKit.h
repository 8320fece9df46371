#pragma once

#include "LanguageIdentifier.h"
#include "ModelManager.h"
#include "TranslateLanguage.h"
#include "Translator.h"

#include <memory>

// The on-device language services: identification, translation, the model store. The app asks the
// shared kit afresh for each operation; tests install a kit of their own for as long as they need.
class TranslationKit {
public:
    virtual ~TranslationKit() = default;

    virtual std::shared_ptr<LanguageIdentifier> languageIdentifier() = 0;
    virtual std::shared_ptr<Translator> translator(const TranslateLanguage &source, const TranslateLanguage &target) = 0;
    virtual std::shared_ptr<ModelManager> modelManager() = 0;

    // The kit installed, or else the on-device one, created on first use.
    static std::shared_ptr<TranslationKit> shared();
    // Installs a kit; none goes back to the on-device one.
    static void setShared(std::shared_ptr<TranslationKit> kit);
};
