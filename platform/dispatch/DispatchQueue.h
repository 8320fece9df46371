#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

enum class QualityOfService { UserInteractive, UserInitiated, Default, Utility, Background };

// A queue of work items, run in the order they were posted (FIFO). Three kinds:
// - the main queue: the Qt event loop of the GUI thread. It lasts to the end of the process, so
//   that any worker may post to it at any time; what is posted once the application object has
//   begun to end is dropped;
// - the global queues, one per quality of service: shared thread pools, items may run concurrently;
// - serial queues: one worker thread of their own, one item at a time.
// Work may be posted from any thread.
class DispatchQueue {
public:
    // A work item: any callable taking nothing, copyable or move-only (it may own what it hands on).
    class Work {
    public:
        Work() = default;
        template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Work>>>
        Work(F &&f) : callable(std::make_unique<Holder<std::decay_t<F>>>(std::forward<F>(f))) {}
        void operator()() { callable->call(); }
        explicit operator bool() const { return bool(callable); }

    private:
        struct Callable {
            virtual ~Callable() = default;
            virtual void call() = 0;
        };
        template <typename F> struct Holder final : Callable {
            explicit Holder(F &&f) : f(std::move(f)) {}
            explicit Holder(const F &f) : f(f) {}
            void call() override { f(); }
            F f;
        };
        std::unique_ptr<Callable> callable;
    };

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
