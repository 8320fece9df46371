// The whole live path of the capture screen: the file camera plays a video at 30 frames a second,
// the camera wrapper keeps 5 a second, each kept frame becomes an image for the on-device
// recognizer, and the result is stored on the main queue. Prints how many results a second the
// screen got over the time it really ran, how long each took from the moment its frame reached
// the screen, the CPU time spent per second of live view, when the first result came, the peak
// resident memory, and how often the overlay over the preview was painted.
//   livepath [SECONDS]   three scenes, each for SECONDS (20 by default): a still page, the same page
//                        with fresh noise on every frame, and the bundled sample video
//   livepath SECONDS SOURCE [ENGINES [NOISE]]   one scene: a video or picture file (or a camera
//                        device), ENGINES engines (0: the app's choice), Gaussian noise of NOISE
//                        grey levels added to every frame
#include "CameraAuthorization.h"
#include "CameraDevice.h"
#include "CaptureViewController.h"
#include "FrameSource.h"
#include "MainNavigationController.h"
#include "PaintCounter.h"
#include "StoryboardInstantiable.h"
#include "TesseractTextRecognizer.h"
#include "TextRecognizer.h"
#include "VideoCapture.h"
#include "ui/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

QElapsedTimer &benchClock() {
    static QElapsedTimer timer;
    return timer;
}

// When the frame being handed on by this thread reached the screen. The screen converts the frame
// and asks the recognizer on the same thread, inside the same call.
thread_local std::optional<qint64> frameArrival;

// Stands between the camera wrapper and the screen to note each frame's arrival.
class ArrivalStamp final : public VideoCaptureDelegate {
public:
    explicit ArrivalStamp(CaptureViewController *screen) : screen(screen) {}
    void didOutputFrame(VideoCapture &capture, const std::optional<PixelBuffer> &frame,
                        const MediaTime &timestamp) override {
        frameArrival = benchClock().nsecsElapsed();
        screen->didOutputFrame(capture, frame, timestamp);
        frameArrival.reset();
    }

private:
    CaptureViewController *screen; // outlives the camera, which the screen ends first
};

// Fresh sensor-like noise on every frame: Gaussian, the same on each channel. The samples are drawn
// once; each frame adds them from a random place, so that no two frames carry the same noise and
// the bench's own work stays small. That work is timed on its own, to be left out of the figures.
class FrameNoise {
public:
    explicit FrameNoise(double sigma) : samples(size_t(2 * PixelBuffer::kWidth * PixelBuffer::kHeight)) {
        std::normal_distribution<double> noise(0, sigma);
        for (std::int8_t &sample : samples)
            sample = std::int8_t(std::clamp(std::lround(noise(random)), -127L, 127L));
    }

    PixelBuffer add(const PixelBuffer &frame) {
        const double start = threadCpuSeconds();
        QImage image = frame.toImage().convertToFormat(QImage::Format_RGB32);
        const size_t pixels = size_t(image.width()) * size_t(image.height());
        const std::int8_t *sample =
            samples.data() + std::uniform_int_distribution<size_t>(0, samples.size() - pixels)(random);
        const auto add = [](int value, int delta) { return std::clamp(value + delta, 0, 255); };
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x, ++sample)
                line[x] = qRgb(add(qRed(line[x]), *sample), add(qGreen(line[x]), *sample),
                               add(qBlue(line[x]), *sample));
        }
        spent.store(spent.load() + threadCpuSeconds() - start);
        return PixelBuffer(image);
    }

    // CPU seconds spent adding noise.
    double cpuSeconds() const { return spent.load(); }

private:
    static double threadCpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    std::mt19937 random{7};
    std::vector<std::int8_t> samples;
    std::atomic<double> spent{0};
};

// A camera whose frames wait until the bench has put its stamp in place, with noise when asked.
class GatedSource final : public FrameSource {
public:
    GatedSource(std::unique_ptr<FrameSource> inner, std::atomic<bool> &gate, FrameNoise *noise)
        : inner(std::move(inner)), gate(gate), noise(noise) {}
    std::optional<SampleBuffer> read(std::stop_token stop, QString &error) override {
        while (!gate.load() && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::optional<SampleBuffer> sample = inner->read(stop, error);
        if (sample && sample->imageBuffer && noise)
            sample->imageBuffer = noise->add(*sample->imageBuffer);
        return sample;
    }
    bool waitsForConsumer() const override { return inner->waitsForConsumer(); }

private:
    std::unique_ptr<FrameSource> inner;
    std::atomic<bool> &gate;
    FrameNoise *noise; // the bench's, which outlives the camera
};

class GatedCamera final : public CameraDevice {
public:
    GatedCamera(std::shared_ptr<CameraDevice> inner, std::atomic<bool> &gate, FrameNoise *noise)
        : CameraDevice(inner->localizedName()), inner(std::move(inner)), gate(gate), noise(noise) {}
    std::unique_ptr<FrameSource> open(QString &error) override {
        std::unique_ptr<FrameSource> source = inner->open(error);
        return source ? std::make_unique<GatedSource>(std::move(source), gate, noise) : nullptr;
    }

private:
    std::shared_ptr<CameraDevice> inner;
    std::atomic<bool> &gate;
    FrameNoise *noise;
};

// Times each recognition of the app's recognizer, from its frame's arrival to the result on the
// main queue.
class TimingRecognizer final : public TextRecognizer {
public:
    explicit TimingRecognizer(std::shared_ptr<TextRecognizer> inner) : inner(std::move(inner)) {}

    RecognitionRequest process(const QImage &image, Completion completion) override {
        const qint64 start = frameArrival.value_or(benchClock().nsecsElapsed());
        return inner->process(image,
                              [this, start, completion = std::move(completion)](auto result, auto error) {
                                  {
                                      std::lock_guard lock(mutex);
                                      const qint64 now = benchClock().nsecsElapsed();
                                      milliseconds.push_back(double(now - start) / 1e6);
                                      if (!firstResult)
                                          firstResult = now;
                                  }
                                  completion(std::move(result), std::move(error));
                              });
    }

    std::vector<double> results() {
        std::lock_guard lock(mutex);
        return milliseconds;
    }
    std::optional<qint64> first() {
        std::lock_guard lock(mutex);
        return firstResult;
    }

private:
    std::shared_ptr<TextRecognizer> inner;
    std::mutex mutex;
    std::vector<double> milliseconds;
    std::optional<qint64> firstResult;
};

double cpuSeconds(const rusage &usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

// One scene in this process: the app's start, the camera on the source, the figures.
int runScene(int argc, char **argv) {
    benchClock().start();
    QTemporaryDir store;
    qputenv("LUMQUIST_DATA_DIR", store.path().toUtf8() + "/data");
    qputenv("LUMQUIST_RUNTIME_DIR", store.path().toUtf8() + "/run");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = app.arguments().value(1, QStringLiteral("20")).toInt();
    const QString video = app.arguments().value(2);
    const int engines = app.arguments().value(3, QStringLiteral("0")).toInt();
    const double noiseSigma = app.arguments().value(4, QStringLiteral("0")).toDouble();
    std::optional<FrameNoise> noise;
    if (noiseSigma > 0)
        noise.emplace(noiseSigma);
    std::atomic<bool> framesFlow{false};
    Services services;
    services.cameraDevice = [&]() -> std::shared_ptr<CameraDevice> {
        std::shared_ptr<CameraDevice> camera = CameraDevice::deviceForSource(video);
        return camera
                   ? std::make_shared<GatedCamera>(std::move(camera), framesFlow, noise ? &*noise : nullptr)
                   : nullptr;
    };
    std::shared_ptr<TextRecognizer> recognizer =
        engines > 0 ? std::make_shared<TesseractTextRecognizer>(QString(), engines)
                    : TextRecognizer::shared();
    auto timing = std::make_shared<TimingRecognizer>(recognizer);
    // Watched, not owned: the engines must end before the engine library's own caches do, whoever
    // still holds the services then.
    services.textRecognizer = [weak = std::weak_ptr(timing)] { return weak.lock(); };

    auto capture = instantiateFromStoryboard<CaptureViewController>(services);
    CaptureViewController *screen = capture.get();
    screen->view(); // configures and starts the camera, whose frames wait at the gate
    if (!screen->videoCapture || !screen->didStart) {
        std::printf("no camera for %s\n", qPrintable(video));
        return 1;
    }
    PaintCounter overlayPaints;
    screen->drawingView->installEventFilter(&overlayPaints);
    auto stamp = std::make_shared<ArrivalStamp>(screen);
    screen->videoCapture->delegate = stamp;
    framesFlow.store(true);

    ui::Window window;
    window.setRootViewController(std::make_unique<MainNavigationController>(std::move(capture)));
    window.makeKeyAndVisible();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer live;
    live.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    QApplication::exec();
    const double ranSeconds = double(live.nsecsElapsed()) / 1e9;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);

    std::vector<double> latencies = timing->results();
    if (latencies.empty()) {
        std::printf("no recognition finished in %.1f s\n", ranSeconds);
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) { return latencies[size_t(q * double(latencies.size() - 1))]; };
    std::printf("recognitions: %zu in %.1f s (%.2f a second; the camera keeps 5 a second)\n",
                latencies.size(), ranSeconds, double(latencies.size()) / ranSeconds);
    std::printf("frame to result: p50 %.0f ms, p90 %.0f ms, max %.0f ms\n", at(0.5), at(0.9),
                latencies.back());
    const double noiseCpu = noise ? noise->cpuSeconds() : 0;
    std::printf("cpu: %.2f s per second of live view",
                (cpuSeconds(after) - cpuSeconds(before) - noiseCpu) / ranSeconds);
    if (noise)
        std::printf(" (the bench's noise, %.2f s per second, left out)", noiseCpu / ranSeconds);
    std::printf("\n");
    std::printf("first result: %.2f s after start\n", double(timing->first().value_or(0)) / 1e9);
    std::printf("peak resident memory: %.0f MB\n", double(after.ru_maxrss) / 1024.0);
    std::printf("overlay paints: %d in %.1f s (%.1f a second)\n", overlayPaints.paints, ranSeconds,
                double(overlayPaints.paints) / ranSeconds);
    return 0;
}

int main(int argc, char **argv) {
    if (argc > 2)
        return runScene(argc, argv);
    // Each scene in a process of its own, started cold as the app is.
    QCoreApplication app(argc, argv);
    const QString seconds = app.arguments().value(1, QStringLiteral("20"));
    const QString page = QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest_cam.jpg");
    struct Scene {
        const char *name;
        QStringList arguments;
    };
    const std::vector<Scene> scenes{
        {"still page", {seconds, page, QStringLiteral("0"), QStringLiteral("0")}},
        {"still page, fresh noise (sigma 6) on every frame",
         {seconds, page, QStringLiteral("0"), QStringLiteral("6")}},
        {"moving sample video",
         {seconds, CameraDevice::sampleVideoPath(), QStringLiteral("0"), QStringLiteral("0")}},
    };
    int status = 0;
    for (const Scene &scene : scenes) {
        std::printf("== %s\n", scene.name);
        std::fflush(stdout);
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), scene.arguments);
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            status = 1;
    }
    return status;
}
