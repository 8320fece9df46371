#pragma once

#include "TranslateLanguage.h"

// A downloaded translation model: what one language needs on this device.
struct TranslateRemoteModel {
    TranslateLanguage language;

    friend bool operator==(const TranslateRemoteModel &, const TranslateRemoteModel &) = default;
    friend size_t qHash(const TranslateRemoteModel &model, size_t seed = 0) {
        return qHash(model.language, seed);
    }
};
