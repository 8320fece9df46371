#pragma once

#include <QString>

#include <cstddef>

// Text as the user sees it: characters are extended grapheme clusters, and canonically
// equivalent texts (a precomposed letter and its base letter plus combining mark) are equal.
class Text {
public:
    // The number of user-perceived characters.
    static qsizetype length(const QString &text);
    // Equality under Unicode canonical equivalence.
    static bool canonicallyEqual(const QString &a, const QString &b);
    // A hash that agrees with canonicallyEqual: it hashes the canonical decomposition.
    static size_t canonicalHash(const QString &text, size_t seed = 0);
    // Unicode lower-case mapping.
    static QString lowercased(const QString &text);
};
