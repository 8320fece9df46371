#pragma once

#include <QString>

// What the statistical detector makes of a text: the language as one of our codes ("no" for
// either Norwegian, "he" for Hebrew, "zh" for either Chinese script), whether the detector trusts
// its answer, and its score for the language (evidence per amount of text). An empty code means
// it found no language at all.
struct DetectedLanguage {
    QString code;
    bool reliable = false;
    double score = 0;
};

// The one place that asks the detector. Stateless and safe from any thread.
class LanguageDetection {
public:
    LanguageDetection() = delete;

    enum class Effort {
        // Only what the detector can place with some certainty: short text often gets no language.
        Certain,
        // The detector's best guess, also for a word or two.
        BestGuess,
    };

    static DetectedLanguage detect(const QString &text, Effort effort);
    // The detector's own code turned into ours; other codes pass unchanged.
    static QString normalizedCode(const QString &detectorCode);
};
