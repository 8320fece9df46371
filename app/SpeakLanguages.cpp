/*
 * Holds the fixed list of languages offered for reading aloud and translating, as ISO-style code
 * to English name, and builds it once into a hash on first call. Building stops the program if a
 * code appears twice, so every code in the table maps to exactly one name.
 */
#include "SpeakLanguages.h"

#include <QtGlobal>

#include <array>
#include <utility>

namespace {

// Twenty-seven pairs; a new language needs both the pair and a larger array size.
constexpr std::array<std::pair<const char *, const char *>, 27> declared{{
    {"ar", "Arabic"},   {"zh", "Chinese"}, {"cs", "Czech"},     {"da", "Danish"},     {"nl", "Dutch"},
    {"en", "English"},  {"fi", "Finnish"}, {"fr", "French"},    {"de", "German"},     {"el", "Greek"},
    {"he", "Hebrew"},   {"hi", "Hindi"},   {"hu", "Hungarian"}, {"id", "Indonesian"}, {"it", "Italian"},
    {"ja", "Japanese"}, {"ko", "Korean"},  {"no", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"}, {"ru", "Russian"}, {"sk", "Slovak"},    {"es", "Spanish"},    {"sv", "Swedish"},
    {"th", "Thai"},     {"tr", "Turkish"},
}};

QHash<QString, QString> build() {
    QHash<QString, QString> table;
    table.reserve(qsizetype(declared.size()));
    for (const auto &[code, name] : declared) {
        // A repeated code aborts at the first call instead of letting the later name silently
        // replace the earlier one.
        if (table.contains(QLatin1String(code)))
            qFatal("SpeakLanguages: the code \"%s\" is declared twice", code);
        table.insert(QLatin1String(code), QLatin1String(name));
    }
    return table;
}

} // namespace

const QHash<QString, QString> &SpeakLanguages::languagesByCode() {
    // A function-local static is initialized once even with calls from several threads, and is
    // read-only after that.
    static const QHash<QString, QString> table = build();
    return table;
}
