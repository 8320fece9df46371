// Time from confirming the language picker in speak mode to the first sample of speech rendered,
// through the text-options screen as the user drives it. Prints the first (cold) run, which starts
// the speech engine, and the median and worst of the warm runs.
//   speechlatency [RUNS]
#include "LanguageSelectViewController.h"
#include "MainNavigationController.h"
#include "StoryboardInstantiable.h"
#include "TextOptionsViewController.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Spins the event loop in 1 ms slices until the condition holds, and answers false once 10 seconds
// pass without it; only the picker and speech waits check that answer, the other waits just go on.
bool runUntil(const std::function<bool()> &condition) {
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir store;
    // The three directory variables point into a fresh temporary directory, set before the
    // application object is built.
    qputenv("LUMQUIST_DATA_DIR", store.path().toUtf8() + "/data");
    qputenv("LUMQUIST_STATE_DIR", store.path().toUtf8() + "/state");
    qputenv("LUMQUIST_RUNTIME_DIR", store.path().toUtf8() + "/run");
    // The offscreen platform is used only when the caller has not chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least two runs, so one warm run always follows the cold one; a missing argument gives 21
    // (1 cold, 20 warm), and a non-number converts to 0 and so becomes 2.
    const int runs = std::max(2, app.arguments().value(1, QStringLiteral("21")).toInt());

    ui::Window window;
    auto screen = instantiateFromStoryboard<TextOptionsViewController>(Services());
    TextOptionsViewController *textOptions = screen.get();
    textOptions->text =
        QStringLiteral("The quick brown fox jumps over the lazy dog. It was a bright cold day in April.\n");
    window.setRootViewController(std::make_unique<MainNavigationController>(std::move(screen)));
    window.makeKeyAndVisible();
    runUntil([&] { return textOptions->appearance() == ui::ViewController::Appearance::Appeared; });

    bool started = false;
    // The flag is connected once and cleared before each timed click, so each run waits for its
    // own didStart.
    QObject::connect(textOptions->synthesizer.get(), &SpeechSynthesizer::didStart, [&] { started = true; });
    std::vector<double> milliseconds;
    for (int run = 0; run < runs; ++run) {
        textOptions->readTapped();
        LanguageSelectViewController *picker = nullptr;
        if (!runUntil([&] {
                // The picker is looked up on every poll, since it only becomes the top controller
                // after readTapped has been handled.
                picker = qobject_cast<LanguageSelectViewController *>(window.topViewController());
                return picker && picker->appearance() == ui::ViewController::Appearance::Appeared;
            })) {
            std::fprintf(stderr, "the picker did not open\n");
            return 1;
        }
        started = false;
        QElapsedTimer timer;
        timer.start();
        picker->actionButton->click();
        if (!runUntil([&] { return started; })) {
            std::fprintf(stderr, "no speech was rendered\n");
            return 1;
        }
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The last run is left speaking: the program then quits in the middle of it.
        if (run + 1 < runs)
            textOptions->synthesizer->stopSpeaking(SpeechBoundary::Immediate);
        // Waits for the picker to leave the top before the next readTapped, so the next poll does
        // not find the old picker.
        runUntil([&] { return window.topViewController() != picker; });
    }
    const double cold = milliseconds.front();
    // Every run but the first; with runs at least 2 this is never empty.
    std::vector<double> warm(milliseconds.begin() + 1, milliseconds.end());
    std::sort(warm.begin(), warm.end());
    // The median is the element at size / 2, so with 20 warm runs it is index 10, the upper of the
    // two middle values and not their average.
    std::printf(
        "confirm picker -> first speech sample: cold %.1f ms, warm median %.1f ms, worst %.1f ms (%zu runs); "
        "target <= 150 ms\n",
        cold, warm[warm.size() / 2], warm.back(), warm.size());
    return 0;
}
