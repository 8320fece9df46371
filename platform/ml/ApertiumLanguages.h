#pragma once

#include <QString>

#include <optional>
#include <utility>

// The engine names languages by three-letter (or older two-letter) codes and its translation modes
// "source-target"; these turn them into our codes.
class ApertiumLanguages {
public:
    ApertiumLanguages() = delete;

    // "eng" → "en", "nob" → "no", "fr" → "fr"; none for variants ("eng_US"), Nynorsk and codes
    // outside our languages.
    static std::optional<QString> code(const QString &engineCode);
    // "fr-es" → ("fr", "es"); none when either side is not one of ours.
    static std::optional<std::pair<QString, QString>> direction(const QString &modeName);
};
