/*
 * Exercises text-to-speech, from voice lookup through rendering into sample streams to the
 * synthesizer that speaks utterances. The rendered helper drives the shared SpeechRenderer
 * directly; its progress callback may fire many times, so a once_flag guards the promise the test
 * thread waits on. Stream tests feed SpeechStream by hand with word starts and 16-bit samples.
 * They check how stops cut at word boundaries, how played samples are let go while positions stay
 * absolute, and how a bound holds rendering back. Synthesizer tests connect to its signals and
 * spin MainQueue until they fire, across silent, deviceless and device outputs, a stalled output
 * and destruction mid-speech.
 */
#include "AudioSession.h"
#include "FakeSpeechOutput.h"
#include "MainQueue.h"
#include "SpeakLanguages.h"
#include "SpeechRenderer.h"
#include "SpeechStream.h"
#include "SpeechSynthesisVoice.h"
#include "SpeechSynthesizer.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <limits>

namespace {

// Renders the text into a stream and waits until the engine is done with it.
std::shared_ptr<SpeechStream> rendered(const QString &text, float rate = SpeechUtterance::defaultSpeechRate,
                                       const QString &language = QStringLiteral("en")) {
    SpeechRenderer &renderer = SpeechRenderer::shared();
    auto stream = std::make_shared<SpeechStream>(renderer.sampleRate());
    // The promise and flag are shared_ptrs captured by the callback. They stay alive even if the
    // engine reports after this function has returned on a timeout.
    auto done = std::make_shared<std::promise<void>>();
    auto once = std::make_shared<std::once_flag>();
    const auto voice = SpeechSynthesisVoice::voiceWithLanguage(language);
    // Progress is reported until the end; the stream may be complete before the last report.
    renderer.render(stream, text, voice ? std::optional(voice->identifier) : std::nullopt,
                    SpeechRenderer::wordsPerMinute(rate), [stream, done, once] {
                        // The callback can run again after the stream is complete, and a promise's
                        // value may be set only once, hence call_once.
                        if (stream->isComplete())
                            std::call_once(*once, [&] { done->set_value(); });
                    });
    // On a timeout the failure is recorded, but the partly rendered stream is still returned.
    if (done->get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        ADD_FAILURE() << "the engine did not finish rendering";
    return stream;
}

const QString fiveWords = QStringLiteral("one two three four five");
const QString longText = QStringLiteral(
    "This text is long enough to keep the speech engine busy for a good while, sentence after sentence. ");

} // namespace

TEST(SpeechVoices, EachCodeFindsTheEnginesVoiceForItsLanguage) {
    const struct {
        const char *tag;
        std::optional<QString> language;
    } cases[] = {
        {"en", "en"}, {"EN", "en"},    {"en-US", "en-us"},   {"no", "nb"},       {"zh", "cmn"},
        {"fr", "fr"}, {"fr-XX", "fr"}, {"xx", std::nullopt}, {"", std::nullopt}, {"la-Latn", "la"},
    };
    // Tags match without regard to case. A region is kept when the engine has it and dropped
    // otherwise (fr-XX to fr), and a script is dropped (la-Latn to la). Some codes map to other
    // engine names (no to nb, zh to cmn), and unknown or empty tags find no voice.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        const auto voice = SpeechSynthesisVoice::voiceWithLanguage(QString::fromLatin1(c.tag));
        // ASSERT, so *c.language is read only when both sides have a value.
        ASSERT_EQ(voice.has_value(), c.language.has_value());
        if (voice) {
            EXPECT_EQ(voice->language, *c.language);
            EXPECT_FALSE(voice->identifier.isEmpty());
        }
    }
}

TEST(SpeechVoices, EveryLanguageTheUserCanPickHasAVoice) {
    for (const QString &code : SpeakLanguages::languagesByCode().keys())
        EXPECT_TRUE(SpeechSynthesisVoice::voiceWithLanguage(code)) << code.toStdString();
}

TEST(SpeechRate, TheDefaultRateIsTheEnginesNormalSpeedAndOthersScale) {
    const struct {
        float rate;
        int wordsPerMinute;
    } cases[] = {
        {0.5f, 175},
        {0.5f * 0.75f, 131},
        {0.5f * 1.25f, 219},
        {1.0f, 350},
        {0.0f, 80},
        {2.0f, 450},
        // A stored speed that is no number gives the default speed.
        {std::numeric_limits<float>::quiet_NaN(), 175},
        {std::numeric_limits<float>::infinity(), 175},
        {-std::numeric_limits<float>::infinity(), 175},
    };
    // The cases fit rate × 350 rounded to the nearest integer, kept within 80 and 450. For
    // example, 0.375 × 350 = 131.25 gives 131, and 0.625 × 350 = 218.75 gives 219. NaN and both
    // infinities give the default 175 rather than a limit.
    for (const auto &c : cases)
        EXPECT_EQ(SpeechRenderer::wordsPerMinute(c.rate), c.wordsPerMinute) << c.rate;

    const auto slow = rendered(fiveWords, 0.5f * 0.75f);
    const auto fast = rendered(fiveWords, 0.5f * 1.25f);
    // At 131 and 219 words per minute the slow render should last about 219 / 131 ≈ 1.67 times as
    // long, which lies between the two bounds.
    const double ratio = double(slow->availableSamples()) / double(fast->availableSamples());
    EXPECT_GT(ratio, 1.3) << "slow speech lasts longer";
    EXPECT_LT(ratio, 2.0);
}

TEST(SpeechStream, StoppingKeepsTheWordBeingPlayedAndDropsTheRest) {
    const auto full = rendered(fiveWords);
    const std::vector<std::int64_t> words = full->wordStarts();
    ASSERT_EQ(words.size(), 5u);
    // read takes a sample position and count and returns bytes, two per 16-bit sample.
    const QByteArray all = full->read(0, full->availableSamples());

    // Replays the render into a fresh stream and stops it in the middle of the second word.
    SpeechStream stream(full->sampleRate());
    const auto *samples = reinterpret_cast<const std::int16_t *>(all.constData());
    for (std::int64_t start : words)
        stream.addWordStart(start);
    stream.append(samples, std::size_t(all.size() / 2));
    stream.finishRendering();
    // A stop halfway through the second word cuts at the third word's start, so the second plays
    // whole.
    stream.stopAtWordBoundary((words[1] + words[2]) / 2);
    EXPECT_EQ(stream.end(), words[2]);
    EXPECT_EQ(stream.availableSamples(), words[2]);
    // 1 << 30 asks for far more than exists; read returns only the samples up to the cut.
    EXPECT_EQ(stream.read(0, 1 << 30), all.left(qsizetype(words[2]) * 2)) << "the second word is whole";

    // On a word's first sample, that word is the one being played.
    SpeechStream atStart(full->sampleRate());
    for (std::int64_t start : words)
        atStart.addWordStart(start);
    atStart.append(samples, std::size_t(all.size() / 2));
    // Rendering is not marked finished here, but the fifth word's start is already known, so the
    // cut can fall there.
    atStart.stopAtWordBoundary(words[3]);
    EXPECT_EQ(atStart.end(), words[4]);

    // In the last word, the stop lets it play to its end.
    SpeechStream last(full->sampleRate());
    for (std::int64_t start : words)
        last.addWordStart(start);
    last.append(samples, std::size_t(all.size() / 2));
    last.finishRendering();
    // After the last word start there is no later boundary, but rendering is finished, so every
    // sample is kept.
    last.stopAtWordBoundary(words[4] + 1);
    EXPECT_EQ(last.availableSamples(), all.size() / 2);
}

TEST(SpeechStream, AStopAheadOfTheRenderEndsAtTheNextWordRendered) {
    const std::vector<std::int16_t> piece(100, 7);
    SpeechStream stream(22050);
    stream.addWordStart(0);
    // append returns true while the stream still takes samples.
    EXPECT_TRUE(stream.append(piece.data(), piece.size()));
    // The stop at 50 falls in the word starting at 0, and no later start is known yet, so the
    // stream has no end.
    stream.stopAtWordBoundary(50);
    EXPECT_FALSE(stream.end()) << "the next word is not rendered yet";
    EXPECT_FALSE(stream.isComplete());
    EXPECT_TRUE(stream.append(piece.data(), piece.size()));
    // The word start at 250 lies past the 200 samples rendered, and becomes the end.
    stream.addWordStart(250);
    EXPECT_EQ(stream.end(), 250);
    // This third piece would take the stream from 200 to 300 samples; it is cut at 250, and append
    // reports that rendering should stop.
    EXPECT_FALSE(stream.append(piece.data(), piece.size())) << "rendering stops at the cut";
    EXPECT_TRUE(stream.isComplete());
    EXPECT_EQ(stream.availableSamples(), 250);
}

TEST(SpeechStream, PlayedSamplesAreLetGoAndPositionsStayThoseOfTheUtterance) {
    const int rate = 22050;
    // One second of samples whose values are their index modulo 1000, so what a read returns shows
    // where it read.
    std::vector<std::int16_t> second(rate);
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = std::int16_t(i % 1000);
    SpeechStream stream(rate);
    stream.addWordStart(0);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(stream.append(second.data(), second.size()));
    stream.addWordStart(9 * rate + 500);
    // Marking nine seconds played lets those samples go, while availableSamples still counts from
    // the utterance's start.
    stream.setPlayed(std::int64_t(9) * rate);
    EXPECT_EQ(stream.heldSamples(), rate) << "only the unplayed second is held";
    EXPECT_EQ(stream.availableSamples(), 10 * rate);
    EXPECT_TRUE(stream.read(0, 100).isEmpty()) << "played samples are gone";
    // Position 9 × rate + 10 is 10 samples into the last second, where the values are 10 and 11;
    // the two samples take four bytes.
    const QByteArray next = stream.read(9 * rate + 10, 2);
    ASSERT_EQ(next.size(), 4);
    EXPECT_EQ(reinterpret_cast<const std::int16_t *>(next.constData())[0], 10);
    EXPECT_EQ(reinterpret_cast<const std::int16_t *>(next.constData())[1], 11);
    stream.setPlayed(rate); // what was played stays played
    EXPECT_EQ(stream.heldSamples(), rate);
    // The stop lands in the first word and cuts at the next start, 9 × rate + 500, though earlier
    // samples are gone.
    stream.stopAtWordBoundary(9 * rate + 100);
    EXPECT_EQ(stream.end(), 9 * rate + 500);
}

// Cancels a stream whose render a test leaves behind, so that the engine's worker is free for the next.
struct CancelledAtEnd {
    std::shared_ptr<SpeechStream> stream;
    // The destructor runs even when an ASSERT returns from the test early.
    ~CancelledAtEnd() { stream->cancel(); }
};

TEST(SpeechStream, RenderingRunsAheadOfPlaybackByNoMoreThanItsBound) {
    SpeechRenderer &renderer = SpeechRenderer::shared();
    // The bound is half a second of samples; it is given to the stream so rendering holds back
    // once that far ahead of playback.
    const std::int64_t bound = renderer.sampleRate() / 2;
    auto stream = std::make_shared<SpeechStream>(renderer.sampleRate(), bound);
    const CancelledAtEnd cancelled{stream};
    auto played = std::make_shared<std::atomic<std::int64_t>>(0);
    auto furthest = std::make_shared<std::atomic<std::int64_t>>(0); // ahead of playback
    auto done = std::make_shared<std::promise<void>>();
    auto once = std::make_shared<std::once_flag>();
    renderer.render(stream, longText.repeated(20), std::nullopt, SpeechRenderer::wordsPerMinute(0.5f),
                    [stream, played, furthest, done, once] {
                        // The callback can run while the test thread changes played, hence
                        // atomics. The loop raises furthest to ahead unless a larger value is
                        // already stored. A failed compare_exchange_weak reloads seen and the loop
                        // tries again.
                        const std::int64_t ahead = stream->availableSamples() - played->load();
                        for (std::int64_t seen = furthest->load();
                             ahead > seen && !furthest->compare_exchange_weak(seen, ahead);) {
                        }
                        if (stream->isComplete())
                            std::call_once(*once, [&] { done->set_value(); });
                    });
    // Plays five seconds, half the bound at a time, each time the engine has filled the bound.
    while (played->load() < 10 * bound) {
        // Waits until a full bound is rendered past playback, then plays half of it, making room
        // for more.
        ASSERT_TRUE(MainQueue::runUntil([&] { return stream->availableSamples() >= played->load() + bound; }))
            << "rendering goes on as playback makes room";
        *played += bound / 2;
        stream->setPlayed(played->load());
    }
    // A stop at the playback position ends at the next word start; the callback then sees the
    // stream complete and sets the promise.
    stream->stopAtWordBoundary(played->load());
    ASSERT_EQ(done->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The engine hands over 20 ms at a time: the last piece may pass the bound.
    EXPECT_LE(furthest->load(), bound + renderer.sampleRate() / 10);
    // With played samples let go, what is held stays near two bounds instead of growing with the
    // whole text.
    EXPECT_LE(stream->heldSamples(), 2 * (bound + renderer.sampleRate() / 10)) << "played samples are let go";
    ASSERT_TRUE(stream->end());
    EXPECT_GT(*stream->end(), played->load()) << "the word being played finishes";
}

TEST(SpeechStream, AStopRendersOnToItsWordBeyondTheBound) {
    SpeechRenderer &renderer = SpeechRenderer::shared();
    // Playback never comes: the engine waits after its first piece.
    auto stream = std::make_shared<SpeechStream>(renderer.sampleRate(), 1);
    const CancelledAtEnd cancelled{stream};
    auto done = std::make_shared<std::promise<void>>();
    auto finished = std::make_shared<std::once_flag>();
    renderer.render(stream, longText.repeated(20), std::nullopt, SpeechRenderer::wordsPerMinute(0.5f),
                    [stream, done, finished] {
                        if (stream->isComplete())
                            std::call_once(*finished, [&] { done->set_value(); });
                    });
    // Waits for the first piece; with a bound of one sample, rendering holds back after it.
    ASSERT_TRUE(MainQueue::runUntil([&] { return stream->availableSamples() > 0; }));
    EXPECT_EQ(stream->wordStarts().size(), 1u) << "the second word is not rendered yet";
    // Stopping at 0 falls in the first word, whose end is not rendered yet, so rendering must go
    // past the bound to the second word's start.
    stream->stopAtWordBoundary(0);
    ASSERT_EQ(done->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const std::vector<std::int64_t> words = stream->wordStarts();
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(stream->end(), words[1]) << "only the first word is kept";
    EXPECT_EQ(stream->availableSamples(), words[1]);
}

TEST(SpeechSynthesizer, SpeaksSilentlyWithoutAnOutputSaysSoAndFinishes) {
    const struct {
        SpeechSynthesizer::Output output;
        std::optional<bool> saysSilent; // none: as the machine has an audio output or not
    } cases[] = {
        {SpeechSynthesizer::Output::Silent, false},
        {SpeechSynthesizer::Output::NoDevice, true},
        {SpeechSynthesizer::Output::Device, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.output));
        SpeechSynthesizer synthesizer(nullptr, c.output);
        bool started = false, finished = false;
        int silent = 0;
        QObject::connect(&synthesizer, &SpeechSynthesizer::didStart, [&] { started = true; });
        // playsSilently must come after didStart and fire at most once per utterance.
        QObject::connect(&synthesizer, &SpeechSynthesizer::playsSilently, [&] {
            EXPECT_TRUE(started) << "said of an utterance that has started";
            ++silent;
        });
        QObject::connect(&synthesizer, &SpeechSynthesizer::didFinish, [&] { finished = true; });
        SpeechUtterance utterance(QStringLiteral("Hello"));
        utterance.voice = SpeechSynthesisVoice::voiceWithLanguage(QStringLiteral("en-US"));
        // The audio session category must be set successfully before speaking.
        EXPECT_TRUE(AudioSession::sharedInstance().setCategory(AudioSession::Category::Playback));
        synthesizer.speak(utterance);
        // speak makes the synthesizer report speaking at once, before the wait below.
        EXPECT_TRUE(synthesizer.isSpeaking());
        ASSERT_TRUE(synthesizer.currentUtterance());
        EXPECT_EQ(synthesizer.currentUtterance()->speechString, "Hello");
        // As long as the word takes, heard or not; silent output only as long as rendering.
        ASSERT_TRUE(MainQueue::runUntil([&] { return finished; }, std::chrono::seconds(10)));
        EXPECT_TRUE(started);
        EXPECT_FALSE(synthesizer.isSpeaking());
        EXPECT_LE(silent, 1);
        // Only Silent and NoDevice have a fixed answer: Silent never says so, and NoDevice says so
        // once.
        if (c.saysSilent) {
            EXPECT_EQ(silent, *c.saysSilent ? 1 : 0);
        }
    }
}

TEST(SpeechSynthesizer, StopAtAWordBoundaryCancelsAndTheNextUtteranceSpeaks) {
    SpeechSynthesizer synthesizer(nullptr, SpeechSynthesizer::Output::Silent);
    int finished = 0, cancelled = 0;
    QObject::connect(&synthesizer, &SpeechSynthesizer::didFinish, [&] { ++finished; });
    QObject::connect(&synthesizer, &SpeechSynthesizer::didCancel, [&] { ++cancelled; });
    // Fifty copies of the long text keep the first utterance speaking while the second waits in
    // the queue.
    synthesizer.speak(SpeechUtterance(longText.repeated(50)));
    synthesizer.speak(SpeechUtterance(QStringLiteral("queued and dropped")));
    // It returns true because something is speaking. The stop cancels the current utterance and
    // drops the queued one.
    EXPECT_TRUE(synthesizer.stopSpeaking(SpeechBoundary::Word));
    ASSERT_TRUE(MainQueue::runUntil([&] { return cancelled == 1; }, std::chrono::seconds(10)));
    EXPECT_FALSE(synthesizer.isSpeaking()) << "what was queued is dropped";
    // With nothing speaking or queued, stopSpeaking returns false.
    EXPECT_FALSE(synthesizer.stopSpeaking(SpeechBoundary::Word)) << "nothing left to stop";

    synthesizer.speak(SpeechUtterance(QStringLiteral("again")));
    ASSERT_TRUE(MainQueue::runUntil([&] { return finished == 1; }, std::chrono::seconds(10)));
    // The dropped utterance and the new one add no further cancel.
    EXPECT_EQ(cancelled, 1);
}

TEST(SpeechSynthesizer, AnUtteranceLastsAsLongAsItIsSpokenHeardOrNot) {
    for (const auto output : {SpeechSynthesizer::Output::NoDevice, SpeechSynthesizer::Output::Device}) {
        SCOPED_TRACE(int(output));
        // Minutes of speech, which the engine renders in well under a second.
        SpeechSynthesizer speaking(nullptr, output);
        bool started = false;
        int cancelled = 0;
        QObject::connect(&speaking, &SpeechSynthesizer::didStart, [&] { started = true; });
        QObject::connect(&speaking, &SpeechSynthesizer::didCancel, [&] { ++cancelled; });
        speaking.speak(SpeechUtterance(longText.repeated(50)));
        ASSERT_TRUE(MainQueue::runUntil([&] { return started; }));
        // For a whole second speaking stays true, so the utterance keeps to speech pace even
        // without a device.
        EXPECT_FALSE(MainQueue::runUntil([&] { return !speaking.isSpeaking(); }, std::chrono::seconds(1)))
            << "still at its first words, with or without an audio output";
        EXPECT_TRUE(speaking.stopSpeaking(SpeechBoundary::Word));
        EXPECT_TRUE(MainQueue::runUntil([&] { return cancelled == 1; }, std::chrono::seconds(10)));
    }
}

TEST(SpeechSynthesizer, AnOutputThatStopsPlayingEndsItsUtteranceAndHoldsUpNoOtherSynthesizer) {
    // Its output plays a second of a long text, then hangs: the engine, minutes ahead of it, would
    // wait for it for ever.
    SpeechSynthesizer stalled([](int sampleRate) {
        return std::make_unique<FakeSpeechOutput>(sampleRate, qint64(sampleRate) * 2);
    });
    bool started = false;
    int finished = 0;
    int cancelled = 0;
    QObject::connect(&stalled, &SpeechSynthesizer::didStart, [&] { started = true; });
    QObject::connect(&stalled, &SpeechSynthesizer::didFinish, [&] { ++finished; });
    QObject::connect(&stalled, &SpeechSynthesizer::didCancel, [&] { ++cancelled; });
    stalled.speak(SpeechUtterance(longText.repeated(50)));
    ASSERT_TRUE(MainQueue::runUntil([&] { return started; }));

    // other shares the engine with the stalled synthesizer and must still finish within 30
    // seconds.
    SpeechSynthesizer other(nullptr, SpeechSynthesizer::Output::Silent);
    int otherFinished = 0;
    QObject::connect(&other, &SpeechSynthesizer::didFinish, [&] { ++otherFinished; });
    other.speak(SpeechUtterance(fiveWords));
    EXPECT_TRUE(MainQueue::runUntil([&] { return otherFinished == 1; }, std::chrono::seconds(30)))
        << "held up behind the utterance whose output stopped";
    EXPECT_TRUE(MainQueue::runUntil([&] { return cancelled == 1; }, std::chrono::seconds(30)))
        << "the utterance goes on while nothing plays it";
    // The stalled utterance ends with didCancel and never with didFinish.
    EXPECT_EQ(finished, 0) << "cut short by its output, not spoken to its end";
    EXPECT_FALSE(stalled.isSpeaking());
}

TEST(SpeechSynthesizer, AProcessQuitsCleanlyInTheMiddleOfSpeech) {
    // The end of the process races the engine's worker: a few runs.
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(TestEnvironment::runHelper({QStringLiteral("quit-while-speaking")}), "true\n") << run;
}

TEST(SpeechSynthesizer, DestroyedMidSpeechLeavesTheEngineReady) {
    {
        // Destroyed at the end of this block once speech has started, while its render is still
        // running.
        auto synthesizer = std::make_unique<SpeechSynthesizer>(nullptr, SpeechSynthesizer::Output::Device);
        bool started = false;
        QObject::connect(synthesizer.get(), &SpeechSynthesizer::didStart, [&] { started = true; });
        synthesizer->speak(SpeechUtterance(longText.repeated(50)));
        ASSERT_TRUE(MainQueue::runUntil([&] { return started; }));
    }
    // Lets any work queued by the destruction run before the engine is used again.
    MainQueue::runUntilIdle();
    // A full render of all five words shows the shared renderer was left free and working.
    const auto after = rendered(fiveWords);
    EXPECT_EQ(after->wordStarts().size(), 5u);
}
