#include "Cld2LanguageIdentifier.h"

#include "DispatchQueue.h"
#include "LanguageDetection.h"

#include <QMap>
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
    // "[" opens an optional part of an option's name ("--[no-]keep-index").
    const auto startsName = [&](QChar c) { return isWordChar(c) || c == u'['; };
    if ((token[0] == u'-' || token[0] == u'+') &&
        (startsName(token[1]) || (token.size() > 2 && token[1] == token[0] && startsName(token[2]))))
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
// everyday or technical text, with the elided articles and prepositions ("l'", "dell'") and the
// endings and letters that only one or two of them use. A word may belong to several languages.
struct CommonWords {
    QString code;
    QStringList words;
    QStringList endings;
    QString letters;
};

const std::array<CommonWords, 5> &commonWords() {
    static const std::array<CommonWords, 5> lists{{
        {QStringLiteral("en"),
         QStringLiteral(
             "the of and to a in is it that for on with as was are be by this not or from at an have "
             "has can will you your if which but all no one do does there their they we been into would "
             "should may must")
             .split(u' '),
         QStringLiteral("tion tions").split(u' '),
         {}},
        {QStringLiteral("es"),
         QStringLiteral(
             "de la que el en y a los se del las un por con no una su para es al lo como más o pero sus "
             "le ha me si sin sobre este ya entre cuando todo esta ser son dos también fue había muy "
             "hasta desde está les puede debe")
             .split(u' '),
         QStringLiteral("ción ciones dad dades").split(u' '), QStringLiteral("ñ")},
        {QStringLiteral("pt"),
         QStringLiteral(
             "de a o que e do da em um para é com não uma os no se na por mais as dos como mas foi ao ele "
             "das tem à seu sua ou ser quando muito há nos já está também pelo pela até isso ela entre "
             "era depois sem mesmo aos ter seus quem nas pode deve este esta")
             .split(u' '),
         QStringLiteral("ção ções eiro eiros eira eiras dade dades vel veis").split(u' '),
         QStringLiteral("ãõ")},
        {QStringLiteral("fr"),
         QStringLiteral(
             "de la le et les des en un du une que est pour qui dans par plus pas au sur ne se ce il sont "
             "avec ou son mais elle a à aux été cette être ont sa leur ses peut doit tout nous vous on "
             "l' d' qu' n' s' c'")
             .split(u' '),
         QStringLiteral("tion tions eur eurs ée ées").split(u' '),
         {}},
        {QStringLiteral("it"),
         QStringLiteral(
             "di e il la che in a per un è del non una da sono le si con i al della lo dei nel gli alla "
             "più ma come anche se questo questa delle o ha ci può deve essere stato dalla nella degli "
             "l' dell' all' nell' dall' sull' un'")
             .split(u' '),
         QStringLiteral("zione zioni bile bili tà").split(u' '),
         {}},
    }};
    return lists;
}

// The words of a text in lower case; an elided word keeps its apostrophe ("l'", "dell'"). Names are
// left out: a capitalised word within a sentence, and the one or two words between two such ("La
// Casa de los Abuelos" in an English sentence, "PARA" as a keyword in a Portuguese one).
QStringList wordsOf(const QString &text) {
    struct Word {
        QString text;
        bool named;
    };
    QList<Word> words;
    QString word;
    bool sentenceStart = true;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text[i] : QChar(u' ');
        if (c.isLetter()) {
            word.append(c);
            continue;
        }
        if (!word.isEmpty()) {
            if ((c == u'\'' || c == u'’') && i + 1 < text.size() && text[i + 1].isLetter())
                word.append(u'\'');
            words.append({word.toLower(), word[0].isUpper() && !sentenceStart});
            word.clear();
            sentenceStart = false;
        }
        if (QStringView(u".!?:;").contains(c))
            sentenceStart = true;
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!words[i].named)
            continue;
        for (qsizetype gap = 1; gap <= 2 && i + gap + 1 < words.size(); ++gap) {
            if (words[i + gap + 1].named) {
                for (qsizetype k = i + 1; k <= i + gap; ++k)
                    words[k].named = true;
                break;
            }
            if (words[i + gap].named)
                break;
        }
    }
    QStringList kept;
    for (const Word &w : words)
        if (!w.named)
            kept.append(w.text);
    return kept;
}

bool marks(const CommonWords &language, const QString &word) {
    return language.words.contains(word) ||
           std::any_of(
               language.endings.cbegin(), language.endings.cend(),
               [&](const QString &ending) { return word.size() > ending.size() && word.endsWith(ending); }) ||
           std::any_of(word.cbegin(), word.cend(), [&](QChar c) { return language.letters.contains(c); });
}

// Evidence is counted in sixtieths of a word, so that the shares of a word used by two, three, four
// or five of the languages add up exactly.
constexpr int kWord = 60;

// How much of a sentence's common words, endings and letters belong to each of the languages (in
// the order of commonWords()). A word shared by several of them counts for each a share.
std::array<int, 5> evidenceOf(const QString &text) {
    std::array<int, 5> evidence{};
    const auto &languages = commonWords();
    for (const QString &word : wordsOf(text)) {
        std::array<bool, 5> marked{};
        int count = 0;
        for (std::size_t i = 0; i < languages.size(); ++i) {
            marked[i] = marks(languages[i], word);
            count += marked[i];
        }
        for (std::size_t i = 0; i < languages.size(); ++i)
            if (marked[i])
                evidence[i] += kWord / count;
    }
    return evidence;
}

// The language among `candidates` with the most evidence, at least `minimum` and more than any
// other's; empty when none stands out.
QString leader(const std::array<int, 5> &evidence, const QStringList &candidates, int minimum) {
    QString best;
    int bestEvidence = 0;
    int secondEvidence = 0;
    const auto &languages = commonWords();
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (!candidates.contains(languages[i].code))
            continue;
        if (evidence[i] > bestEvidence) {
            secondEvidence = bestEvidence;
            bestEvidence = evidence[i];
            best = languages[i].code;
        } else if (evidence[i] > secondEvidence) {
            secondEvidence = evidence[i];
        }
    }
    return bestEvidence >= minimum && bestEvidence > secondEvidence ? best : QString();
}

const QStringList kQuestioned{QStringLiteral("en"), LanguageIdentifier::undetermined, QStringLiteral("gl"),
                              QStringLiteral("ca")};

QString reliableAnswer(const QString &text) {
    const DetectedLanguage certain = LanguageDetection::detect(text, LanguageDetection::Effort::Certain);
    return certain.code.isEmpty() || !certain.reliable ? LanguageIdentifier::undetermined : certain.code;
}

// Letters that none of English, Spanish, Portuguese, French and Italian writes: the sentence is in
// another language, however many of their common words it shares (Swedish "i", "en", "per").
bool hasForeignLetters(const QString &text) {
    static const QString kForeign = QStringLiteral("åäöøæßşţțăığőűłśźżńćęąčřšžůýěťďňľĺŕ");
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return kForeign.contains(c.toLower()); });
}

// The evidence a vote needs. Galician can only be Spanish or Portuguese here, Catalan Spanish,
// French or Italian: any lead among those decides. To overturn English, another language needs
// more evidence than English and a word's worth. Where the detector names nothing, the vote also
// sees the sentences of the many other languages it could not place, and Dutch or Norwegian share
// "in", "for" and "is" with English: more is needed.
constexpr int kEvidenceAgainstEnglish = kWord;
constexpr int kEvidenceWithoutAnswer = kWord * 3 / 2;

// The detector takes many sentences of Spanish, Portuguese, Italian and French for English,
// Galician or Catalan, or trusts no answer, where their common words leave no doubt. Its answer is
// questioned only then, and only when its best guess is one of these languages. The words are
// counted in `proseOnly`: options and identifiers hold stray letters ("-me500" is not "me").
// `code` is the detector's reliable answer for `text`.
QString sentenceAnswer(const QString &text, const QString &code, const QString &proseOnly) {
    if (!kQuestioned.contains(code) || hasLettersBeyondLatin(text) || hasForeignLetters(text))
        return code;
    const QString guess = LanguageDetection::detect(text, LanguageDetection::Effort::BestGuess).code;
    static const QStringList kFive{QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("pt"),
                                   QStringLiteral("fr"), QStringLiteral("it")};
    static const QMap<QString, QStringList> kNeighbours{
        {QStringLiteral("gl"), {QStringLiteral("es"), QStringLiteral("pt")}},
        {QStringLiteral("ca"), {QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("it")}},
    };
    if (!kFive.contains(guess) && !kNeighbours.contains(guess))
        return code;
    const std::array<int, 5> evidence = evidenceOf(proseOnly);
    QString voted;
    if (kNeighbours.contains(guess))
        voted = leader(evidence, kNeighbours.value(guess), 0);
    if (voted.isEmpty())
        voted = leader(evidence, kFive, code == u"en" ? kEvidenceAgainstEnglish : kEvidenceWithoutAnswer);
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
            const QString code = sentenceAnswer(proseOnly, reliableAnswer(proseOnly), proseOnly);
            if (code != LanguageIdentifier::undetermined)
                return code;
        }
        return sentenceAnswer(text, trusted, proseOnly);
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
