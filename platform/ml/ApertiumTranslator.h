#pragma once

#include "ModelRepository.h"
#include "ModelStore.h"
#include "TranslateLanguage.h"
#include "Translator.h"

class ApertiumEngine;

// A translator for one direction on the engine. Its models (English is built in) come from the
// repository into the store; the translation takes the shortest chain of installed modes.
class ApertiumTranslator final : public Translator {
public:
    ApertiumTranslator(TranslateLanguage source, TranslateLanguage target, ModelStore store,
                       QString repositoryURL, ModelRepository::Limits limits, ApertiumEngine &engine);

    void downloadModelIfNeeded(const ModelDownloadConditions &conditions, DownloadCompletion completion,
                               DownloadProgress progress = {}) override;
    void translate(const QString &text, TranslationCompletion completion) override;

private:
    // On a worker: none once both models are installed and a chain joins them.
    std::optional<QString> ensureModels(const std::function<void(double)> &progress) const;
    std::optional<QStringList> chainFiles() const;

    const QString source;
    const QString target;
    const ModelStore store;
    const QString repositoryURL;
    const ModelRepository::Limits limits;
    ApertiumEngine &engine;
};
