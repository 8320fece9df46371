#pragma once

#include <QString>

#include <optional>

// A voice of the speech engine, found by language.
struct SpeechSynthesisVoice {
    // The language the voice speaks, as the engine names it ("en-us", "nb", "cmn").
    QString language;
    // The engine's own name for the voice.
    QString identifier;

    // The voice for a language tag ("fr", "en-US", case-insensitive): the engine's voice for the
    // exact tag, else for its language without the region. "no" is Norwegian Bokmål and "zh"
    // Mandarin. None when the engine has no voice for the language.
    static std::optional<SpeechSynthesisVoice> voiceWithLanguage(const QString &languageTag);

    bool operator==(const SpeechSynthesisVoice &) const = default;
};
