#include "ApertiumEngine.h"

#include "ApertiumBlocks.h"
#include "ApertiumMode.h"
#include "ApertiumPipeline.h"
#include "DispatchQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>
#include <stop_token>
#include <unordered_map>

namespace {

// The longest block, in characters: a paragraph longer than this goes in pieces, each of which
// translates in well under a second, so that the time limit per block stays meaningful.
constexpr qsizetype longestBlock = 1000;

QString shutDownError() {
    return QStringLiteral("The translation engine has shut down.");
}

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

    void step(QList<ApertiumBlocks::Piece> pieces, QStringList chain, Completion completion) {
        if (chain.isEmpty()) {
            completion(ApertiumBlocks::join(pieces), std::nullopt);
            return;
        }
        std::unique_lock lock(mutex);
        if (stop.stop_requested()) {
            lock.unlock();
            completion(std::nullopt, shutDownError());
            return;
        }
        const QString modeFile = chain.takeFirst();
        std::unique_ptr<Slot> &slot = byModeFile[modeFile];
        if (!slot)
            slot = std::make_unique<Slot>(modeFile);
        Slot *target = slot.get();
        // Posted under the lock: a shut-down either finds the work queued (and runs it, failing)
        // or has already made the step fail above; the queue is never gone under the post.
        target->queue->async([self = shared_from_this(), target, pieces = std::move(pieces),
                              chain = std::move(chain), completion = std::move(completion)]() mutable {
            if (std::optional<QString> error = self->translateOn(*target, pieces)) {
                completion(std::nullopt, error);
                return;
            }
            self->step(std::move(pieces), std::move(chain), std::move(completion));
        });
    }

    // On the slot's queue: translates each block in place.
    std::optional<QString> translateOn(Slot &slot, QList<ApertiumBlocks::Piece> &pieces) {
        if (!slot.pipeline) {
            const QString modelFolder = QFileInfo(slot.modeFile).dir().absolutePath() + QStringLiteral("/..");
            auto stages = ApertiumMode::load(slot.modeFile, modelFolder);
            if (const QString *problem = std::get_if<QString>(&stages))
                return *problem;
            slot.pipeline = std::make_unique<ApertiumPipeline>(std::get<QList<PipelineStage>>(stages),
                                                               timeout, stop.get_token());
        }
        for (ApertiumBlocks::Piece &piece : pieces) {
            if (stop.stop_requested())
                return shutDownError();
            if (piece.block.isEmpty())
                continue;
            const ApertiumPipeline::Result result = slot.pipeline->translateBlock(piece.block);
            {
                std::lock_guard lock(slot.mutex);
                slot.processIds = slot.pipeline->processIds();
            }
            if (const auto *failed = std::get_if<ApertiumPipeline::Failed>(&result))
                return failed->description;
            piece.block = std::get<ApertiumPipeline::Translated>(result).text.trimmed();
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
            // Every pipeline's worker sees this within a short wait, and ends its processes itself.
            stop.request_stop();
            ending.swap(byModeFile);
        }
        for (auto &[modeFile, slot] : ending) {
            Slot *raw = slot.get();
            raw->queue->async([raw] { raw->pipeline.reset(); }); // processes end on their own thread
            raw->queue.reset();                                  // runs what is queued, then joins
        }
    }

    const std::chrono::milliseconds timeout;
    std::stop_source stop;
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
    d->step(ApertiumBlocks::split(text, longestBlock), chain, std::move(completion));
}

QList<qint64> ApertiumEngine::processIds(const QString &modeFile) const {
    return d->processIds(modeFile);
}

void ApertiumEngine::shutDown() {
    d->shutDown();
}
