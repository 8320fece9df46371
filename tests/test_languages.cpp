/*
 * Checks the static code-to-name table from SpeakLanguages::languagesByCode: one shared object, 27
 * entries keyed by lowercase two-letter codes with distinct names, and lookups that match codes
 * exactly.
 */
#include "SpeakLanguages.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

TEST(SpeakLanguages, HoldsTheTwentySevenLanguages) {
    const auto &table = SpeakLanguages::languagesByCode();
    // The same address on both calls shows one table is kept rather than a fresh one built per
    // call.
    EXPECT_EQ(&table, &SpeakLanguages::languagesByCode());
    ASSERT_EQ(table.size(), 27);
    const QRegularExpression twoLetters(QStringLiteral("^[a-z]{2}$"));
    QSet<QString> names;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        EXPECT_TRUE(twoLetters.match(it.key()).hasMatch()) << it.key().toStdString();
        names.insert(it.value());
    }
    // 27 distinct names means no two codes share a name.
    EXPECT_EQ(names.size(), 27);

    const QStringList declaredCodes =
        QStringLiteral("ar zh cs da nl en fi fr de el he hi hu id it ja ko no pl pt ro "
                       "ru sk es sv th tr")
            .split(u' ');
    auto entries = QList<std::pair<QString, QString>>();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        entries.append({it.value(), it.key()});
    // Pairs sort by name first, so e.g. "Chinese" before "Czech" puts "zh" before "cs", matching
    // the declared list.
    std::sort(entries.begin(), entries.end());
    QStringList byName;
    for (const auto &entry : entries)
        byName.append(entry.second);
    EXPECT_EQ(byName, declaredCodes) << "sorting by name gives the declared order";
}

TEST(SpeakLanguages, LookupsAreExact) {
    const auto &table = SpeakLanguages::languagesByCode();
    const struct {
        const char *code;
        const char *name;
    } known[] = {
        {"he", "Hebrew"}, {"no", "Norwegian"}, {"zh", "Chinese"}, {"el", "Greek"}, {"id", "Indonesian"}};
    for (const auto &[code, name] : known)
        EXPECT_EQ(table.value(QString::fromLatin1(code)), QString::fromLatin1(name));
    // Unlisted, regional, uppercase and empty codes all miss; there is no normalising.
    for (const char *code : {"la", "nb", "zh-Hans", "EN", ""})
        EXPECT_FALSE(table.contains(QString::fromLatin1(code))) << code;
}
