#include "Cld2LanguageIdentifier.h"

#include "DispatchQueue.h"
#include "LanguageDetection.h"

void Cld2LanguageIdentifier::identifyLanguage(const QString &text, Completion completion) {
    DispatchQueue::global(QualityOfService::UserInitiated).async([text, completion = std::move(completion)] {
        completion(identify(text), std::nullopt);
    });
}

QString Cld2LanguageIdentifier::identify(const QString &text) {
    const DetectedLanguage detected = LanguageDetection::detect(text);
    if (detected.code.isEmpty() || !detected.reliable)
        return undetermined;
    return detected.code;
}
