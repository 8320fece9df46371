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

// Ordinary sentences that the detector calls reliable but scores lower than a word or two usually
// get; the limit kept for short text must not turn them into "und".
TEST(LanguageIdentification, SentencesTheDetectorTrustsWithALowScore) {
    const Sample cases[] = {
        {"Mi hermana vive en una casa pequeña cerca de la playa.", "es"},
        {"Compruebe que el cable esté conectado antes de encender la impresora.", "es"},
        {"El abuelo reparaba relojes antiguos en un taller detrás de su casa.", "es"},
        {"Impossible de lancer la conversion du fichier en texte pendant la comparaison.", "fr"},
        {"Arrondi du premier nombre flottant vers un entier non signé.", "fr"},
        {"Il treno era in ritardo e abbiamo perso la prima parte del concerto.", "it"},
        {"Impossibile avviare la conversione del file in testo durante il confronto.", "it"},
        {"O comboio chegou atrasado e perdemos a primeira parte do concerto.", "pt"},
        {"Arredonda o primeiro número de vírgula flutuante para um inteiro sem sinal.", "pt"},
        // A paragraph of the sentences above and two more.
        {"Mi hermana vive en una casa pequeña cerca de la playa. Compruebe que el cable esté conectado "
         "antes de encender la impresora. El abuelo reparaba relojes antiguos en un taller detrás de su "
         "casa. Hemos pedido una mesa para cuatro personas en el restaurante de la esquina. El tren llegó "
         "tarde y perdimos la primera parte del concierto.",
         "es"},
    };
    for (const Sample &sample : cases)
        EXPECT_EQ(identified(QString::fromUtf8(sample.text)).toStdString(), sample.code) << sample.text;
}

// Sentences the detector takes for English, Galician or Catalan, or trusts no answer for, though
// their common words leave no doubt; options, names and paths in them are not prose. Sentences in
// English keep their answer, a Spanish name or an option in them.
TEST(LanguageIdentification, SentencesTheDetectorMixesUp) {
    const Sample cases[] = {
        {"Actualizando la antememoria de metadatos de software del sistema operativo.", "es"}, // en
        {"Los archivos de registro del servidor se guardan en el directorio de datos.", "es"}, // none
        {"Descargue la app desde www.ejemplo.com/descargas y ejecute setup.exe --silent para instalarla.",
         "es"},                                                                                        // gl
        {"El usuario estaba o pudo haber estado usando un tablespace que debía ser eliminado.", "es"}, // gl
        {"Atualizando a cache de metadados do software do sistema operativo.", "pt"},                  // en
        {"Montar unidade com ficheiro de dispositivo, ou outro identificador", "pt"},                  // gl
        {"-x, --overlap-only Comme -e mais inclut les changements qui se recoupent", "fr"},            // en
        {"L'attribut du type ne correspond pas à l'attribut correspondant de type.", "fr"},            // none
        {"i checkpoint stanno avvenendo troppo frequentemente (a distanza di secondo)", "it"},         // en
        {"l'opzione --untracked non è supportata con --recurse-submodules", "it"},                     // none
        {"Our family visited La Casa de los Abuelos, a small restaurant on the plaza.", "en"},
        {"Run git commit --amend to change the message of the last commit.", "en"},
        {"Reinicie el router y compruebe la conexión WiFi antes de llamar al soporte técnico.", "es"},
    };
    for (const Sample &sample : cases)
        EXPECT_EQ(identified(QString::fromUtf8(sample.text)).toStdString(), sample.code) << sample.text;
}

// Sentences of program messages the detector takes for English, Galician or Catalan (answer before
// in the comment), whose common words decide once a word that several of the languages use counts
// for each only a share, Galician may only be Spanish or Portuguese and Catalan Spanish, French or
// Italian, elided words ("l'", "dell'") and endings ("-ção", "-eiro", "-bile") count too, and
// options such as "--[disable-]no-isolation" are not prose.
TEST(LanguageIdentification, SentencesOfMessagesTheDetectorMixesUp) {
    const Sample cases[] = {
        // Shared words.
        {"--no-ensure-shutdown non corregge automaticamente l'arresto non pulito", "it"},           // en
        {"ignorer les points de distribution de liste de révocations de certificat en HTTP", "fr"}, // en
        {"Limpiar archivos innecesarios y optimiza el repositorio local", "es"},                    // en
        // Galician and Catalan.
        {"cancelando la sentencia debido a un conflicto con la recuperación", "es"},  // gl
        {"o ficheiro ' ' está corrompido - número de parte de arquivo errado", "pt"}, // gl
        {"Número máximo de caracteres para esta entrada. Zero se sem limite", "pt"},  // gl
        {"-mevexlig=[128|256|512] codifica instrucciones EVEX escalares con longitud vectorial específica",
         "es"}, // ca
        // Elided words and endings.
        {"Esclude tutto quanto all'interno di directory contenenti CACHEDIR.TAG", "it"}, // en
        {"Le format plain requiert que pg basebackup analyse l'archive.", "fr"},         // en
        {"-o, --output-file=FICHEIRO escreve a saída no ficheiro especificado", "pt"},   // gl
        {"impossibile creare la directory temporanea usando il modello \" \"", "it"},    // en
        {"Marcador fictício end-of-siblings detectado no desvio x na secção", "pt"},     // en
        // Prose of a few words, an option with an optional part.
        {"--minor-image-version Imposta il numero di revisione dell'eseguibile", "it"},           // en
        {"--[disable-]no-isolation L'image autorise l'isolation mais n'isole pas l'image", "fr"}, // en
        // "à" is French as much as Portuguese: counted for Portuguese alone, it outweighed the rest.
        {"Impossible de trouver de paquet « » correspondant à la version « »", "fr"},
        // English that the common words of the others once outweighed.
        {": TLS definition in B section A mismatches non-TLS reference in B", "en"}, // it
    };
    for (const Sample &sample : cases)
        EXPECT_EQ(identified(QString::fromUtf8(sample.text)).toStdString(), sample.code) << sample.text;
}

// Text the vote must not name: a sentence with letters none of the five languages writes shares
// "i", "en" or "per" with them, and an option's letters are not words ("-me500" is not "me").
TEST(LanguageIdentification, CommonWordsOfOtherTextAreNotCounted) {
    const Sample cases[] = {
        {"DROP INDEX CONCURRENTLY måste vara första operationen i transaktion", "it"},
        {"SET TRANSACTION ISOLATION LEVEL får inte anropas i en undertransaktion", "fr"},
        {"-me500, -me500x2 generate code for Motorola e500 core complex", "es"},
    };
    for (const Sample &sample : cases)
        EXPECT_NE(identified(QString::fromUtf8(sample.text)).toStdString(), sample.code) << sample.text;
}

// Japanese is written with kana: text of Han characters alone is never taken for Japanese, whatever
// the detector guesses (it takes these Chinese words for Japanese, the first two reliably).
TEST(LanguageIdentification, HanCharactersAloneAreNeverJapanese) {
    for (const char *text : {"未知命令", "中断", "新版本", "九月", "中国"}) {
        EXPECT_EQ(LinguisticTagger::dominantLanguage(QString::fromUtf8(text)), QStringLiteral("ja")) << text;
        EXPECT_NE(identified(QString::fromUtf8(text)).toStdString(), "ja") << text;
    }
    // With kana, Japanese it is.
    EXPECT_EQ(identified(QStringLiteral("東京の天気は晴れです")), QStringLiteral("ja"));
}
