/*
 * Maps the engine's language codes to two-letter ones and turns a mode name into its source and
 * target languages. code first tries the three-letter table, then accepts a code already in the
 * two-letter list unchanged; anything else is unknown. direction splits a mode name at hyphens and
 * requires exactly two sides, each known, naming different languages.
 */
#include "ApertiumLanguages.h"

#include <QHash>
#include <QStringList>

std::optional<QString> ApertiumLanguages::code(const QString &engineCode) {
    // Built once, on the first call; initialising a static local is thread-safe in C++11 and
    // later.
    static const QHash<QString, QString> codes = {
        {QStringLiteral("eng"), QStringLiteral("en")}, {QStringLiteral("spa"), QStringLiteral("es")},
        {QStringLiteral("fra"), QStringLiteral("fr")}, {QStringLiteral("por"), QStringLiteral("pt")},
        {QStringLiteral("ita"), QStringLiteral("it")}, {QStringLiteral("ron"), QStringLiteral("ro")},
        {QStringLiteral("dan"), QStringLiteral("da")}, {QStringLiteral("nob"), QStringLiteral("no")},
        {QStringLiteral("swe"), QStringLiteral("sv")}, {QStringLiteral("cat"), QStringLiteral("ca")},
        {QStringLiteral("deu"), QStringLiteral("de")}, {QStringLiteral("nld"), QStringLiteral("nl")},
        {QStringLiteral("pol"), QStringLiteral("pl")}, {QStringLiteral("rus"), QStringLiteral("ru")},
        {QStringLiteral("ces"), QStringLiteral("cs")}, {QStringLiteral("slk"), QStringLiteral("sk")},
        {QStringLiteral("fin"), QStringLiteral("fi")}, {QStringLiteral("hun"), QStringLiteral("hu")},
        {QStringLiteral("ell"), QStringLiteral("el")}, {QStringLiteral("tur"), QStringLiteral("tr")},
        {QStringLiteral("ara"), QStringLiteral("ar")}, {QStringLiteral("heb"), QStringLiteral("he")},
        {QStringLiteral("hin"), QStringLiteral("hi")}, {QStringLiteral("ind"), QStringLiteral("id")},
        {QStringLiteral("jpn"), QStringLiteral("ja")}, {QStringLiteral("kor"), QStringLiteral("ko")},
        {QStringLiteral("zho"), QStringLiteral("zh")}, {QStringLiteral("tha"), QStringLiteral("th")},
    };
    if (const auto it = codes.constFind(engineCode); it != codes.cend())
        return *it;
    static const QStringList ours =
        QStringLiteral("ar zh cs da nl en fi fr de el he hi hu id it ja ko no pl pt ro ru "
                       "sk es sv th tr")
            .split(u' ');
    // A code that is already two-letter passes through, so "es" and "spa" both give "es".
    if (ours.contains(engineCode))
        return engineCode;
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> ApertiumLanguages::direction(const QString &modeName) {
    const QStringList sides = modeName.split(u'-');
    // A name with more hyphens is rejected: "eng-spa-x" splits into three sides and gives none.
    if (sides.size() != 2)
        return std::nullopt;
    const std::optional<QString> source = code(sides.at(0));
    const std::optional<QString> target = code(sides.at(1));
    // Two codes for the same language, as in "spa-es", give none because source equals target.
    if (!source || !target || source == target)
        return std::nullopt;
    return std::pair(*source, *target);
}
