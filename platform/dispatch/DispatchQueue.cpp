#include "DispatchQueue.h"

#include <QCoreApplication>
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

class MainQueue final : public DispatchQueue::Impl {
public:
    MainQueue() : Impl(QStringLiteral("main")) {}
    void async(DispatchQueue::Work work) override {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) {
            qWarning("DispatchQueue: no application object; main-queue work dropped");
            return;
        }
        ++mainPending;
        // Queued invocations on one receiver are delivered in posting order.
        QMetaObject::invokeMethod(
            app,
            [work = std::move(work)] {
                work();
                --mainPending;
            },
            Qt::QueuedConnection);
    }
};

QThread::Priority priorityFor(QualityOfService qos) {
    switch (qos) {
    case QualityOfService::UserInteractive: return QThread::HighestPriority;
    case QualityOfService::UserInitiated: return QThread::HighPriority;
    case QualityOfService::Default: return QThread::NormalPriority;
    case QualityOfService::Utility: return QThread::LowPriority;
    case QualityOfService::Background: return QThread::LowestPriority;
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
    void async(DispatchQueue::Work work) override { pool.start(std::move(work)); }

private:
    QThreadPool pool;
};

class SerialQueue final : public DispatchQueue::Impl {
public:
    explicit SerialQueue(QString label) : Impl(std::move(label)), worker([this] { run(); }) {}
    ~SerialQueue() override {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach(); // the queue's last item destroyed it; the thread ends on its own
        else
            worker.join();
    }
    void async(DispatchQueue::Work work) override {
        {
            std::lock_guard lock(mutex);
            items.push_back(std::move(work));
        }
        wake.notify_one();
    }

private:
    void run() {
        for (;;) {
            DispatchQueue::Work work;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !items.empty(); });
                if (items.empty())
                    return; // stopping, and everything queued has run
                work = std::move(items.front());
                items.pop_front();
            }
            work();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<DispatchQueue::Work> items;
    bool stopping = false;
    std::thread worker; // last: starts after the fields it uses exist
};

} // namespace

DispatchQueue::DispatchQueue(const QString &label) : d(std::make_unique<SerialQueue>(label)) {}
DispatchQueue::DispatchQueue(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
DispatchQueue::~DispatchQueue() = default;

DispatchQueue &DispatchQueue::main() {
    static DispatchQueue queue(std::make_unique<MainQueue>());
    return queue;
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

void DispatchQueue::async(Work work) { d->async(std::move(work)); }

QString DispatchQueue::label() const { return d->label; }

int DispatchQueue::pendingOnMain() { return mainPending.load(); }

bool DispatchQueue::isMainThread() {
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
