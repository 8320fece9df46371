#include "LinguisticTagger.h"

#include "LanguageDetection.h"

std::optional<QString> LinguisticTagger::dominantLanguage(const QString &text) {
    const DetectedLanguage detected = LanguageDetection::detect(text);
    if (detected.code.isEmpty())
        return std::nullopt;
    return detected.code;
}
