#include "Cld2LanguageIdentifier.h"

#include "DispatchQueue.h"
#include "LanguageDetection.h"

#include <QStringList>

#include <algorithm>
#include <array>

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

// A token that is not prose: an option, an identifier, a path or address, a number with a unit.
// Messages, manuals and screens mix such tokens into their sentences; the detector mostly takes
// them for English.
bool isNotProse(QStringView token) {
    static const QString kEnclosing = QStringLiteral("\"'«»“”‘’()[]{}<>,;:.!?");
    while (!token.isEmpty() && kEnclosing.contains(token.front()))
        token = token.mid(1);
    while (!token.isEmpty() && kEnclosing.contains(token.back()))
        token.chop(1);
    if (token.size() < 2)
        return false;
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber(); };
    if ((token[0] == u'-' || token[0] == u'+') &&
        (isWordChar(token[1]) || (token.size() > 2 && token[1] == token[0] && isWordChar(token[2]))))
        return true;
    bool letter = false;
    bool digit = false;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const QChar c = token[i];
        letter = letter || c.isLetter();
        digit = digit || c.isDigit();
        if (QStringView(u"=/\\_@$|").contains(c) ||
            (c == u':' && i + 1 < token.size() && token[i + 1] == u':'))
            return true;
        if (i > 0 && i + 1 < token.size() && c == u'.' && token[i - 1].isLetter() && isWordChar(token[i + 1]))
            return true;
        if (i > 0 && c.isUpper() && token[i - 1].isLower())
            return true;
    }
    return letter && digit;
}

QString prose(const QString &text) {
    QStringList kept;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace())
            continue;
        const QStringView token = QStringView(text).mid(start, i - start);
        if (!token.isEmpty() && !isNotProse(token))
            kept.append(token.toString());
        start = i + 1;
    }
    return kept.join(u' ');
}

// The most frequent words of the languages the detector most often mixes up in a sentence of
// everyday or technical text. A word may belong to several languages.
struct FunctionWords {
    QString code;
    QStringList words;
};

const std::array<FunctionWords, 5> &functionWords() {
    static const std::array<FunctionWords, 5> lists{{
        {QStringLiteral("en"),
         QStringLiteral(
             "the of and to a in is it that for on with as was are be by this not or from at an have "
             "has can will you your if which but all no one do does there their they we been into would "
             "should may must")
             .split(u' ')},
        {QStringLiteral("es"),
         QStringLiteral(
             "de la que el en y a los se del las un por con no una su para es al lo como más o pero sus "
             "le ha me si sin sobre este ya entre cuando todo esta ser son dos también fue había muy "
             "hasta desde está les puede debe")
             .split(u' ')},
        {QStringLiteral("pt"),
         QStringLiteral(
             "de a o que e do da em um para é com não uma os no se na por mais as dos como mas foi ao ele "
             "das tem à seu sua ou ser quando muito há nos já está também pelo pela até isso ela entre "
             "era depois sem mesmo aos ter seus quem nas pode deve")
             .split(u' ')},
        {QStringLiteral("fr"),
         QStringLiteral(
             "de la le et les des en un du une que est pour qui dans par plus pas au sur ne se ce il sont "
             "avec ou son mais elle a aux été cette être ont sa leur ses peut doit tout nous vous on")
             .split(u' ')},
        {QStringLiteral("it"),
         QStringLiteral(
             "di e il la che in a per un è del non una da sono le si con i al della lo dei nel gli alla "
             "più ma come anche se questo questa delle o ha ci può deve essere stato dalla nella degli")
             .split(u' ')},
    }};
    return lists;
}

// The language whose common words a sentence uses most: at least three of them and more than of
// any other language's; empty when no language stands out.
QString byFunctionWords(const QString &text) {
    QStringList words;
    QString word;
    for (const QChar c : text.toLower() + u' ') {
        if (c.isLetter()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    QString best;
    qsizetype bestCount = 0;
    qsizetype secondCount = 0;
    for (const FunctionWords &language : functionWords()) {
        const auto count = std::count_if(words.cbegin(), words.cend(),
                                         [&](const QString &w) { return language.words.contains(w); });
        if (count > bestCount) {
            secondCount = bestCount;
            bestCount = count;
            best = language.code;
        } else if (count > secondCount) {
            secondCount = count;
        }
    }
    return bestCount >= 3 && bestCount > secondCount ? best : QString();
}

const QStringList kQuestioned{QStringLiteral("en"), LanguageIdentifier::undetermined, QStringLiteral("gl"),
                              QStringLiteral("ca")};

QString reliableAnswer(const QString &text) {
    const DetectedLanguage certain = LanguageDetection::detect(text, LanguageDetection::Effort::Certain);
    return certain.code.isEmpty() || !certain.reliable ? LanguageIdentifier::undetermined : certain.code;
}

// The detector takes many sentences of Spanish, Portuguese, Italian and French for English,
// Galician or Catalan, or trusts no answer, where their common words leave no doubt. Its answer is
// questioned only then, and only when its best guess is one of these languages.
QString sentenceAnswer(const QString &text) {
    const QString code = reliableAnswer(text);
    static const QStringList kRelated{QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("pt"),
                                      QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("gl"),
                                      QStringLiteral("ca")};
    if (!kQuestioned.contains(code) || hasLettersBeyondLatin(text) ||
        !kRelated.contains(LanguageDetection::detect(text, LanguageDetection::Effort::BestGuess).code))
        return code;
    const QString voted = byFunctionWords(text);
    return voted.isEmpty() ? code : voted;
}

QString answered(const QString &text) {
    if (hasLettersBeyondLatin(text)) {
        const DetectedLanguage guess = LanguageDetection::detect(text, LanguageDetection::Effort::BestGuess);
        if (kGuessedLanguages.contains(guess.code))
            return guess.code;
    }
    if (wordCount(text) > kShortTextWords) {
        // What the detector trusts in a sentence other than English stands. Otherwise the sentence
        // is judged again on its prose, as long as that is a sentence too, and then as a whole.
        const QString trusted = reliableAnswer(text);
        if (!kQuestioned.contains(trusted))
            return trusted;
        const QString proseOnly = prose(text);
        if (wordCount(proseOnly) > kShortTextWords) {
            const QString code = sentenceAnswer(proseOnly);
            if (code != LanguageIdentifier::undetermined)
                return code;
        }
        return sentenceAnswer(text);
    }
    const DetectedLanguage certain = LanguageDetection::detect(text, LanguageDetection::Effort::Certain);
    if (certain.code.isEmpty() || !certain.reliable || certain.score < kMinScore)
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
