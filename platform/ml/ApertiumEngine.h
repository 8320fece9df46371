#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Runs translations through the engine's pipelines: one long-lived pipeline per mode file, each
// on a worker thread of its own, kept for the life of the app and ended when the application
// object goes. A text goes through each mode of a chain in turn, block by block (see
// ApertiumBlocks): a paragraph whole, a long one in pieces cut at sentence ends.
class ApertiumEngine {
public:
    // The translated text, or none and an error. On a worker thread.
    using Completion = std::function<void(std::optional<QString> text, std::optional<QString> error)>;

    static ApertiumEngine &shared();

    // `timeout` bounds the translation of one block by one mode, starting included.
    explicit ApertiumEngine(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Ends every pipeline; translations under way fail.
    ~ApertiumEngine();
    ApertiumEngine(const ApertiumEngine &) = delete;
    ApertiumEngine &operator=(const ApertiumEngine &) = delete;

    // Each entry of `chain` is the path of a mode file inside its model folder.
    void translate(const QString &text, const QStringList &chain, Completion completion);

    // The process ids of the pipeline of a mode file after its last block, for tests.
    QList<qint64> processIds(const QString &modeFile) const;

    // Ends every pipeline now (the application is quitting): translations under way fail, each
    // has answered when this returns, and later ones fail at once.
    void shutDown();

    class Impl;

private:
    std::shared_ptr<Impl> d;
};
