#pragma once

#include "TranslateRemoteModel.h"

#include <QSet>

#include <functional>
#include <optional>

// The translation models on this device.
class ModelManager {
public:
    // None on success, else the error's description. On the main thread.
    using DeletionCompletion = std::function<void(std::optional<QString> error)>;

    virtual ~ModelManager() = default;

    // At once, from the main thread.
    virtual QSet<TranslateRemoteModel> downloadedTranslateModels() = 0;
    virtual void deleteDownloadedModel(const TranslateRemoteModel &model, DeletionCompletion completion) = 0;
};
