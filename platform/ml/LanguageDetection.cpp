#include "LanguageDetection.h"

// The detector's header uses the C standard library's types without including it.
// clang-format off
#include <cstdio>
#include <cld2/public/compact_lang_det.h>
// clang-format on
#include <malloc.h>

#include <mutex>

namespace {

// The detector allocates and frees a large scoring buffer on every call. With the C library's
// default trim threshold that memory goes back to the system after each call and comes back
// page by page on the next: 500 µs a call instead of 2 µs. Keeping up to 32 MB of freed memory
// at the top of the heap avoids that for the whole process.
void keepFreedMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TOP_PAD, 1024 * 1024);
    });
}

} // namespace

DetectedLanguage LanguageDetection::detect(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.trimmed().isEmpty())
        return {};
    keepFreedMemory();
    bool reliable = false;
    CLD2::Language top3[3];
    int percent3[3] = {};
    int textBytes = 0;
    // QString's UTF-8 is valid by construction, as the detector requires.
    const CLD2::Language language =
        CLD2::DetectLanguageSummary(utf8.constData(), int(utf8.size()),
                                    /*is_plain_text=*/true, top3, percent3, &textBytes, &reliable);
    // Without any evidence (digits, symbols, a word or two it does not know) the detector still
    // names its default language, with a share of 0 %.
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE || percent3[0] == 0)
        return {};
    return {normalizedCode(QString::fromLatin1(CLD2::LanguageCode(language))), reliable};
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
