#include "SpeechSynthesizer.h"

#include "AudioSinkSpeechOutput.h"
#include "DispatchQueue.h"
#include "SpeechLogging.h"
#include "SpeechRenderer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace {

// About what an output holds: what has been handed to it and not yet heard.
constexpr int outputBufferMilliseconds = 100;
constexpr int pumpIntervalMilliseconds = 10;
// An output that stops taking samples must not keep the utterance going for ever.
constexpr qint64 drainGraceMilliseconds = 1000;
// An output that holds samples and plays none of them for this long has stopped: the utterance
// ends there, cut short. Rendering waits for playback, and every other synthesizer waits for the
// engine, so it must not wait for ever.
constexpr qint64 stallGraceMilliseconds = 3000;
// How far rendering runs ahead of playback: enough that the engine's bursts keep the output fed,
// little enough that a long text takes no more memory than a short one.
constexpr int renderAheadSeconds = 3;

} // namespace

class SpeechSynthesizer::Impl {
public:
    Impl(SpeechSynthesizer *owner, Output output, OutputFactory openOutput)
        : q(owner), output(output), openOutput(std::move(openOutput)) {
        timer.setInterval(pumpIntervalMilliseconds);
        QObject::connect(&timer, &QTimer::timeout, q, [this] { pump(); });
    }

    ~Impl() {
        if (stream)
            stream->cancel();
    }

    void start();
    void pump();
    void finish();
    std::int64_t playedSamples() const;
    bool outputStalled();

    SpeechSynthesizer *q;
    const Output output;
    const OutputFactory openOutput; // none: nothing plays
    std::deque<SpeechUtterance> pending;
    std::optional<SpeechUtterance> current;
    std::shared_ptr<SpeechStream> stream;
    std::unique_ptr<SpeechOutput> sink; // while an utterance plays on it
    std::int64_t written = 0;
    bool started = false;
    bool stopping = false;
    QElapsedTimer draining; // since everything playable was handed to the output
    // Since the output last played something, or held nothing to play.
    QElapsedTimer sincePlayed;
    std::int64_t lastPlayed = 0;
    // Without an output device, what has been "played" into silence: the utterance keeps its own
    // pace, as on a muted device, so that it lasts, and stops at words, as it would be heard.
    QElapsedTimer silence;
    QTimer timer;
};

void SpeechSynthesizer::Impl::start() {
    if (current || pending.empty())
        return;
    current = std::move(pending.front());
    pending.pop_front();
    SpeechRenderer &renderer = SpeechRenderer::shared();
    stream = std::make_shared<SpeechStream>(renderer.sampleRate(),
                                            std::int64_t(renderer.sampleRate()) * renderAheadSeconds);
    written = 0;
    started = false;
    stopping = false;
    draining.invalidate();
    sincePlayed.invalidate();
    lastPlayed = 0;
    silence.invalidate();
    if (renderer.sampleRate() > 0 && openOutput)
        sink = openOutput(renderer.sampleRate());
    // The worker wakes the main thread when it has rendered more; one wake-up at a time is enough.
    auto wakePending = std::make_shared<std::atomic<bool>>(false);
    QPointer<SpeechSynthesizer> self(q);
    std::weak_ptr<SpeechStream> target = stream;
    auto progress = [self, wakePending, target] {
        if (wakePending->exchange(true))
            return;
        DispatchQueue::main().async([self, wakePending, target] {
            wakePending->store(false);
            if (self && self->d->stream && self->d->stream == target.lock())
                self->d->pump();
        });
    };
    const std::optional<QString> voice =
        current->voice ? std::optional(current->voice->identifier) : std::nullopt;
    renderer.render(stream, current->speechString, voice, SpeechRenderer::wordsPerMinute(current->rate),
                    std::move(progress));
    timer.start();
}

std::int64_t SpeechSynthesizer::Impl::playedSamples() const {
    if (silence.isValid())
        return std::min<std::int64_t>(written, silence.elapsed() * stream->sampleRate() / 1000);
    if (!sink)
        return written;
    return std::max<std::int64_t>(0, written - sink->bytesQueued() / 2);
}

bool SpeechSynthesizer::Impl::outputStalled() {
    const std::int64_t played = playedSamples();
    if (!sincePlayed.isValid() || played > lastPlayed || sink->bytesQueued() == 0) {
        lastPlayed = played;
        sincePlayed.start();
        return false;
    }
    return sincePlayed.elapsed() > stallGraceMilliseconds;
}

void SpeechSynthesizer::Impl::pump() {
    if (!stream)
        return;
    const std::int64_t available = stream->availableSamples();
    if (!started && available > 0) {
        started = true;
        const bool silent = !sink && output != Output::Silent;
        if (silent)
            silence.start();
        emit q->didStart();
        if (stream && silent)
            emit q->playsSilently();
        if (!stream)
            return; // stopped from a handler
    }
    if (sink) {
        const std::int64_t room = sink->bytesFree() / 2;
        if (room > 0 && written < available) {
            const QByteArray bytes = stream->read(written, room);
            const qint64 taken = sink->write(bytes);
            if (taken > 0)
                written += taken / 2;
        }
        if (sink->failed()) {
            AudioSinkSpeechOutput::sayOnceThatNothingIsHeard();
            sink.reset();
        } else if (outputStalled()) {
            qCWarning(lcSpeech) << "The audio output stopped playing; the rest of the utterance is dropped";
            stopping = true;
            stream->cancel();
            finish();
            return;
        }
    } else {
        written = available;
    }
    // Played samples are let go, and rendering runs on.
    stream->setPlayed(playedSamples());
    if (!stream->isComplete())
        return;
    const std::int64_t end = stream->availableSamples();
    if (sink && written >= end && !draining.isValid())
        draining.start();
    const qint64 outputMilliseconds = qint64(outputBufferMilliseconds) + drainGraceMilliseconds;
    if (playedSamples() >= end || (draining.isValid() && draining.elapsed() > outputMilliseconds))
        finish();
}

void SpeechSynthesizer::Impl::finish() {
    timer.stop();
    sink.reset();
    stream.reset();
    current.reset();
    const bool cancelled = stopping;
    stopping = false;
    QPointer<SpeechSynthesizer> self(q);
    if (cancelled)
        emit q->didCancel();
    else
        emit q->didFinish();
    if (self)
        start();
}

SpeechSynthesizer::SpeechSynthesizer(QObject *parent, Output output)
    : QObject(parent),
      d(std::make_unique<Impl>(this, output,
                               output == Output::Device ? OutputFactory(&AudioSinkSpeechOutput::open)
                                                        : OutputFactory())) {}

SpeechSynthesizer::SpeechSynthesizer(OutputFactory openOutput, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(this, Output::Device, std::move(openOutput))) {}

SpeechSynthesizer::~SpeechSynthesizer() = default;

void SpeechSynthesizer::speak(const SpeechUtterance &utterance) {
    d->pending.push_back(utterance);
    d->start();
}

bool SpeechSynthesizer::stopSpeaking(SpeechBoundary boundary) {
    if (!d->current && d->pending.empty())
        return false;
    d->pending.clear();
    if (!d->stream)
        return true;
    d->stopping = true;
    if (boundary == SpeechBoundary::Immediate) {
        d->stream->cancel();
        d->finish();
    } else {
        d->stream->stopAtWordBoundary(d->playedSamples());
        d->pump();
    }
    return true;
}

bool SpeechSynthesizer::isSpeaking() const {
    return d->current.has_value() || !d->pending.empty();
}

std::optional<SpeechUtterance> SpeechSynthesizer::currentUtterance() const {
    return d->current;
}
