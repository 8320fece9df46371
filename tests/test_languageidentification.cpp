#include "Cld2LanguageIdentifier.h"
#include "LinguisticTagger.h"
#include "MainQueue.h"

#include <gtest/gtest.h>

#include <future>

namespace {

struct Sample {
    const char *text;
    const char *code;
};

// One sentence per language, including the languages whose detector codes differ from ours.
const Sample sentences[] = {
    {"The weather was fine and we walked along the river until the evening.", "en"},
    {"El tiempo era bueno y caminamos por la orilla del río hasta la noche.", "es"},
    {"Le temps était beau et nous avons marché le long de la rivière jusqu'au soir.", "fr"},
    {"Das Wetter war schön und wir gingen bis zum Abend am Fluss entlang.", "de"},
    {"Været var fint, og vi gikk langs elva helt til kvelden kom og det ble mørkt.", "no"},
    {"Vädret var fint och vi promenerade längs floden ända till kvällen.", "sv"},
    {"מזג האוויר היה נאה והלכנו לאורך הנהר עד הערב.", "he"},
    {"天氣很好，我們沿著河邊散步，一直走到傍晚才回家吃飯。", "zh"},
    {"天气很好，我们沿着河边散步，一直走到傍晚才回家吃饭。", "zh"},
    {"Ο καιρός ήταν καλός και περπατήσαμε κατά μήκος του ποταμού μέχρι το βράδυ.", "el"},
};

QString identified(const QString &text) {
    std::promise<QString> answer;
    Cld2LanguageIdentifier identifier;
    identifier.identifyLanguage(text, [&answer](std::optional<QString> code, std::optional<QString> error) {
        answer.set_value(error ? QStringLiteral("error: ") + *error : code.value_or(QStringLiteral("none")));
    });
    return MainQueue::await(answer.get_future());
}

} // namespace

TEST(LanguageIdentification, SentencesGiveOurCodes) {
    for (const Sample &sample : sentences) {
        const QString text = QString::fromUtf8(sample.text);
        EXPECT_EQ(LinguisticTagger::dominantLanguage(text), QString::fromLatin1(sample.code)) << sample.text;
        EXPECT_EQ(identified(text), QString::fromLatin1(sample.code)) << sample.text;
    }
}

TEST(LanguageIdentification, TextWithoutLanguage) {
    for (const char *text : {"", "   \n", "12345 67 / 89", "%%% *** !!!"}) {
        EXPECT_EQ(LinguisticTagger::dominantLanguage(QString::fromUtf8(text)), std::nullopt) << text;
        EXPECT_EQ(identified(QString::fromUtf8(text)), QStringLiteral("und")) << text;
    }
}

// A word or two: the preselection takes the detector's best guess; the identifier names a language
// only where the guess is sound (letters of a script other than Latin) and otherwise says "und".
TEST(LanguageIdentification, ShortText) {
    const struct {
        const char *text;
        const char *guess;
        const char *identified;
    } cases[] = {
        {"the cat", "en", "und"},    {"שלום עולם", "he", "he"}, {"谢谢", "zh", "zh"},
        {"Добрый день", "ru", "ru"}, {"Καλημέρα", "el", "el"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(LinguisticTagger::dominantLanguage(text), QString::fromLatin1(c.guess)) << c.text;
        EXPECT_EQ(identified(text), QString::fromLatin1(c.identified)) << c.text;
    }
}
