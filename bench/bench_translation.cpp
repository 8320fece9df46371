// Language identification of a short text (target: within 1 ms), the translation of one sentence,
// English to Spanish, by a pipeline that is already running (target: within 20 ms), and of a long
// pasted text of 20,000 characters wrapped at 60, with no blank line (one paragraph).
// The Spanish model is installed from the engine's installed data into a store of the run's own.
#include "ApertiumEngine.h"
#include "Cld2LanguageIdentifier.h"
#include "LinguisticTagger.h"
#include "OnDeviceTranslationKit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <future>

namespace {

// One German sentence feeds both identification benchmarks, so their timings compare on the same
// input.
const QString shortText = QStringLiteral("Das Wetter war schön heute");

void BM_DominantLanguage(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LinguisticTagger::dominantLanguage(shortText));
}
BENCHMARK(BM_DominantLanguage)->Unit(benchmark::kMicrosecond);

// Each iteration calls the identifier afresh on the same text, so a run's figure is the cost of
// one call.
void BM_Identify(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Cld2LanguageIdentifier::identify(shortText));
}
BENCHMARK(BM_Identify)->Unit(benchmark::kMicrosecond);

// Holds one English-to-Spanish translator that is ready before any timing: the constructor builds
// the kit over a temporary store and blocks until the model download reports back. The store and
// the engine are declared before the kit, so they already exist when the kit's initializer uses
// them.
struct Translation {
    Translation()
        : kit(
              OnDeviceTranslationKit::Options{
                  store.path(), QUrl::fromLocalFile(QStringLiteral("/usr/share/apertium")).toString(), {}},
              engine) {
        translator =
            kit.translator(TranslateLanguage(QStringLiteral("en")), TranslateLanguage(QStringLiteral("es")));
        std::promise<std::optional<QString>> downloaded;
        translator->downloadModelIfNeeded({true, true},
                                          [&](std::optional<QString> error) { downloaded.set_value(error); });
        // The download's error is not checked here; a model that failed to arrive shows as a
        // missing result in each benchmark's warm-up translation.
        wait(downloaded.get_future());
    }

    // Polls the future without blocking and handles this thread's events for up to 10 ms each
    // round, so completions that need the event loop can still be delivered while it waits.
    template <typename T> static T wait(std::future<T> future) {
        while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return future.get();
    }

    // Blocks on the future without running events and gives back no value when translation fails;
    // the error text is dropped.
    std::optional<QString> translate(const QString &text) {
        std::promise<std::optional<QString>> done;
        translator->translate(text, [&](std::optional<QString> translated, std::optional<QString>) {
            done.set_value(translated);
        });
        return done.get_future().get(); // the engine answers on its own thread
    }

    QTemporaryDir store;
    ApertiumEngine engine;
    OnDeviceTranslationKit kit;
    std::shared_ptr<Translator> translator;
};

void BM_TranslateSentenceWarm(benchmark::State &state) {
    // Static, so the model is installed once for every run of this benchmark; the long-paragraph
    // benchmark keeps its own instance and installs again.
    static Translation translation;
    const QString sentence =
        QStringLiteral("The black dog walks to the big house every morning before work.");
    // A first, untimed translation warms the pipeline and also checks that it works at all.
    if (!translation.translate(sentence)) {
        state.SkipWithError("no translation");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(translation.translate(sentence));
}
BENCHMARK(BM_TranslateSentenceWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TranslateLongParagraphWarm(benchmark::State &state) {
    static Translation translation;
    const QStringList sentences = {
        QStringLiteral("The black dog walks to the big house every morning before work."),
        QStringLiteral("On Saturdays the farmers of the valley sell bread and cheese in the square."),
        QStringLiteral("When the river rose, the people carried their furniture to the upper floors."),
        QStringLiteral("The museum near the station is open every day except Monday.")};
    QString text, line;
    // Words are added sentence by sentence, cycling through the four, and a line is wrapped before
    // it would pass 60 characters: a 57-character line meeting "house" gives 57 + 1 + 5 = 63 > 60,
    // so it is flushed and "house" starts the next line. The length test runs only between
    // sentences, so the text can end a sentence past 20,000.
    for (int i = 0; text.size() + line.size() < 20000; ++i) {
        for (const QString &word : sentences.at(i % sentences.size()).split(u' ')) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > 60) {
                text += line + u'\n';
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
    }
    // The last line gets no trailing newline, so the text holds no blank line anywhere.
    text += line;
    if (!translation.translate(QStringLiteral("Warm up."))) {
        state.SkipWithError("no translation");
        return;
    }
    for (auto _ : state) {
        if (!translation.translate(text))
            state.SkipWithError("the long paragraph failed");
    }
}
// Only three iterations, as each one translates the whole 20,000-character text.
BENCHMARK(BM_TranslateLongParagraphWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
