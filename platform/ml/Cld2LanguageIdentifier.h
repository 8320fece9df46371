#pragma once

#include "LanguageIdentifier.h"

// The on-device identifier: answers a code when the detector is confident enough, else "und";
// a wrong language is worse than none.
// Works on a global queue and answers there.
class Cld2LanguageIdentifier final : public LanguageIdentifier {
public:
    void identifyLanguage(const QString &text, Completion completion) override;

    // The answer, computed on the calling thread.
    static QString identify(const QString &text);
};
