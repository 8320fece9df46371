#pragma once

#include <QByteArray>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// The samples of one utterance as the speech engine renders them (16-bit mono), with the sample
// at which each word starts. The engine's worker appends; the player reads. Safe across threads.
//
// Stopping at a word boundary lets the word being played finish: the stream ends at the start of
// the next word after the played position. When that word has not been rendered yet, the end is
// fixed as soon as it is, and rendering stops there.
class SpeechStream {
public:
    explicit SpeechStream(int sampleRate) : rate(sampleRate) {}

    int sampleRate() const { return rate; }

    // Worker side. append() answers false once no more samples are wanted (cut or cancelled).
    bool append(const std::int16_t *samples, std::size_t count);
    void addWordStart(std::int64_t sample);
    void finishRendering();
    bool isCancelled() const;

    // Player side.
    // Samples that may be played: rendered, and before the end once one is fixed.
    std::int64_t availableSamples() const;
    // Up to `maxSamples` playable samples from `from`, as bytes.
    QByteArray read(std::int64_t from, std::int64_t maxSamples) const;
    // True once no further samples will become available.
    bool isComplete() const;
    void stopAtWordBoundary(std::int64_t playedSamples);
    void cancel();

    // The end fixed by a stop, if any.
    std::optional<std::int64_t> end() const;
    std::vector<std::int64_t> wordStarts() const;

private:
    std::int64_t playableLocked() const;

    const int rate;
    mutable std::mutex mutex;
    std::vector<std::int16_t> pcm;
    std::vector<std::int64_t> words;
    std::optional<std::int64_t> cut;
    std::optional<std::int64_t> cutAfter; // a stop waiting for the next word to be rendered
    bool rendered = false;
    bool cancelled = false;
};
