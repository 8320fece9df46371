/*
 * Pins the JSON byte form of PersistedScan lists, and of the PersistedScans object that wraps them
 * under "scans". It also checks that decoding returns what encoding wrote. Encoding gives an empty
 * result when any date is not finite. Decoding accepts keys in any order and skips unknown ones,
 * but fails the whole input when one element is wrong. Equality treats canonically equivalent
 * texts as equal and hashes them alike, while dates must match exactly.
 */
#include "PersistedScan.h"
#include "PersistedScans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Texts are read as UTF-8 so that the non-ASCII literals below arrive intact. The double becomes
// the date's timeIntervalSinceReferenceDate.
PersistedScan scan(const char *title, const char *contents, double date) {
    return {QString::fromUtf8(title), QString::fromUtf8(contents), Date(date)};
}

} // namespace

TEST(PersistedScan, EncodesItsKeysInOrderCompactly) {
    const auto data = PersistedScan::encodeArray({scan("Receipt", "Total 12\n", 692345678.0)});
    ASSERT_TRUE(data);
    // Keys come in the order title, contents, date, with no spaces. A whole-number date keeps a
    // trailing .0, and the newline is escaped as \n.
    EXPECT_EQ(*data, QByteArray(R"([{"title":"Receipt","contents":"Total 12\n","date":692345678.0}])"));
    EXPECT_EQ(PersistedScans{{scan("a", "b", 1)}}.encoded(),
              QByteArray(R"({"scans":[{"title":"a","contents":"b","date":1.0}]})"));
    EXPECT_EQ(PersistedScans{}.encoded(), QByteArray(R"({"scans":[]})"));
}

// The stored bytes of texts and numbers that need escaping or an exponent, as the store has always
// written them: a change here would rewrite every saved file.
TEST(PersistedScan, EncodesTextsAndNumbersInTheStoredForm) {
    const struct {
        const char *title;
        double date;
        const char *expected;
    } cases[] = {
        {"say \"hi\" \\ /", 0.1, R"({"title":"say \"hi\" \\ /","contents":"c","date":0.1})"},
        {"tab\tbell\x07\x1f", -1.5, R"({"title":"tab\tbell\u0007\u001f","contents":"c","date":-1.5})"},
        {"Größe — 日本 😀", 1e-7, "{\"title\":\"Größe — 日本 😀\",\"contents\":\"c\",\"date\":1e-07}"},
        {"", 1.7976931348623157e308, R"({"title":"","contents":"c","date":1.7976931348623157e+308})"},
        {"\r\b\f", 692345678.125, R"({"title":"\r\b\f","contents":"c","date":692345678.125})"},
        {"zero", -0.0, R"({"title":"zero","contents":"c","date":-0.0})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        const auto data = PersistedScan::encodeArray({scan(c.title, "c", c.date)});
        ASSERT_TRUE(data);
        // Each expected text is a single object, so it is wrapped in brackets to match the array
        // that encodeArray returns.
        EXPECT_EQ(*data, "[" + QByteArray(c.expected) + "]");
    }
    const auto two = PersistedScan::encodeArray({scan("a", "b", 1), scan("c", "d", 2.5)});
    ASSERT_TRUE(two);
    EXPECT_EQ(
        *two,
        QByteArray(R"([{"title":"a","contents":"b","date":1.0},{"title":"c","contents":"d","date":2.5}])"));
}

TEST(PersistedScan, DatesRoundTripExactly) {
    // Each date needs all of its digits to survive: 0.1 + 0.2 is not 0.3, 4.9e-324 is the smallest
    // subnormal, and the nextafter value is one step above 700000000.
    const double dates[] = {0.0,    -1.5,     692345678.123456789,    0.1 + 0.2,
                            1e-300, 4.9e-324, 1.7976931348623157e308, std::nextafter(700000000.0, 1e9)};
    QList<PersistedScan> scans;
    for (double date : dates)
        scans.append(scan("t", "c\n", date));
    const auto decoded = PersistedScans::decode(*PersistedScans{scans}.encoded());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->scans.size(), scans.size());
    for (qsizetype i = 0; i < scans.size(); ++i)
        EXPECT_EQ(decoded->scans[i].date.timeIntervalSinceReferenceDate, dates[i]);
    EXPECT_EQ(decoded->scans, scans);
}

TEST(PersistedScan, TextsRoundTripWhateverTheyHold) {
    // The contents hold an embedded NUL and a CR LF, and the second scan has null texts; all of
    // them must come back equal.
    const QList<PersistedScan> scans{
        {QStringLiteral("\"quoted\" \\ / \t"), QStringLiteral("Grüße 日本語 \U0001F600\n\r\n\u0000x"),
         Date(1)},
        {QString(), QString(), Date(2)},
    };
    const auto decoded = PersistedScan::decodeArray(*PersistedScan::encodeArray(scans));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, scans);
    // Scan equality is canonical, as the café case below shows. The contents are therefore also
    // compared as plain strings, to catch any normalisation on decode.
    EXPECT_EQ((*decoded)[0].contents, scans[0].contents) << "exactly, not only canonically";
}

TEST(PersistedScan, ANonFiniteDateRefusesToEncode) {
    for (double date : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
        // One bad date among good ones leaves no output at all, for the bare array and for the
        // wrapped form.
        EXPECT_FALSE(PersistedScan::encodeArray({scan("ok", "ok", 1), scan("bad", "bad", date)}));
        EXPECT_FALSE(PersistedScans{{scan("bad", "bad", date)}}.encoded());
    }
}

TEST(PersistedScan, DecodingTakesAnyKeyOrderAndExtraKeysButFailsWhole) {
    const struct {
        const char *json;
        bool decodes;
    } arrays[] = {
        {R"([])", true},
        {R"([{"date":3,"contents":"c","title":"t"}])", true},
        {R"([{"title":"t","extra":[1,{"x":null}],"contents":"c","date":3.5,"more":true}])", true},
        {R"([{"title":"t","contents":"c","date":1,"x":{"title":5,"date":"no","y":[{"contents":0}]}}])", true},
        {R"([{"title":"t","contents":"c","date":1},{"title":"u","date":2}])", false}, // second lacks contents
        {R"([{"title":"t","contents":"c","date":[1]}])", false},
        {R"([{"title":"t","contents":"c","date":"3"}])", false}, // date as text
        {R"([{"title":1,"contents":"c","date":3}])", false},     // title as number
        {R"([{"title":null,"contents":"c","date":3}])", false},
        {R"([{"title":"t","contents":"c","date":3},5])", false},
        {R"({"scans":[]})", false},                           // the app store's form
        {R"([{"title":"t","contents":"c","date":3})", false}, // cut short
        {"", false},
        {"[{\"title\":\"\xff\",\"contents\":\"c\",\"date\":3}]", false}, // not UTF-8
    };
    for (const auto &c : arrays)
        EXPECT_EQ(PersistedScan::decodeArray(QByteArray(c.json)).has_value(), c.decodes) << c.json;

    const auto decoded = PersistedScan::decodeArray(R"([{"date":3,"contents":"c","title":"t","x":1}])");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->front(), scan("t", "c", 3));

    // PersistedScans::decode needs a top-level object whose own scans key holds an array. A
    // misspelt key, a bare array, or scans found only inside another key fails, while other
    // top-level keys are skipped.
    EXPECT_FALSE(PersistedScans::decode(R"({"scan":[]})"));
    EXPECT_FALSE(PersistedScans::decode(R"([])"));
    EXPECT_FALSE(
        PersistedScans::decode(R"({"scans":[{"title":"a","contents":"b","date":1},{"title":"x"}]})"));
    EXPECT_TRUE(PersistedScans::decode(R"({"other":1,"scans":[]})"));
    EXPECT_TRUE(PersistedScans::decode(R"({"x":[{"a":1}],"scans":[],"y":{"scans":5}})"));
    EXPECT_FALSE(PersistedScans::decode(R"({"scans":{"title":"t","contents":"c","date":1}})"));
    EXPECT_FALSE(PersistedScans::decode(R"({"scans":5})"));
    EXPECT_FALSE(PersistedScans::decode(R"({"nested":{"scans":[]}})"));
}

TEST(PersistedScan, EqualityAndHash) {
    const auto a = scan("Caf\u00e9", "x", 10.25);
    const auto b = PersistedScan{QStringLiteral("Cafe\u0301"), QStringLiteral("x"), Date(10.25)};
    // é as one code point and é as e plus a combining accent compare equal and hash alike, so
    // equal scans always share a hash.
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // A date one step later, or a different text, makes the scans unequal.
    EXPECT_NE(a, scan("Caf\u00e9", "x", std::nextafter(10.25, 11.0)));
    EXPECT_NE(a, scan("Caf\u00e9", "y", 10.25));
    EXPECT_NE(a, scan("Cafe", "x", 10.25));
}
