#pragma once

#include <QString>

#include <optional>

// Dominant-language detection of a text, for choosing a voice or a preselected language.
class LinguisticTagger {
public:
    LinguisticTagger() = delete;

    // The most likely language as a two-letter code ("no", "he", "zh" for the detector's
    // variants), or none for empty text, text without letters, or text the detector cannot place.
    // A short text gets the detector's best guess even when it would not vouch for it: the caller
    // only preselects it. Safe from any thread; takes well under a millisecond for a short text.
    static std::optional<QString> dominantLanguage(const QString &text);
};
