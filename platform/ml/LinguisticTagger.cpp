/*
 * Asks the detector for its best guess and returns its code, or none when the detector names no
 * language.
 */
#include "LinguisticTagger.h"

#include "LanguageDetection.h"

std::optional<QString> LinguisticTagger::dominantLanguage(const QString &text) {
    const DetectedLanguage detected = LanguageDetection::detect(text, LanguageDetection::Effort::BestGuess);
    if (detected.code.isEmpty())
        return std::nullopt;
    return detected.code;
}
