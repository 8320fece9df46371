#include "LanguageDetection.h"

// The detector's header uses the C standard library's types without including it.
// clang-format off
#include <cstdio>
#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>
// clang-format on

DetectedLanguage LanguageDetection::detect(const QString &text, Effort effort) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.trimmed().isEmpty())
        return {};
    const CLD2::CLDHints noHints{nullptr, nullptr, CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    CLD2::Language top3[3];
    int percent3[3] = {};
    double scores3[3] = {};
    int textBytes = 0;
    bool reliable = false;
    // QString's UTF-8 is valid by construction, as the detector requires.
    const CLD2::Language language = CLD2::ExtDetectLanguageSummary(
        utf8.constData(), int(utf8.size()), /*is_plain_text=*/true, &noHints,
        effort == Effort::BestGuess ? CLD2::kCLDFlagBestEffort : 0, top3, percent3, scores3,
        /*resultchunkvector=*/nullptr, &textBytes, &reliable);
    // Without any evidence (digits, symbols, a word or two it does not know) the detector still
    // names a language, with a share of 0 %.
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE || percent3[0] == 0)
        return {};
    return {normalizedCode(QString::fromLatin1(CLD2::LanguageCode(language))), reliable, scores3[0]};
}

QString LanguageDetection::normalizedCode(const QString &detectorCode) {
    if (detectorCode == u"iw")
        return QStringLiteral("he");
    if (detectorCode == u"nb" || detectorCode == u"nn")
        return QStringLiteral("no");
    if (detectorCode == u"zh-Hant")
        return QStringLiteral("zh");
    return detectorCode;
}
