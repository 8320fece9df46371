#include "Cld2LanguageIdentifier.h"

#include "DispatchQueue.h"
#include "LanguageDetection.h"

#include <QStringList>

#include <algorithm>

namespace {

// Below this score the answers the detector calls reliable were often wrong on short text (chosen
// with the guesses below on short snippets of translated messages in the app's languages: more
// are answered, fewer wrongly). Only for short text: a sentence often scores lower than a word
// while the detector rightly calls it reliable, and there the limit cost far more right answers
// than it spared wrong ones.
constexpr double kMinScore = 600;
constexpr qsizetype kShortTextWords = 6;

// Letters of a script other than Latin narrow the language down to one or a few. For the app's
// languages written in such scripts the detector's best guess was right far more often than it was
// wrong, even for a single word; its guesses of other languages of those scripts (a Russian word
// as Bulgarian, a Chinese one as Japanese) were mostly wrong.
const QStringList kGuessedLanguages{QStringLiteral("ar"), QStringLiteral("el"), QStringLiteral("he"),
                                    QStringLiteral("hi"), QStringLiteral("ja"), QStringLiteral("ko"),
                                    QStringLiteral("ru"), QStringLiteral("th"), QStringLiteral("zh")};

bool hasLettersBeyondLatin(const QString &text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isLetter() && c.script() != QChar::Script_Latin && c.script() != QChar::Script_Common &&
               c.script() != QChar::Script_Inherited;
    });
}

// Japanese is written with kana; Han characters alone are Chinese as often as Japanese.
bool hasKana(const QString &text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.script() == QChar::Script_Hiragana || c.script() == QChar::Script_Katakana;
    });
}

// Runs of non-blanks that hold a letter.
qsizetype wordCount(const QString &text) {
    qsizetype words = 0;
    bool inWord = false;
    bool counted = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            inWord = true;
            counted = false;
        }
        if (!counted && c.isLetter()) {
            counted = true;
            ++words;
        }
    }
    return words;
}

QString answered(const QString &text) {
    if (hasLettersBeyondLatin(text)) {
        const DetectedLanguage guess = LanguageDetection::detect(text, LanguageDetection::Effort::BestGuess);
        if (kGuessedLanguages.contains(guess.code))
            return guess.code;
    }
    const DetectedLanguage certain = LanguageDetection::detect(text, LanguageDetection::Effort::Certain);
    if (certain.code.isEmpty() || !certain.reliable ||
        (certain.score < kMinScore && wordCount(text) <= kShortTextWords))
        return LanguageIdentifier::undetermined;
    return certain.code;
}

} // namespace

void Cld2LanguageIdentifier::identifyLanguage(const QString &text, Completion completion) {
    DispatchQueue::global(QualityOfService::UserInitiated).async([text, completion = std::move(completion)] {
        completion(identify(text), std::nullopt);
    });
}

QString Cld2LanguageIdentifier::identify(const QString &text) {
    const QString code = answered(text);
    if (code == u"ja" && !hasKana(text))
        return undetermined;
    return code;
}
