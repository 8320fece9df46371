// The whole live path of the capture screen: the file camera plays a video at 30 frames a second,
// the camera wrapper keeps 5 a second, each kept frame becomes an image for the on-device
// recognizer, and the result is stored on the main queue. Prints how many results a second the
// screen gets and how long each took from its frame, and how often the overlay over the preview
// is painted. The overlay's own draws are its "All Text: " console lines:
//   livepath [SECONDS] [VIDEO] | grep -c "^All Text: "     (defaults: 20 s, the bundled sample video)
#include "CameraAuthorization.h"
#include "CameraDevice.h"
#include "CaptureViewController.h"
#include "MainNavigationController.h"
#include "StoryboardInstantiable.h"
#include "StoryboardScenes.h"
#include "TextRecognizer.h"
#include "ui/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Times each recognition of the app's recognizer, from the request to the result on the main queue.
class TimingRecognizer final : public TextRecognizer {
public:
    explicit TimingRecognizer(std::shared_ptr<TextRecognizer> inner) : inner(std::move(inner)) { clock.start(); }

    void process(const QImage &image, Completion completion) override {
        const qint64 start = clock.nsecsElapsed();
        inner->process(image, [this, start, completion = std::move(completion)](auto result, auto error) {
            {
                std::lock_guard lock(mutex);
                milliseconds.push_back(double(clock.nsecsElapsed() - start) / 1e6);
            }
            completion(std::move(result), std::move(error));
        });
    }

    std::vector<double> results() {
        std::lock_guard lock(mutex);
        return milliseconds;
    }

private:
    std::shared_ptr<TextRecognizer> inner;
    QElapsedTimer clock;
    std::mutex mutex;
    std::vector<double> milliseconds;
};

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir store;
    qputenv("LUMQUIST_DATA_DIR", store.path().toUtf8() + "/data");
    qputenv("LUMQUIST_RUNTIME_DIR", store.path().toUtf8() + "/run");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = app.arguments().value(1, QStringLiteral("20")).toInt();
    CameraDevice::setPreferredSource(app.arguments().value(2, CameraDevice::sampleVideoPath()));
    auto timing = std::make_shared<TimingRecognizer>(TextRecognizer::shared());
    TextRecognizer::setShared(timing);
    registerStoryboardScenes();

    ui::Window window;
    auto capture = instantiateFromStoryboard<CaptureViewController>();
    PaintCounter overlayPaints;
    capture->view();
    capture->drawingView->installEventFilter(&overlayPaints);
    window.setRootViewController(std::make_unique<MainNavigationController>(std::move(capture)));
    window.makeKeyAndVisible();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    QApplication::exec();

    std::vector<double> latencies = timing->results();
    if (latencies.empty()) {
        std::printf("no recognition finished in %d s\n", seconds);
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) { return latencies[size_t(q * double(latencies.size() - 1))]; };
    std::printf("recognitions: %zu in %d s (%.2f a second; the camera keeps 5 a second)\n", latencies.size(), seconds,
                double(latencies.size()) / seconds);
    std::printf("frame to result: p50 %.0f ms, p90 %.0f ms, max %.0f ms\n", at(0.5), at(0.9), latencies.back());
    std::printf("overlay paints: %d in %d s (%.1f a second)\n", overlayPaints.paints, seconds,
                double(overlayPaints.paints) / seconds);
    return 0;
}
