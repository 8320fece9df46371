// Reading aloud, as the user meets it:
// - time from confirming the language picker in speak mode to the first sample of speech rendered,
//   through the text-options screen as the user drives it: the first (cold) run, which starts the
//   speech engine, and the median and worst of the warm runs;
// - how much the process grows while 1 MB of text is read on the default output (or into silence
//   at the speech's pace where there is none), after 15 seconds.
// The program quits in the middle of the long text.
//   speech [RUNS]
#include "LanguageSelectViewController.h"
#include "MainNavigationController.h"
#include "StoryboardInstantiable.h"
#include "TextOptionsViewController.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool runUntil(const std::function<bool()> &condition, int milliseconds = 10000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const auto match = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB"))
                           .match(QString::fromLatin1(status.readAll()));
    return match.captured(1).toDouble() / 1024;
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir store;
    qputenv("LUMQUIST_DATA_DIR", store.path().toUtf8() + "/data");
    qputenv("LUMQUIST_STATE_DIR", store.path().toUtf8() + "/state");
    qputenv("LUMQUIST_RUNTIME_DIR", store.path().toUtf8() + "/run");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    QObject::connect(textOptions->synthesizer.get(), &SpeechSynthesizer::didStart, [&] { started = true; });
    std::vector<double> milliseconds;
    for (int run = 0; run < runs; ++run) {
        textOptions->readTapped();
        LanguageSelectViewController *picker = nullptr;
        if (!runUntil([&] {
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
        textOptions->synthesizer->stopSpeaking(SpeechBoundary::Immediate);
        runUntil([&] { return window.topViewController() != picker; });
    }
    const double cold = milliseconds.front();
    std::vector<double> warm(milliseconds.begin() + 1, milliseconds.end());
    std::sort(warm.begin(), warm.end());
    std::printf(
        "confirm picker -> first speech sample: cold %.1f ms, warm median %.1f ms, worst %.1f ms (%zu runs); "
        "target <= 150 ms\n",
        cold, warm[warm.size() / 2], warm.back(), warm.size());

    const QString paragraph = QStringLiteral(
        "It was a bright cold day in April, and the clocks were striking thirteen. The hallway smelt of "
        "boiled cabbage and old rag mats. At one end of it a coloured poster, too large for indoor "
        "display, had been tacked to the wall.\n");
    QString megabyte;
    while (megabyte.size() < qsizetype(1) << 20)
        megabyte += paragraph;
    SpeechSynthesizer reader;
    bool reading = false, silent = false;
    QObject::connect(&reader, &SpeechSynthesizer::didStart, [&] { reading = true; });
    QObject::connect(&reader, &SpeechSynthesizer::playsSilently, [&] { silent = true; });
    runUntil([] { return false; }, 500); // settles what the screen left behind
    const double before = residentMegabytes();
    reader.speak(SpeechUtterance(megabyte));
    if (!runUntil([&] { return reading; })) {
        std::fprintf(stderr, "the long text was not read\n");
        return 1;
    }
    runUntil([] { return false; }, 15000);
    std::printf("reading 1 MB of text (%s): the process grew by %.1f MB after 15 s; target <= 64 MB\n",
                silent ? "no audio output: into silence" : "on the default audio output",
                residentMegabytes() - before);
    // Quits in the middle of it.
    return 0;
}
