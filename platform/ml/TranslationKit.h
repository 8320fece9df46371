#pragma once

#include "LanguageIdentifier.h"
#include "ModelManager.h"
#include "TranslateLanguage.h"
#include "Translator.h"

#include <functional>
#include <memory>

// The on-device language services: identification, translation, the model store. Its users are
// handed the kit through a provider and ask it afresh for each operation; tests hand a kit of
// their own.
class TranslationKit {
public:
    using Provider = std::function<std::shared_ptr<TranslationKit>()>;

    virtual ~TranslationKit() = default;

    virtual std::shared_ptr<LanguageIdentifier> languageIdentifier() = 0;
    virtual std::shared_ptr<Translator> translator(const TranslateLanguage &source,
                                                   const TranslateLanguage &target) = 0;
    virtual std::shared_ptr<ModelManager> modelManager() = 0;

    // The on-device kit the app uses, created on first use.
    static std::shared_ptr<TranslationKit> shared();
};
