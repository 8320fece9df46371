#pragma once

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// The samples of one utterance as the speech engine renders them (16-bit mono), with the sample
// at which each word starts. The engine's worker appends; the player reads. Safe across threads.
//
// With a bound on how far rendering may run ahead of playback, the worker waits in append() once
// that much lies unplayed, and goes on as the player reports what it has played: a long text then
// takes memory for a few seconds of speech, not for all of it. Played samples are dropped.
//
// Stopping at a word boundary lets the word being played finish: the stream ends at the start of
// the next word after the played position. When that word has not been rendered yet, rendering
// runs on to it without waiting for playback, the end is fixed as soon as it comes, and rendering
// stops there.
class SpeechStream {
public:
    // No bound: everything is kept, and rendering never waits.
    explicit SpeechStream(int sampleRate, std::optional<std::int64_t> renderAheadSamples = std::nullopt)
        : rate(sampleRate), ahead(renderAheadSamples) {}

    int sampleRate() const { return rate; }

    // Worker side. append() answers false once no more samples are wanted (cut or cancelled); with
    // a bound it returns only once there is room for more, or none is wanted.
    bool append(const std::int16_t *samples, std::size_t count);
    void addWordStart(std::int64_t sample);
    void finishRendering();
    bool isCancelled() const;

    // Player side.
    // Samples that may be played: rendered, and before the end once one is fixed.
    std::int64_t availableSamples() const;
    // Up to `maxSamples` playable samples from `from`, as bytes; none when `from` has been
    // played and let go.
    QByteArray read(std::int64_t from, std::int64_t maxSamples) const;
    // True once no further samples will become available.
    bool isComplete() const;
    // Everything before `samples` has been played: it may be let go, and rendering may run on.
    void setPlayed(std::int64_t samples);
    void stopAtWordBoundary(std::int64_t playedSamples);
    void cancel();

    // The end fixed by a stop, if any.
    std::optional<std::int64_t> end() const;
    std::vector<std::int64_t> wordStarts() const;
    // Samples held in memory: rendered and not yet played.
    std::int64_t heldSamples() const;

private:
    std::int64_t renderedLocked() const { return first + std::int64_t(pcm.size()); }
    std::int64_t playableLocked() const;
    bool wantsMoreLocked() const;
    bool mayRenderLocked() const;

    const int rate;
    const std::optional<std::int64_t> ahead;
    mutable std::mutex mutex;
    std::condition_variable room;
    std::vector<std::int16_t> pcm; // the samples from `first` on
    std::int64_t first = 0;
    std::int64_t played = 0;
    std::vector<std::int64_t> words;
    std::optional<std::int64_t> cut;
    std::optional<std::int64_t> cutAfter; // a stop waiting for the next word to be rendered
    bool rendered = false;
    bool cancelled = false;
};
