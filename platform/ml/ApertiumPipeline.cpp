/*
 * Runs one chain of engine processes and trades blocks of text with it. `start` makes one QProcess
 * per stage, pipes each one's output into the next, discards stderr and starts them in order.
 * `stop` kills whatever is running and drops both the processes and any bytes read but not yet
 * returned. `translateBlock` starts the chain when needed, writes the block and a NUL to the first
 * process, and gathers the last process's output in `pending` until a NUL closes a block, failing
 * on a stop request, a dead stage or the deadline.
 */
#include "ApertiumPipeline.h"

#include "ApertiumFormat.h"

#include <QDeadlineTimer>
#include <QProcess>

ApertiumPipeline::ApertiumPipeline(QList<PipelineStage> stages, std::chrono::milliseconds timeout,
                                   std::stop_token stop)
    : stages(std::move(stages)), timeout(timeout), stopToken(std::move(stop)) {}

ApertiumPipeline::~ApertiumPipeline() {
    stop();
}

bool ApertiumPipeline::isRunning() const {
    // An empty list counts as not running, so the first block starts the chain.
    return !processes.empty() && std::all_of(processes.cbegin(), processes.cend(), [](const auto &process) {
        return process->state() == QProcess::Running;
    });
}

QList<qint64> ApertiumPipeline::processIds() const {
    QList<qint64> ids;
    for (const auto &process : processes)
        ids.append(process->processId());
    return ids;
}

bool ApertiumPipeline::start(QString &error) {
    // Ends any earlier chain first, so processes never mixes old and new stages.
    stop();
    for (qsizetype i = 0; i < stages.size(); ++i)
        processes.push_back(std::make_unique<QProcess>());
    // Piping and stderr are set for every process before any of them starts, since QProcess
    // applies them at start.
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess &process = *processes[i];
        if (i + 1 < processes.size())
            process.setStandardOutputProcess(processes[i + 1].get());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    for (size_t i = 0; i < processes.size(); ++i) {
        const PipelineStage &stage = stages.at(qsizetype(i));
        processes[i]->start(stage.program, stage.arguments, QIODevice::ReadWrite);
        // If one stage fails to start, every stage that did start is ended, so no half chain is
        // left running.
        if (!processes[i]->waitForStarted()) {
            error = QStringLiteral("The translation engine's program \"%1\" did not start: %2")
                        .arg(stage.program, processes[i]->errorString());
            stop();
            return false;
        }
    }
    return true;
}

void ApertiumPipeline::stop() {
    for (auto &process : processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
    processes.clear();
    // Bytes from an ended chain cannot belong to the next block, so they are dropped along with
    // it.
    pending.clear();
}

ApertiumPipeline::Result ApertiumPipeline::translateBlock(const QString &text) {
    QString error;
    if (!isRunning() && !start(error))
        return Failed{error};

    QProcess &first = *processes.front();
    QProcess &last = *processes.back();
    // The block goes in as UTF-8 followed by one NUL, which null-flush mode treats as the end of a
    // block.
    first.write(ApertiumFormat::block(text).toUtf8() + '\0');

    QDeadlineTimer deadline(timeout);
    for (;;) {
        // A block may leave extra NULs behind it; they belong to no block.
        qsizetype begin = 0;
        // With pending "\0abc\0", begin is 1 and end is 4, so "abc" is returned and all five bytes
        // are removed.
        while (begin < pending.size() && pending.at(begin) == '\0')
            ++begin;
        const qsizetype end = pending.indexOf('\0', begin);
        if (end >= 0) {
            const QByteArray block = pending.mid(begin, end - begin);
            // Anything after the closing NUL stays in pending for the next call.
            pending.remove(0, end + 1);
            return Translated{ApertiumFormat::text(QString::fromUtf8(block))};
        }
        // A complete block is returned before a stop, a dead stage or the deadline is checked, so
        // output that arrived just in time still counts.
        if (stopToken.stop_requested()) {
            stop();
            return Failed{QStringLiteral("The translation was stopped.")};
        }
        if (!isRunning()) {
            stop();
            return Failed{QStringLiteral("The translation engine stopped in the middle of a text.")};
        }
        if (deadline.hasExpired()) {
            stop();
            return Failed{QStringLiteral("The translation engine took longer than %1 s.")
                              .arg(timeout.count() / 1000.0)};
        }
        // Writing and reading take turns, so that a long block cannot fill the pipes both ways; the
        // waits are short, so that a stage dying upstream, or a stop, is noticed while the last one
        // still waits.
        const bool writing = first.bytesToWrite() > 0;
        if (writing)
            first.waitForBytesWritten(10);
        // Each turn waits at most 10 ms while input is still being written and 50 ms otherwise,
        // never past the deadline; a wait of zero still polls once.
        const qint64 wait = std::clamp<qint64>(deadline.remainingTime(), 0, writing ? 10 : 50);
        if (last.waitForReadyRead(int(wait)))
            pending += last.readAll();
    }
}
