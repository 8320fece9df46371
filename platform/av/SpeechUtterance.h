#pragma once

#include "SpeechSynthesisVoice.h"

#include <QString>

#include <optional>

// A text to speak, with its voice (none: the default voice) and its rate.
struct SpeechUtterance {
    // Rates run from minimumSpeechRate to maximumSpeechRate; the default is the engine's normal speed.
    static constexpr float minimumSpeechRate = 0.0f;
    static constexpr float defaultSpeechRate = 0.5f;
    static constexpr float maximumSpeechRate = 1.0f;

    explicit SpeechUtterance(QString speechString = {}) : speechString(std::move(speechString)) {}

    QString speechString;
    std::optional<SpeechSynthesisVoice> voice;
    float rate = defaultSpeechRate;
};
