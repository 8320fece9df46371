#pragma once

#include "ApertiumMode.h"

#include <QString>

#include <chrono>
#include <memory>
#include <stop_token>
#include <variant>

class QProcess;

// One translation direction as a chain of long-lived engine processes, joined by pipes, in
// null-flush mode: a block of text goes in followed by a NUL, its translation comes out followed by
// a NUL. Started on the first block; a chain that died (or took too long and was ended) is started
// afresh for the next block. A stop requested through `stop` ends the processes and fails the block
// under way within a short wait. Not thread-safe: created, used and destroyed on one thread.
class ApertiumPipeline {
public:
    struct Translated {
        QString text;
    };
    struct Failed {
        QString description;
    };
    using Result = std::variant<Translated, Failed>;

    ApertiumPipeline(QList<PipelineStage> stages, std::chrono::milliseconds timeout,
                     std::stop_token stop = {});
    // Ends the processes and waits for them.
    ~ApertiumPipeline();
    ApertiumPipeline(const ApertiumPipeline &) = delete;
    ApertiumPipeline &operator=(const ApertiumPipeline &) = delete;

    // One block of plain text (escaped here); its line breaks are blanks to the engine.
    Result translateBlock(const QString &text);

    bool isRunning() const;
    // The process id of each stage while running, for tests that end one.
    QList<qint64> processIds() const;

private:
    bool start(QString &error);
    void stop();

    QList<PipelineStage> stages;
    std::chrono::milliseconds timeout;
    std::stop_token stopToken;
    std::vector<std::unique_ptr<QProcess>> processes;
    QByteArray pending;
};
