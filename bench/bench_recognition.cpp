// Recognition latency of one 640x480 frame through the app's recognizer, result on the main
// queue included: a scanned page and a camera-like view of it (tilted, unevenly lit, blurred,
// noisy, JPEG), read by one engine and by the pool the app would use on this machine.
#include "TesseractTextRecognizer.h"
#include "TextRecognizer.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// One recognizer per engine count; they end before the engine library's caches do.
std::map<int, std::shared_ptr<TextRecognizer>> &recognizers() {
    static std::map<int, std::shared_ptr<TextRecognizer>> byEngines;
    return byEngines;
}

QImage blankImage() {
    QImage blank(64, 32, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    return blank;
}

// Recognises a blank image and waits for the result.
void readBlank(TextRecognizer &recognizer) {
    static const QImage blank = blankImage();
    bool done = false;
    recognizer.process(blank, [&](auto, auto) { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Loaded before it is timed.
std::shared_ptr<TextRecognizer> recognizerWith(int engines) {
    std::shared_ptr<TextRecognizer> &recognizer = recognizers()[engines];
    if (!recognizer) {
        auto pool = std::make_shared<TesseractTextRecognizer>(QString(), engines);
        // A model that fails to load shows in the first recognition; 30 s is ample for one that loads.
        for (int wait = 0; wait < 6000 && pool->readyEngines() < engines; ++wait)
            QThread::msleep(5);
        recognizer = pool;
        // The model loads on the first recognition; it is not part of a frame's latency.
        readBlank(*recognizer);
    }
    return recognizer;
}

void recognizeFile(benchmark::State &state, const char *path) {
    const QImage image(QString::fromUtf8(path));
    if (image.isNull()) {
        state.SkipWithError("image missing");
        return;
    }
    const int engines =
        state.range(0) > 0 ? int(state.range(0)) : TesseractTextRecognizer::defaultEngineCount();
    const std::shared_ptr<TextRecognizer> recognizer = recognizerWith(engines);
    state.counters["engines"] = engines;
    for (auto _ : state) {
        // Read in full each time: the recognizer would give an unchanged frame the result it
        // kept, so another picture comes between, untimed.
        state.PauseTiming();
        readBlank(*recognizer);
        state.ResumeTiming();
        bool done = false;
        recognizer->process(image, [&](std::optional<RecognizedText> text, std::optional<QString>) {
            benchmark::DoNotOptimize(text);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

// Each repetition is one recognition, so the median aggregate is the median latency. The argument
// is the number of engines; 0 is the app's own choice.
void asLatency(benchmark::internal::Benchmark *family) {
    family->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(recognizeFile, scan, LUMQUIST_ML_FIXTURES "/phototest.tif")->Apply(asLatency);
BENCHMARK_CAPTURE(recognizeFile, camera, LUMQUIST_ML_FIXTURES "/phototest_cam.jpg")->Apply(asLatency);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    recognizers().clear();
    return 0;
}
