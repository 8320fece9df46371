#pragma once

#include "ModelDownloadConditions.h"

#include <QString>

#include <functional>
#include <optional>

// Translates from one language into another once the models of both are on the device.
class Translator {
public:
    // None when both models are installed, else the error's description. On the main thread.
    using DownloadCompletion = std::function<void(std::optional<QString> error)>;
    // The part of the download done so far, from 0 to 1, when the size is known. On the main thread.
    using DownloadProgress = std::function<void(double fraction)>;
    // The translated text, or none and an error's description. On a thread of the translator's
    // choosing.
    using TranslationCompletion =
        std::function<void(std::optional<QString> text, std::optional<QString> error)>;

    virtual ~Translator() = default;

    virtual void downloadModelIfNeeded(const ModelDownloadConditions &conditions,
                                       DownloadCompletion completion, DownloadProgress progress = {}) = 0;
    virtual void translate(const QString &text, TranslationCompletion completion) = 0;
};
