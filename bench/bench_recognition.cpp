// Recognition latency of one 640x480 frame through the app's recognizer, result on the main
// queue included: a scanned page and a camera-like view of it (tilted, unevenly lit, blurred,
// noisy, JPEG). The target: a median of 100 ms or less on one core.
#include "TextRecognizer.h"

#include <QCoreApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

void recognizeFile(benchmark::State &state, const char *path) {
    const QImage image(QString::fromUtf8(path));
    if (image.isNull()) {
        state.SkipWithError("image missing");
        return;
    }
    const std::shared_ptr<TextRecognizer> recognizer = TextRecognizer::shared();
    for (auto _ : state) {
        bool done = false;
        recognizer->process(image, [&](std::optional<RecognizedText> text, std::optional<QString>) {
            benchmark::DoNotOptimize(text);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The model loads on the first recognition; it is not part of a frame's latency.
void warmUp() {
    QImage blank(64, 32, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    bool done = false;
    TextRecognizer::shared()->process(blank, [&](auto, auto) { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

// Each repetition is one recognition, so the median aggregate is the median latency.
BENCHMARK_CAPTURE(recognizeFile, scan, LUMQUIST_ML_FIXTURES "/phototest.tif")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(recognizeFile, camera, LUMQUIST_ML_FIXTURES "/phototest_cam.jpg")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    warmUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
