#pragma once

#include "FrameSummary.h"
#include "TextRecognizer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DispatchQueue;

// The on-device recognizer: a small pool of engines, each loaded once and used by one worker thread
// only. Loading starts when the recognizer is made, off the caller's thread: the first engine on the
// recognizer's queue, then each of the others on its own worker once the first has loaded. A page is
// cut between its rows of text into as many bands as the pool has engines (four for a pool of one
// or two, each engine reading its share in turn), the bands are read at once (a band whose engine
// is still loading by the first engine), and their results are joined in reading order. A frame that shows
// what the last frame read showed, within a camera's noise, gets that frame's result without being read
// again.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    // model: the path of a model file (NAME.traineddata); empty means the one built and installed
    // with the program. engines: how many read a page at once; 0 means one per core the machine
    // can spare (see defaultEngineCount).
    explicit TesseractTextRecognizer(const QString &model = {}, int engines = 0);
    // Stops every request, then waits for the workers: a reading under way stops at the engine's
    // next progress check and no result is delivered, but a model still loading is waited for.
    ~TesseractTextRecognizer() override;
    TesseractTextRecognizer(const TesseractTextRecognizer &) = delete;
    TesseractTextRecognizer &operator=(const TesseractTextRecognizer &) = delete;

    RecognitionRequest process(const QImage &image, Completion completion) override;

    int engineCount() const;
    // The engines that have loaded their model; the others join in as they finish.
    int readyEngines() const;
    // One engine per core beyond the one the camera and the window need, at most 4: a machine
    // with one or two cores reads with one.
    static int defaultEngineCount();

private:
    class Engine;
    struct Outcome;
    // Whether the work for one request must stop. Called by the engines while they read.
    using StopCheck = std::function<bool()>;

    // On the queue: the kept result when the frame shows what the last one read showed, or else
    // what reading it gives.
    Outcome recognizeOrRecall(const QImage &image, const StopCheck &stop);
    // On the queue: prepares the page, reads its bands with the pool and joins them.
    Outcome recognize(const QImage &image, const StopCheck &stop);

    // Set when the recognizer ends: every request stops. Shared with results on their way to the
    // main queue, which may outlive the recognizer.
    std::shared_ptr<std::atomic<bool>> closing;
    // The last frame read and what it showed; used on the queue only.
    std::optional<FrameSummary> lastFrame;
    std::optional<RecognizedText> lastText;
    std::vector<std::unique_ptr<Engine>> engines;
    // helpers[i] is the one worker of engines[i + 1]. Declared after the engines and before the
    // queue, so they end while their engines live and after the queue's work that waits on them.
    std::vector<std::unique_ptr<DispatchQueue>> helpers;
    // Prepares and cuts each page, reads one band with engines[0], and joins.
    std::unique_ptr<DispatchQueue> queue;
};
