/*
 * Checks the Text helpers on Unicode input. length counts user-perceived characters rather than
 * UTF-16 units. Canonical equality and its hash agree on precomposed and decomposed spellings,
 * while compatibility forms stay distinct. Lowercasing reaches letters beyond ASCII.
 */
#include "Text.h"

#include <gtest/gtest.h>

TEST(Text, LengthCountsUserPerceivedCharacters) {
    const struct {
        QString text;
        qsizetype length;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("cafe\u0301s"), 5},                                // e + combining acute
        {QStringLiteral("a\r\nb"), 3},                                     // CR LF is one
        {QStringLiteral("\U0001F1E9\U0001F1EA"), 1},                       // a flag: two regional indicators
        {QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1}, // a family joined by ZWJ
        {QStringLiteral("\u0928\u093F"), 1}, // Devanagari consonant + vowel sign
    };
    // Each row's text goes into the failure message, so a failing case names itself. The flag is
    // four UTF-16 units and the family eight, yet each must count as one.
    for (const auto &c : cases)
        EXPECT_EQ(Text::length(c.text), c.length) << c.text.toStdString();
}

TEST(Text, CanonicalEquivalenceAndItsHash) {
    const QString precomposed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    EXPECT_NE(precomposed, decomposed);
    EXPECT_TRUE(Text::canonicallyEqual(precomposed, decomposed));
    // Equal hashes for the two spellings mean a hash keyed by canonicalHash puts them in one
    // bucket, as canonicallyEqual already treats them as one.
    EXPECT_EQ(Text::canonicalHash(precomposed), Text::canonicalHash(decomposed));
    EXPECT_FALSE(Text::canonicallyEqual(QStringLiteral("cafe"), precomposed));
    // Compatibility equivalents are not canonical equivalents.
    EXPECT_FALSE(Text::canonicallyEqual(QStringLiteral("\uFB01"), QStringLiteral("fi")));
}

TEST(Text, LowercasedMapsBeyondAscii) {
    // The sharp s has no single-letter lowercase and stays as it is. Each capital sigma here is
    // followed by a letter, so its expected form is the medial σ.
    EXPECT_EQ(Text::lowercased(QStringLiteral("ÉCOLE Straße ΣΑ")), QStringLiteral("école straße σα"));
}
