/*
 * Runs the speech engine on one worker queue. The constructor starts the engine on the worker and
 * blocks until the voice list is filled. render() queues a job that records its stream, sets voice
 * and speed, and synthesizes; synthCallback passes samples and word starts into that stream
 * through a RenderTarget given as user data. The destructor raises shuttingDown, cancels the
 * stream being rendered so a waiting append() returns, and then queues engine shut-down behind any
 * pending jobs.
 */
#include "SpeechRenderer.h"

#include "DispatchQueue.h"
#include "SpeechLogging.h"
#include "SpeechUtterance.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <mutex>

namespace {

// What one synthesis call's callback writes into.
struct RenderTarget {
    // These point into the render job's own captures, so they are used only during the synthesis
    // call that receives the target.
    SpeechStream *stream;
    const std::function<void()> *progress;
    const std::atomic<bool> *shuttingDown;
};

// Answers 0 to let the engine go on and 1 to make it stop synthesizing.
int synthCallback(short *wav, int count, espeak_EVENT *events) {
    auto *target = static_cast<RenderTarget *>(events ? events->user_data : nullptr);
    if (!target)
        return 0;
    // Word events come with (or before) the samples they point into.
    for (espeak_EVENT *event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type == espeakEVENT_WORD)
            target->stream->addWordStart(event->sample);
    }
    // append() may block until playback makes room, and answers false once the stream is cut or
    // cancelled; shut-down stops rendering either way.
    bool more = !target->shuttingDown->load();
    if (wav && count > 0)
        more =
            target->stream->append(reinterpret_cast<const std::int16_t *>(wav), std::size_t(count)) && more;
    else
        more = more && !target->stream->isCancelled();
    // Nobody is left to tell once the process ends.
    if (*target->progress && !target->shuttingDown->load())
        (*target->progress)();
    return more ? 0 : 1;
}

// Pieces of 20 ms keep the first sound close to the start of rendering.
constexpr int bufferMilliseconds = 20;

} // namespace

class SpeechRenderer::Impl {
public:
    // Stays 0 when the engine failed; render() then skips synthesis but still finishes the stream.
    int rate = 0;
    std::vector<Voice> voices;
    std::atomic<bool> shuttingDown{false};
    // The stream being rendered, which may be waiting for its playback: let go at shut-down.
    std::mutex renderingMutex;
    std::weak_ptr<SpeechStream> rendering;
    // Last: destroyed first, so queued work finishes before the rest goes.
    DispatchQueue worker{QStringLiteral("lumquist.speech")};
};

SpeechRenderer &SpeechRenderer::shared() {
    static SpeechRenderer renderer;
    return renderer;
}

SpeechRenderer::SpeechRenderer() : d(std::make_unique<Impl>()) {
    std::promise<void> ready;
    // Initialization runs on the worker like every other engine call; waiting on the promise keeps
    // `ready` alive for the job and has the voice list filled before shared() returns.
    d->worker.async([impl = d.get(), &ready] {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, bufferMilliseconds, nullptr,
                                           espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) {
            qCWarning(lcSpeech) << "The speech engine could not start; nothing will be spoken";
        } else {
            impl->rate = rate;
            espeak_SetSynthCallback(synthCallback);
            for (const espeak_VOICE *const *voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
                Voice entry{QString::fromUtf8((*voice)->identifier), {}};
                // Languages: a priority byte, then a name, repeated; an empty name ends the list.
                for (const char *language = (*voice)->languages; language && *language && language[1];) {
                    const char *name = language + 1;
                    entry.languages.append(QString::fromUtf8(name).toLower());
                    language = name + std::strlen(name) + 1;
                }
                impl->voices.push_back(std::move(entry));
            }
        }
        ready.set_value();
    });
    ready.get_future().wait();
}

SpeechRenderer::~SpeechRenderer() {
    // The flag is set first so callbacks already running stop. Cancelling wakes a worker held in
    // append() by a render-ahead bound; otherwise the termination job queued after it could never
    // run.
    d->shuttingDown = true;
    {
        std::lock_guard lock(d->renderingMutex);
        if (const std::shared_ptr<SpeechStream> stream = d->rendering.lock())
            stream->cancel();
    }
    d->worker.async([rate = d->rate] {
        if (rate > 0)
            espeak_Terminate();
    });
}

int SpeechRenderer::sampleRate() const {
    return d->rate;
}

const std::vector<SpeechRenderer::Voice> &SpeechRenderer::voices() const {
    return d->voices;
}

int SpeechRenderer::wordsPerMinute(float rate) {
    if (!std::isfinite(rate))
        rate = SpeechUtterance::defaultSpeechRate;
    // A rate of 0.5 gives espeakRATE_NORMAL and 1.0 twice that, before clamping to the engine's
    // range.
    const double scaled = std::round(double(espeakRATE_NORMAL) * double(rate) / 0.5);
    return int(std::clamp(scaled, double(espeakRATE_MINIMUM), double(espeakRATE_MAXIMUM)));
}

void SpeechRenderer::render(std::shared_ptr<SpeechStream> stream, const QString &text,
                            const std::optional<QString> &voiceIdentifier, int wordsPerMinute,
                            std::function<void()> progress) {
    // Captures a UTF-8 copy of the text, so the caller's string may go away before the job runs.
    d->worker.async([impl = d.get(), stream = std::move(stream), utf8 = text.toUtf8(), voiceIdentifier,
                     wordsPerMinute, progress = std::move(progress)] {
        {
            std::lock_guard lock(impl->renderingMutex);
            // Recorded even when nothing will be synthesized, so the destructor can always cancel
            // the current stream.
            impl->rendering = stream;
        }
        if (impl->rate > 0 && !stream->isCancelled() && !impl->shuttingDown) {
            const QByteArray voice = voiceIdentifier.value_or(QStringLiteral("en")).toUtf8();
            // An unknown voice falls back to English rather than keeping the previous utterance's
            // voice.
            if (espeak_SetVoiceByName(voice.constData()) != EE_OK)
                espeak_SetVoiceByName("en");
            espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
            RenderTarget target{stream.get(), &progress, &impl->shuttingDown};
            // The size counts the terminating NUL; position 0 with POS_CHARACTER starts at the
            // beginning of the text.
            espeak_Synth(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8, nullptr, &target);
        }
        // Runs on every path, so the player always sees the stream complete, even when the engine
        // is absent or the stream was cancelled.
        stream->finishRendering();
        if (progress && !impl->shuttingDown)
            progress();
    });
}
