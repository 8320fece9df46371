#include "DispatchQueue.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QtDebug>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class DispatchQueue::Impl {
public:
    explicit Impl(QString label) : label(std::move(label)) {}
    virtual ~Impl() = default;
    virtual void async(Work work) = 0;
    const QString label;
};

namespace {

std::atomic<int> mainPending{0};

// Posts to the application object while it lives. Work posted once it has begun to end is dropped
// without a word: workers of other queues may still be finishing while the process ends.
class MainQueue final : public DispatchQueue::Impl {
public:
    MainQueue() : Impl(QStringLiteral("main")) {}
    void async(DispatchQueue::Work work) override {
        // Held while posting, so that the application object cannot end in the middle of a post.
        std::lock_guard lock(mutex);
        if (!app && !ended) {
            app = QCoreApplication::instance();
            if (app)
                qAddPostRoutine(&MainQueue::applicationEnds);
        }
        if (!app) {
            if (!ended)
                qWarning("DispatchQueue: no application object; main-queue work dropped");
            return;
        }
        ++mainPending;
        // Queued invocations on one receiver are delivered in posting order.
        QMetaObject::invokeMethod(
            app,
            [work = std::move(work)]() mutable {
                work();
                --mainPending;
            },
            Qt::QueuedConnection);
    }

private:
    // Called by the application object as it begins to end, on its thread.
    static void applicationEnds() {
        std::lock_guard lock(mutex);
        app = nullptr;
        ended = true;
    }

    static inline std::mutex mutex;
    static inline QCoreApplication *app = nullptr;
    static inline bool ended = false; // the process has no application object any more
};

QThread::Priority priorityFor(QualityOfService qos) {
    switch (qos) {
    case QualityOfService::UserInteractive:
        return QThread::HighestPriority;
    case QualityOfService::UserInitiated:
        return QThread::HighPriority;
    case QualityOfService::Default:
        return QThread::NormalPriority;
    case QualityOfService::Utility:
        return QThread::LowPriority;
    case QualityOfService::Background:
        return QThread::LowestPriority;
    }
    return QThread::NormalPriority;
}

class GlobalQueue final : public DispatchQueue::Impl {
public:
    explicit GlobalQueue(QualityOfService qos) : Impl(QStringLiteral("global")) {
        pool.setThreadPriority(priorityFor(qos));
        pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    }
    ~GlobalQueue() override { pool.waitForDone(); }
    void async(DispatchQueue::Work work) override { pool.start(new Item(std::move(work))); }

private:
    class Item final : public QRunnable { // deleted by the pool once run
    public:
        explicit Item(DispatchQueue::Work work) : work(std::move(work)) {}
        void run() override { work(); }

    private:
        DispatchQueue::Work work;
    };
    QThreadPool pool;
};

class SerialQueue final : public DispatchQueue::Impl {
public:
    explicit SerialQueue(QString label)
        : Impl(std::move(label)), state(std::make_shared<State>()), worker([state = state] { run(*state); }) {
    }
    ~SerialQueue() override {
        {
            std::lock_guard lock(state->mutex);
            state->stopping = true;
        }
        state->wake.notify_one();
        // Released by its own last item: the worker holds the state and ends on its own.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
    void async(DispatchQueue::Work work) override {
        // Woken under the lock: the item may release this queue as soon as the worker has it,
        // and nothing here may touch the queue after that.
        std::lock_guard lock(state->mutex);
        state->items.push_back(std::move(work));
        state->wake.notify_one();
    }

private:
    // Shared by the queue and its worker, so that it outlives whichever ends last.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<DispatchQueue::Work> items;
        bool stopping = false;
    };

    static void run(State &state) {
        for (;;) {
            DispatchQueue::Work work;
            {
                std::unique_lock lock(state.mutex);
                state.wake.wait(lock, [&] { return state.stopping || !state.items.empty(); });
                if (state.items.empty())
                    return; // stopping, and everything queued has run
                work = std::move(state.items.front());
                state.items.pop_front();
            }
            work();
        }
    }

    std::shared_ptr<State> state;
    std::thread worker; // last: starts after the state it uses exists
};

} // namespace

DispatchQueue::DispatchQueue(const QString &label) : d(std::make_unique<SerialQueue>(label)) {}
DispatchQueue::DispatchQueue(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
DispatchQueue::~DispatchQueue() = default;

DispatchQueue &DispatchQueue::main() {
    // Never destroyed: a worker of any queue may post to it up to the end of the process, whichever
    // queue was used first. It holds nothing that needs releasing.
    union Forever {
        Forever() : queue(std::make_unique<MainQueue>()) {}
        Forever(const Forever &) = delete;
        Forever &operator=(const Forever &) = delete;
        ~Forever() {} // NOLINT(modernize-use-equals-default): empty on purpose, the queue stays
        DispatchQueue queue;
    };
    static Forever kept;
    return kept.queue;
}

DispatchQueue &DispatchQueue::global(QualityOfService qos) {
    static DispatchQueue queues[] = {
        DispatchQueue(std::make_unique<GlobalQueue>(QualityOfService::UserInteractive)),
        DispatchQueue(std::make_unique<GlobalQueue>(QualityOfService::UserInitiated)),
        DispatchQueue(std::make_unique<GlobalQueue>(QualityOfService::Default)),
        DispatchQueue(std::make_unique<GlobalQueue>(QualityOfService::Utility)),
        DispatchQueue(std::make_unique<GlobalQueue>(QualityOfService::Background)),
    };
    return queues[static_cast<int>(qos)];
}

void DispatchQueue::async(Work work) {
    d->async(std::move(work));
}

QString DispatchQueue::label() const {
    return d->label;
}

int DispatchQueue::pendingOnMain() {
    return mainPending.load();
}

bool DispatchQueue::isMainThread() {
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
