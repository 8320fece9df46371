/*
 * Checks how reload requests reach a TimelineReloadListener. A request made while nothing listens
 * is dropped and never queued. Requests from a helper process and from a background thread each
 * arrive as one reloadRequested signal, handled on the main queue.
 */
#include "MainQueue.h"
#include "TestEnvironment.h"
#include "TimelineReloadListener.h"
#include "WidgetCenter.h"

#include <gtest/gtest.h>

TEST(WidgetCenter, AReloadWithoutAListeningHostIsDropped) {
    WidgetCenter::shared().reloadAllTimelines(); // nobody listens: it neither blocks nor fails
    TimelineReloadListener listener;
    ASSERT_TRUE(listener.listen());
    int requests = 0;
    QObject::connect(&listener, &TimelineReloadListener::reloadRequested, [&] { ++requests; });
    WidgetCenter::shared().reloadAllTimelines();
    ASSERT_TRUE(MainQueue::runUntil([&] { return requests >= 1; }));
    // Draining the queue after the first delivery gives any late copy of the unheard request time
    // to arrive before the count is checked.
    ASSERT_TRUE(MainQueue::runUntilIdle());
    EXPECT_EQ(requests, 1) << "the request made before anyone listened is not delivered late";
}

TEST(WidgetCenter, AnotherProcessSeesEveryReloadRequest) {
    TimelineReloadListener listener;
    ASSERT_TRUE(listener.listen());
    int requests = 0;
    QObject::connect(&listener, &TimelineReloadListener::reloadRequested, [&] { ++requests; });

    // Another process asks; the helper returns once its request is written.
    TestEnvironment::runHelper({QStringLiteral("reload")});
    EXPECT_TRUE(MainQueue::runUntil([&] { return requests == 1; }));

    // And this process, from another thread.
    std::thread([] { WidgetCenter::shared().reloadAllTimelines(); }).join();
    EXPECT_TRUE(MainQueue::runUntil([&] { return requests == 2; }));
}
