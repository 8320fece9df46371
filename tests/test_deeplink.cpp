/*
 * Tests cover how a deep link URL encodes a date as seconds since 1970, how such a URL is read
 * back and matched against a date, and how incoming links reach the screen that opens them.
 * handleDeepLink accepts only our scheme and host and stores the URL in AppFileOpener.
 * AppFileOpener hands the link to a registered delegate at once, or later on notifyDelegate, and
 * keeps only the latest link. The fixture clears the stored delegate and URL before each test that
 * uses it, because both are static state.
 */
#include "AppFileOpener.h"
#include "DeepLink.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Records every URL it is asked to open; it is a QObject, and the holder reports no delegate once
// it has been destroyed.
class RecordingDelegate : public QObject, public AppFileOpenerDelegate {
public:
    void openURL(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};

class DeepLinkTest : public ::testing::Test {
protected:
    // Without this reset, the static holder state would carry over from one test into the next.
    void SetUp() override {
        AppFileOpener::setDelegate(nullptr);
        AppFileOpener::setUrl(std::nullopt);
    }
};

// Turns a test string into a URL and leaves QUrl to parse escapes such as %20.
QUrl link(const char *text) {
    return QUrl(QString::fromLatin1(text));
}

} // namespace

TEST(DeepLinkForm, NumberTextIsShortestPositionalWithAFraction) {
    // Adding 978307200 to the seconds since 2001 gives the seconds since 1970 in the URL, written
    // with the fewest digits that read back exactly and at least one fraction digit: 692345678.1
    // becomes 1670652878.1, and 0 becomes 978307200.0.
    const struct {
        double secondsSince2001;
        const char *url;
    } cases[] = {
        {692345678.0, "lumquist://deeplink/1670652878.0"},
        {692345678.5, "lumquist://deeplink/1670652878.5"},
        {692345678.125, "lumquist://deeplink/1670652878.125"},
        {692345678.1, "lumquist://deeplink/1670652878.1"},
        {0.0, "lumquist://deeplink/978307200.0"},
        {-978307200.0, "lumquist://deeplink/0.0"},
        {-978307201.25, "lumquist://deeplink/-1.25"},
    };
    for (const auto &c : cases) {
        const QUrl url = DeepLink::url(Date(c.secondsSince2001));
        EXPECT_EQ(url.toString().toStdString(), c.url);
        // Each written URL must also match the date it came from.
        EXPECT_TRUE(DeepLink::matches(url, Date(c.secondsSince2001))) << c.url;
    }
}

TEST(DeepLinkForm, EveryWrittenNumberReadsBackToTheSameDouble) {
    // Steps through one second by a little over 0.0137, nudged with nextafter so the fractions
    // land on awkward doubles, and each value read back must equal the date's 1970 value exactly.
    for (double date = 692345678.123456; date < 692345679.0; date = std::nextafter(date + 0.0137, 1e10)) {
        const auto read = DeepLink::secondsSince1970(DeepLink::url(Date(date)));
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, Date(date).timeIntervalSince1970());
    }
}

TEST(DeepLinkForm, ReadingTheNumberBack) {
    const Date date(692345678.0); // 1670652878 since 1970
    const struct {
        const char *url;
        std::optional<double> number;
        bool matches;
    } cases[] = {
        {"lumquist://deeplink/1670652878.0", 1670652878.0, true},
        {"lumquist://deeplink/1670652878", 1670652878.0, true},
        {"lumquist://deeplink/1670652878.001", 1670652878.001, false}, // 1 ms off
        {"lumquist://deeplink/1670652878.0abc", std::nullopt, false},
        {"lumquist://deeplink/1670652878.0%20", std::nullopt, false},
        {"lumquist://deeplink/%201670652878.0", std::nullopt, false}, // leading white space
        {"lumquist://deeplink/", std::nullopt, false},
        {"lumquist://deeplink", std::nullopt, false},
        {"lumquist://deeplink/abc", std::nullopt, false},
        {"lumquist://deeplink/x/1670652878.0", 1670652878.0, true}, // the last component counts
        {"lumquist://deeplink/1670652878.0/", 1670652878.0, true},  // a trailing slash does not count
        {"lumquist://deeplink/1670652878.0//", 1670652878.0, true},
        {"lumquist://deeplink//", std::nullopt, false},
    };
    // The last non-empty path component must be wholly a number; trailing text, spaces on either
    // side or a missing number give no value, and matching needs the exact value, so 1 ms off
    // fails.
    for (const auto &c : cases) {
        EXPECT_EQ(DeepLink::secondsSince1970(link(c.url)), c.number) << c.url;
        EXPECT_EQ(DeepLink::matches(link(c.url), date), c.matches) << c.url;
    }
}

TEST_F(DeepLinkTest, IntakeTakesOnlyOurSchemeAndHost) {
    // The first accepted link becomes the stored URL, which every rejected case below must leave
    // untouched.
    EXPECT_TRUE(DeepLink::handleDeepLink(link("lumquist://deeplink/1670652878.0")));
    const struct {
        const char *url;
        bool taken;
    } cases[] = {
        {"lumquist://other/1670652878.0", false},
        {"https://deeplink/1670652878.0", false},
        {"lumquist:deeplink", false},
        {"deeplink/1", false},
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DeepLink::handleDeepLink(link(c.url)), c.taken) << c.url;
        EXPECT_EQ(AppFileOpener::url(), link("lumquist://deeplink/1670652878.0"))
            << "the holder keeps its URL";
    }
    // Taken in even when the path names no scan: the capture screen finds that out.
    EXPECT_TRUE(DeepLink::handleDeepLink(link("lumquist://deeplink")));
    // A path that names no number is still accepted and replaces the stored URL.
    EXPECT_TRUE(DeepLink::handleDeepLink(link("lumquist://deeplink/abc")));
    EXPECT_EQ(AppFileOpener::url(), link("lumquist://deeplink/abc"));
}

TEST_F(DeepLinkTest, TheHolderHandsPendingLinksToALivingDelegate) {
    // Two links before any screen registers: only the second waits.
    DeepLink::handleDeepLink(link("lumquist://deeplink/1.0"));
    DeepLink::handleDeepLink(link("lumquist://deeplink/2.0"));

    auto delegate = std::make_unique<RecordingDelegate>();
    AppFileOpener::setDelegate(delegate.get());
    EXPECT_TRUE(delegate->opened.isEmpty()) << "registering alone opens nothing";
    // Registering is not enough; the handover needs an explicit notifyDelegate.
    AppFileOpener::notifyDelegate();
    EXPECT_EQ(delegate->opened, QList<QUrl>{link("lumquist://deeplink/2.0")});

    // With a registered delegate, a link is handed over at once.
    DeepLink::handleDeepLink(link("lumquist://deeplink/3.0"));
    // The stored 2.0 is not sent again; only 3.0 is added.
    EXPECT_EQ(delegate->opened.size(), 2);

    // Clearing calls nothing.
    AppFileOpener::setUrl(std::nullopt);
    EXPECT_EQ(delegate->opened.size(), 2);

    // A delegate that is gone is never called; the link waits for the next one.
    delegate.reset();
    // Destroying the delegate clears the holder's reference without any call to setDelegate.
    EXPECT_EQ(AppFileOpener::delegate(), nullptr);
    DeepLink::handleDeepLink(link("lumquist://deeplink/4.0"));
    EXPECT_EQ(AppFileOpener::url(), link("lumquist://deeplink/4.0"));
    RecordingDelegate next;
    AppFileOpener::setDelegate(&next);
    AppFileOpener::notifyDelegate();
    // Only the link that waited, 4.0, reaches the new delegate.
    EXPECT_EQ(next.opened, QList<QUrl>{link("lumquist://deeplink/4.0")});
}
