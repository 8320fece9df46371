/*
 * Lists models through a ModelStore and removes them on a background queue, then reports the
 * outcome on the main queue.
 */
#include "OnDeviceModelManager.h"

#include "DispatchQueue.h"

OnDeviceModelManager::OnDeviceModelManager(ModelStore store) : store(std::move(store)) {}

QSet<TranslateRemoteModel> OnDeviceModelManager::downloadedTranslateModels() {
    QSet<TranslateRemoteModel> models;
    for (const QString &code : store.installedCodes()) {
        // Each code the store accepts becomes a language, apart from "en".
        if (code != u"en")
            models.insert(TranslateRemoteModel{TranslateLanguage(code)});
    }
    return models;
}

void OnDeviceModelManager::deleteDownloadedModel(const TranslateRemoteModel &model,
                                                 DeletionCompletion completion) {
    // Off the main thread: a model is many files.
    DispatchQueue::global(QualityOfService::UserInitiated)
        .async(
            [store = store, code = model.language.rawValue(), completion = std::move(completion)]() mutable {
                std::optional<QString> error = store.remove(code);
                // The error is passed back on the main queue, where the completion expects to run.
                DispatchQueue::main().async(
                    [error = std::move(error), completion = std::move(completion)] { completion(error); });
            });
}
