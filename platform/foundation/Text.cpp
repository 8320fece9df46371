/*
 * Counts text in grapheme clusters, and compares and hashes it by canonical decomposition (NFD),
 * so equivalent spellings count, compare and hash alike.
 */
#include "Text.h"

#include <QHash>
#include <QTextBoundaryFinder>

qsizetype Text::length(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each boundary after the start ends one cluster, so empty text counts 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool Text::canonicallyEqual(const QString &a, const QString &b) {
    // Identical texts skip both normalizations.
    return a == b || a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

size_t Text::canonicalHash(const QString &text, size_t seed) {
    return qHash(text.normalized(QString::NormalizationForm_D), seed);
}

QString Text::lowercased(const QString &text) {
    return text.toLower();
}
