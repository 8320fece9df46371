// Identification accuracy on a labelled set: reads lines "CODE<TAB>TEXT" from standard input and
// prints, per language and overall, how often the dominant-language detection and the identifier
// name CODE, how often the identifier names another language, and how often it answers "und".
// With --misses, each text the identifier does not name rightly also goes to standard error as
// "CODE<TAB>ANSWER<TAB>TEXT".
#include "Cld2LanguageIdentifier.h"
#include "LinguisticTagger.h"

#include <QMap>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv) {
    const bool misses = argc > 1 && qstrcmp(argv[1], "--misses") == 0;
    struct Counts {
        int total = 0, dominant = 0, identified = 0, wrong = 0, undetermined = 0;
    };
    QMap<QString, Counts> byLanguage;
    QTextStream in(stdin);
    QString line;
    while (in.readLineInto(&line)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;
        const QString code = line.left(tab);
        const QString text = line.mid(tab + 1);
        Counts &counts = byLanguage[code];
        ++counts.total;
        counts.dominant += LinguisticTagger::dominantLanguage(text) == code;
        const QString identified = Cld2LanguageIdentifier::identify(text);
        counts.identified += identified == code;
        counts.undetermined += identified == u"und";
        counts.wrong += identified != code && identified != u"und";
        if (misses && identified != code)
            std::fprintf(stderr, "%s\t%s\t%s\n", qPrintable(code), qPrintable(identified), qPrintable(text));
    }
    Counts all;
    std::printf("%-5s %6s %9s %11s %6s %6s\n", "lang", "n", "dominant", "identifier", "wrong", "und");
    const auto row = [](const QString &name, const Counts &c) {
        std::printf("%-5s %6d %8.1f%% %10.1f%% %5.1f%% %5.1f%%\n", qPrintable(name), c.total,
                    100.0 * c.dominant / c.total, 100.0 * c.identified / c.total, 100.0 * c.wrong / c.total,
                    100.0 * c.undetermined / c.total);
    };
    for (auto it = byLanguage.cbegin(); it != byLanguage.cend(); ++it) {
        row(it.key(), *it);
        all.total += it->total;
        all.dominant += it->dominant;
        all.identified += it->identified;
        all.wrong += it->wrong;
        all.undetermined += it->undetermined;
    }
    if (all.total > 0)
        row(QStringLiteral("all"), all);
    return 0;
}
