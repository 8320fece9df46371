/*
 * Checks that Installations keeps its installation ID and auth token in a Preferences store, so a
 * new instance on the same store gives the same values. The helper authToken turns the callback
 * call into a blocking one: the callback fills a shared promise with the token and the thread it
 * ran on, and MainQueue::await waits for it. Each test first removes the key it checks, so an
 * earlier run's value cannot decide the result.
 */
#include "DispatchQueue.h"
#include "Installations.h"
#include "MainQueue.h"
#include "Preferences.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Answer {
    QString token;
    bool onMainThread = true;
};

Answer authToken(Installations &installations, bool forceRefresh) {
    // The promise is held by shared_ptr so the callback's copy keeps it alive wherever and
    // whenever the callback runs.
    auto promise = std::make_shared<std::promise<Answer>>();
    installations.authTokenForcingRefresh(
        forceRefresh,
        [promise](std::optional<InstallationsAuthTokenResult> result, std::optional<ServiceError> error) {
            EXPECT_FALSE(error.has_value());
            // An absent result gives an empty token, which the length checks then reject.
            promise->set_value({result ? result->authToken : QString(), DispatchQueue::isMainThread()});
        });
    return MainQueue::await(promise->get_future());
}

} // namespace

TEST(Installations, TheInstallationIdIsMadeOnceAndKept) {
    Preferences &store = Preferences::standard();
    store.removeObjectForKey(Installations::installationIDKey);
    QString id;
    {
        Installations installations(store);
        id = installations.installationID();
        EXPECT_EQ(id.size(), 22);
        EXPECT_EQ(installations.installationID(), id);
    }
    // A second instance must read the ID back from the store rather than make a new one.
    Installations again(store);
    EXPECT_EQ(again.installationID(), id);
    EXPECT_EQ(store.stringForKey(Installations::installationIDKey), id);
}

TEST(Installations, AForcedRefreshMakesAFreshTokenAndKeepsIt) {
    Preferences &store = Preferences::standard();
    store.removeObjectForKey(Installations::authTokenKey);
    Installations installations(store);

    const Answer first = authToken(installations, false);
    EXPECT_FALSE(first.onMainThread);
    EXPECT_GE(first.token.size(), 40);
    // An unforced request hands back the kept token.
    EXPECT_EQ(authToken(installations, false).token, first.token);

    const Answer refreshed = authToken(installations, true);
    EXPECT_FALSE(refreshed.token.isEmpty());
    EXPECT_NE(refreshed.token, first.token);
    // Each forced refresh gives a token different from the last one.
    EXPECT_NE(authToken(installations, true).token, refreshed.token);

    const QString kept = store.stringForKey(Installations::authTokenKey).value_or(QString());
    Installations again(store);
    // A fresh instance on the same store must answer with the stored token.
    EXPECT_EQ(authToken(again, false).token, kept);
    EXPECT_FALSE(store.stringForKey(Installations::installationIDKey).value_or(QString()).isEmpty());
}
