#pragma once

#include <QString>

// What the statistical detector makes of a text: the language as one of our codes ("no" for
// either Norwegian, "he" for Hebrew, "zh" for either Chinese script) and whether the detector
// trusts its answer. An empty code means it found no language at all.
struct DetectedLanguage {
    QString code;
    bool reliable = false;
};

// The one place that asks the detector. Stateless and safe from any thread.
class LanguageDetection {
public:
    LanguageDetection() = delete;

    static DetectedLanguage detect(const QString &text);
    // The detector's own code turned into ours; other codes pass unchanged.
    static QString normalizedCode(const QString &detectorCode);
};
