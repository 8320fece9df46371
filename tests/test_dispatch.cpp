#include "DispatchQueue.h"
#include "MainQueue.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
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
    for (auto qos : {QualityOfService::UserInteractive, QualityOfService::UserInitiated, QualityOfService::Default,
                     QualityOfService::Utility, QualityOfService::Background}) {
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
