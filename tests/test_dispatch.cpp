#include "DispatchQueue.h"
#include "MainQueue.h"
#include "TestEnvironment.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

TEST(DispatchQueue, MainQueueRunsOnTheGuiThreadInOrderFromAnyThread) {
    std::vector<int> order;
    std::atomic<int> offMain{0};
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            DispatchQueue::main().async([&, i] {
                if (!DispatchQueue::isMainThread())
                    ++offMain;
                order.push_back(i);
            });
    });
    poster.join();
    EXPECT_TRUE(order.empty()) << "posting never runs work inline";
    ASSERT_TRUE(MainQueue::runUntilIdle());
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(offMain.load(), 0);
}

TEST(DispatchQueue, SerialQueueRunsOneItemAtATimeInOrderOnItsOwnThread) {
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::thread::id worker;
    {
        DispatchQueue queue(QStringLiteral("com.brindlework.lumquist.test"));
        EXPECT_EQ(queue.label(), QStringLiteral("com.brindlework.lumquist.test"));
        for (int i = 0; i < 200; ++i)
            queue.async([&, i] {
                if (++running > 1)
                    overlapped = true;
                worker = std::this_thread::get_id();
                order.push_back(i);
                --running;
            });
    } // destruction runs what is queued, then joins
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_FALSE(overlapped.load());
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(DispatchQueue, GlobalQueuesRunWorkOffTheMainThreadAndCanPostBack) {
    for (auto qos : {QualityOfService::UserInteractive, QualityOfService::UserInitiated,
                     QualityOfService::Default, QualityOfService::Utility, QualityOfService::Background}) {
        std::atomic<bool> ranOffMain{false};
        bool backOnMain = false;
        DispatchQueue::global(qos).async([&] {
            ranOffMain = !DispatchQueue::isMainThread();
            DispatchQueue::main().async([&] { backOnMain = DispatchQueue::isMainThread(); });
        });
        ASSERT_TRUE(MainQueue::runUntil([&] { return backOnMain; }));
        EXPECT_TRUE(ranOffMain.load());
    }
}

namespace {
// Signals when the thread that touched it ends: thread-local objects go after the thread's function returns.
struct ThreadEnd {
    std::promise<void> *ended = nullptr;
    ~ThreadEnd() {
        if (ended)
            ended->set_value();
    }
};
thread_local ThreadEnd threadEnd;
} // namespace

TEST(DispatchQueue, AQueueReleasedByItsOwnItemLetsItsWorkerEndSafely) {
    std::promise<void> ended;
    std::future<void> workerEnded = ended.get_future();
    std::promise<void> posted;
    std::shared_future<void> postReturned = posted.get_future().share();
    auto queue = std::make_shared<DispatchQueue>(QStringLiteral("com.brindlework.lumquist.test.self"));
    std::weak_ptr<DispatchQueue> watch = queue;
    DispatchQueue *raw = queue.get();
    // The item holds the last owner and lets go of it while it runs, once the post has returned:
    // from then on nothing but the worker could touch the queue, and it must not.
    raw->async([&ended, postReturned, owner = std::move(queue)]() mutable {
        threadEnd.ended = &ended;
        postReturned.wait();
        owner.reset();
    });
    posted.set_value();
    ASSERT_EQ(workerEnded.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(watch.expired());
}

TEST(DispatchQueue, WorkItemsMayBeMoveOnly) {
    // An item may own what it hands on: every kind of queue takes one that cannot be copied.
    std::atomic<int> sum{0};
    DispatchQueue serial(QStringLiteral("com.brindlework.lumquist.test.moveonly"));
    for (DispatchQueue *queue : {&DispatchQueue::main(), &DispatchQueue::global(), &serial})
        queue->async([&sum, value = std::make_unique<int>(7)] { sum += *value; });
    EXPECT_TRUE(MainQueue::runUntil([&] { return sum.load() == 21; }));
}

TEST(DispatchQueue, AProcessEndsCleanlyWhileABackgroundQueueStillPostsToTheMainQueue) {
    // The background queue is made first, so the order of first use gives the main queue no longer
    // life than it; the end of the process races the worker: a few runs.
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(TestEnvironment::runHelper({QStringLiteral("quit-while-posting")}), "ended\n") << run;
}
