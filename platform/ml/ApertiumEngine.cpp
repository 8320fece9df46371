#include "ApertiumEngine.h"

#include "ApertiumMode.h"
#include "ApertiumPipeline.h"
#include "DispatchQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <signal.h>

#include <atomic>
#include <mutex>

namespace {

// One mode's pipeline and the worker that alone touches it.
struct Slot {
    explicit Slot(const QString &modeFile)
        : modeFile(modeFile), queue(std::make_unique<DispatchQueue>(modeFile)) {}

    const QString modeFile;
    std::unique_ptr<ApertiumPipeline> pipeline; // on the queue only
    mutable std::mutex mutex;
    QList<qint64> processIds; // under the mutex
    // Declared last, so that it ends (running what it holds) while the rest lives.
    std::unique_ptr<DispatchQueue> queue;
};

} // namespace

class ApertiumEngine::Impl : public std::enable_shared_from_this<Impl> {
public:
    explicit Impl(std::chrono::milliseconds timeout) : timeout(timeout) {}

    Slot *slot(const QString &modeFile) {
        std::lock_guard lock(mutex);
        if (stopping)
            return nullptr;
        std::unique_ptr<Slot> &slot = byModeFile[modeFile];
        if (!slot)
            slot = std::make_unique<Slot>(modeFile);
        return slot.get();
    }

    void step(QStringList paragraphs, QStringList chain, Completion completion) {
        if (chain.isEmpty()) {
            completion(paragraphs.join(u'\n'), std::nullopt);
            return;
        }
        Slot *target = slot(chain.takeFirst());
        if (!target) {
            completion(std::nullopt, QStringLiteral("The translation engine has shut down."));
            return;
        }
        target->queue->async([self = shared_from_this(), target, paragraphs = std::move(paragraphs),
                              chain = std::move(chain), completion = std::move(completion)]() mutable {
            if (std::optional<QString> error = self->translateOn(*target, paragraphs)) {
                completion(std::nullopt, error);
                return;
            }
            self->step(std::move(paragraphs), std::move(chain), std::move(completion));
        });
    }

    // On the slot's queue: translates each paragraph in place.
    std::optional<QString> translateOn(Slot &slot, QStringList &paragraphs) {
        if (!slot.pipeline) {
            const QString modelFolder = QFileInfo(slot.modeFile).dir().absolutePath() + QStringLiteral("/..");
            auto stages = ApertiumMode::load(slot.modeFile, modelFolder);
            if (const QString *problem = std::get_if<QString>(&stages))
                return *problem;
            slot.pipeline =
                std::make_unique<ApertiumPipeline>(std::get<QList<PipelineStage>>(stages), timeout);
        }
        for (QString &paragraph : paragraphs) {
            if (stopping)
                return QStringLiteral("The translation engine has shut down.");
            const QString content = paragraph.trimmed();
            if (content.isEmpty())
                continue;
            // The blanks around a paragraph are kept; the engine sees only its words.
            const qsizetype lead = paragraph.indexOf(content);
            const QString before = paragraph.left(lead);
            const QString after = paragraph.mid(lead + content.size());
            const ApertiumPipeline::Result result = slot.pipeline->translateBlock(content);
            {
                std::lock_guard lock(slot.mutex);
                slot.processIds = slot.pipeline->processIds();
            }
            if (const auto *failed = std::get_if<ApertiumPipeline::Failed>(&result))
                return failed->description;
            paragraph = before + std::get<ApertiumPipeline::Translated>(result).text.trimmed() + after;
        }
        return std::nullopt;
    }

    QList<qint64> processIds(const QString &modeFile) const {
        std::lock_guard lock(mutex);
        const auto it = byModeFile.find(modeFile);
        if (it == byModeFile.end())
            return {};
        std::lock_guard slotLock(it->second->mutex);
        return it->second->processIds;
    }

    void shutDown() {
        std::unordered_map<QString, std::unique_ptr<Slot>> ending;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            ending.swap(byModeFile);
        }
        for (auto &[modeFile, slot] : ending) {
            // A paragraph under way fails at once instead of running into its time limit.
            {
                std::lock_guard lock(slot->mutex);
                for (qint64 pid : slot->processIds) {
                    if (pid > 0)
                        ::kill(pid_t(pid), SIGKILL);
                }
            }
            Slot *raw = slot.get();
            raw->queue->async([raw] { raw->pipeline.reset(); }); // processes end on their own thread
            raw->queue.reset();                                  // runs what is queued, then joins
        }
    }

    const std::chrono::milliseconds timeout;
    std::atomic<bool> stopping = false;
    mutable std::mutex mutex;
    std::unordered_map<QString, std::unique_ptr<Slot>> byModeFile;
};

ApertiumEngine &ApertiumEngine::shared() {
    static ApertiumEngine engine;
    return engine;
}

ApertiumEngine::ApertiumEngine(std::chrono::milliseconds timeout) : d(std::make_shared<Impl>(timeout)) {}

ApertiumEngine::~ApertiumEngine() {
    d->shutDown();
}

void ApertiumEngine::translate(const QString &text, const QStringList &chain, Completion completion) {
    d->step(text.split(u'\n'), chain, std::move(completion));
}

QList<qint64> ApertiumEngine::processIds(const QString &modeFile) const {
    return d->processIds(modeFile);
}

void ApertiumEngine::shutDown() {
    d->shutDown();
}
