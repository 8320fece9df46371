#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

enum class QualityOfService { UserInteractive, UserInitiated, Default, Utility, Background };

// A queue of work items, run in the order they were posted (FIFO). Three kinds:
// - the main queue: the Qt event loop of the GUI thread;
// - the global queues, one per quality of service: shared thread pools, items may run concurrently;
// - serial queues: one worker thread of their own, one item at a time.
// Work may be posted from any thread.
class DispatchQueue {
public:
    using Work = std::function<void()>;

    // A serial queue with its own worker thread. Destroying it runs what is queued, then joins.
    explicit DispatchQueue(const QString &label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue &) = delete;
    DispatchQueue &operator=(const DispatchQueue &) = delete;

    static DispatchQueue &main();
    static DispatchQueue &global(QualityOfService qos = QualityOfService::Default);

    void async(Work work);
    QString label() const;

    // Main queue only: the number of posted items that have not run yet.
    static int pendingOnMain();
    // True when called on the thread that runs the main queue.
    static bool isMainThread();

    class Impl;

private:
    explicit DispatchQueue(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
