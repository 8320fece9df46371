#pragma once

#include "TextRecognizer.h"

#include <cstdint>
#include <memory>
#include <vector>

class DispatchQueue;

// The on-device recognizer: a small pool of engines, each loaded once and used by one worker thread
// only. Loading starts when the recognizer is made, off the caller's thread: the first engine on the
// recognizer's queue, then each of the others on its own worker once the first has loaded. A page is
// cut between its rows of text into as many bands as there are loaded engines, the bands are read at
// once, and their results are joined in reading order.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    // modelFolder holds the model files; empty means the system's own folder. engines: how many
    // read a page at once; 0 means one per core the machine can spare (see defaultEngineCount).
    explicit TesseractTextRecognizer(const QString &modelFolder = {}, int engines = 0);
    // Cancels every request made so far, then waits for the workers: a cancelled reading stops at
    // the engine's next progress check, but a model still loading is waited for to the end.
    ~TesseractTextRecognizer() override;
    TesseractTextRecognizer(const TesseractTextRecognizer &) = delete;
    TesseractTextRecognizer &operator=(const TesseractTextRecognizer &) = delete;

    void process(const QImage &image, Completion completion) override;
    void cancel() override;

    int engineCount() const;
    // The engines that have loaded their model; the others join in as they finish.
    int readyEngines() const;
    // One engine per core beyond the one the camera and the window need, at most 4: a machine
    // with one or two cores reads with one.
    static int defaultEngineCount();

private:
    class Engine;
    struct Tickets;
    struct Outcome;

    // On the queue: prepares the page, reads its bands with the pool and joins them.
    Outcome recognize(const QImage &image, std::uint64_t ticket);

    std::shared_ptr<Tickets> tickets;
    std::vector<std::unique_ptr<Engine>> engines;
    // helpers[i] is the one worker of engines[i + 1]. Declared after the engines and before the
    // queue, so they end while their engines live and after the queue's work that waits on them.
    std::vector<std::unique_ptr<DispatchQueue>> helpers;
    // Prepares and cuts each page, reads one band with engines[0], and joins.
    std::unique_ptr<DispatchQueue> queue;
};
