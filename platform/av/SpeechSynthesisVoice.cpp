/*
 * Finds an engine voice for a language tag. It normalizes the tag, renames primary languages the
 * engine spells differently, and tries the full tag before the primary language alone. The first
 * voice listing a match wins.
 */
#include "SpeechSynthesisVoice.h"

#include "SpeechRenderer.h"

namespace {

// Our language codes that the engine names otherwise.
QString engineLanguage(const QString &language) {
    if (language == QLatin1String("no"))
        return QStringLiteral("nb");
    if (language == QLatin1String("zh"))
        return QStringLiteral("cmn");
    return language;
}

std::optional<SpeechSynthesisVoice> voiceFor(const QString &language) {
    if (language.isEmpty())
        return std::nullopt;
    // Matches whole entries of the engine's lower-case language list, so "en" does not match a
    // voice that lists only "en-us".
    for (const SpeechRenderer::Voice &voice : SpeechRenderer::shared().voices()) {
        if (voice.languages.contains(language))
            return SpeechSynthesisVoice{language, voice.identifier};
    }
    return std::nullopt;
}

} // namespace

std::optional<SpeechSynthesisVoice> SpeechSynthesisVoice::voiceWithLanguage(const QString &languageTag) {
    // "en_US" becomes "en-us": voiceFor tries "en-us", then "en"; "no_NO" is tried as "nb-no",
    // then "nb".
    const QString tag = languageTag.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    const qsizetype dash = tag.indexOf(QLatin1Char('-'));
    const QString language = engineLanguage(dash < 0 ? tag : tag.left(dash));
    if (dash >= 0) {
        if (auto exact = voiceFor(language + tag.mid(dash)))
            return exact;
    }
    return voiceFor(language);
}
