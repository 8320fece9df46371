#pragma once

#include "ModelManager.h"
#include "ModelStore.h"

// The models in the app's store. English is built in and never listed.
class OnDeviceModelManager final : public ModelManager {
public:
    explicit OnDeviceModelManager(ModelStore store = ModelStore());

    QSet<TranslateRemoteModel> downloadedTranslateModels() override;
    void deleteDownloadedModel(const TranslateRemoteModel &model, DeletionCompletion completion) override;

private:
    ModelStore store;
};
