// recognize [--engines N] [--model FILE] [--time N] IMAGE...
// Runs the app's text recognizer on image files and prints, per image, the recognised lines
// joined with line breaks. With --time N it then prints the median milliseconds of N recognitions
// of that image, after one warm-up. --engines N reads with N engines instead of the app's choice,
// --model FILE with that model file (NAME.traineddata) instead of the app's.
// Errors go to standard error and make the exit status 1.
#include "TesseractTextRecognizer.h"
#include "TextRecognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Outcome {
    std::optional<RecognizedText> text;
    std::optional<QString> error;
};

// One recognition through the app's path: the app's recognizer, its result on the main queue.
Outcome recognize(QCoreApplication &app, TextRecognizer &recognizer, const QImage &image) {
    Outcome outcome;
    bool done = false;
    recognizer.process(image, [&](std::optional<RecognizedText> text, std::optional<QString> error) {
        outcome = {std::move(text), std::move(error)};
        done = true;
    });
    while (!done)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    return outcome;
}

QString linesOf(const RecognizedText &text) {
    QStringList lines;
    for (const RecognizedText::Block &block : text.blocks)
        for (const RecognizedText::Line &line : block.lines)
            lines.append(line.text);
    return lines.join(QLatin1Char('\n'));
}

int usage() {
    std::fputs("usage: recognize [--engines N] [--model FILE] [--time N] IMAGE...\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int runs = 0;
    int engines = 0;
    QString model;
    while (arguments.size() >= 2 &&
           (arguments.first() == QLatin1String("--time") || arguments.first() == QLatin1String("--engines") ||
            arguments.first() == QLatin1String("--model"))) {
        if (arguments.first() == QLatin1String("--model")) {
            model = arguments.at(1);
            arguments = arguments.mid(2);
            continue;
        }
        bool ok = false;
        const int value = arguments.at(1).toInt(&ok);
        if (!ok || value < 1)
            return usage();
        (arguments.first() == QLatin1String("--time") ? runs : engines) = value;
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty())
        return usage();
    // Only the engines asked for: the app's own pool would load and idle beside them.
    std::shared_ptr<TextRecognizer> recognizer;
    if (engines > 0 || !model.isEmpty()) {
        // All of them, from the first image on.
        if (engines == 0)
            engines = TesseractTextRecognizer::defaultEngineCount();
        auto pool = std::make_shared<TesseractTextRecognizer>(model, engines);
        // A model that fails to load shows in the first recognition; 30 s is ample for one that loads.
        for (int wait = 0; wait < 6000 && pool->readyEngines() < engines; ++wait)
            QThread::msleep(5);
        recognizer = pool;
    } else {
        recognizer = TextRecognizer::shared();
    }

    QImage blank(64, 32, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    int status = 0;
    for (const QString &path : arguments) {
        const QImage image(path);
        const Outcome outcome = recognize(app, *recognizer, image);
        if (!outcome.text) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path),
                         qPrintable(outcome.error.value_or(QStringLiteral("no result"))));
            status = 1;
            continue;
        }
        const QString lines = linesOf(*outcome.text);
        std::fputs(lines.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        if (runs > 0) {
            std::vector<double> milliseconds;
            for (int run = 0; run < runs; ++run) {
                // Read in full each time: the recognizer would give an unchanged image the result
                // it kept, so another picture comes between.
                recognize(app, *recognizer, blank);
                QElapsedTimer timer;
                timer.start();
                recognize(app, *recognizer, image);
                milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            std::sort(milliseconds.begin(), milliseconds.end());
            const std::size_t middle = milliseconds.size() / 2;
            const double median = milliseconds.size() % 2
                                      ? milliseconds[middle]
                                      : (milliseconds[middle - 1] + milliseconds[middle]) / 2;
            std::printf("%.1f ms\n", median);
        }
        std::fflush(stdout);
    }
    return status;
}
