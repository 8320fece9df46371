/*
 * Shares an utterance's samples between the rendering worker and the player under one mutex.
 * Positions are absolute sample numbers, and pcm holds only those from `first` on. The `room`
 * condition variable wakes a worker blocked in append() whenever setPlayed, stopAtWordBoundary or
 * cancel may let rendering go on or end.
 */
#include "SpeechStream.h"

#include <algorithm>

// False after cancel, or once rendering has reached the fixed end.
bool SpeechStream::wantsMoreLocked() const {
    return !cancelled && !(cut && renderedLocked() >= *cut);
}

// With ahead 4800 and 1000 played, rendering may go on while fewer than 5800 samples are rendered.
bool SpeechStream::mayRenderLocked() const {
    // A stop renders up to its word, however far ahead of playback that lies.
    return !ahead || cut || cutAfter || renderedLocked() - played < *ahead;
}

bool SpeechStream::append(const std::int16_t *samples, std::size_t count) {
    std::unique_lock lock(mutex);
    if (cancelled)
        return false;
    // The samples are stored before waiting, so a piece is never lost when the wait ends in a
    // stop.
    pcm.insert(pcm.end(), samples, samples + count);
    room.wait(lock, [this] { return !wantsMoreLocked() || mayRenderLocked(); });
    return wantsMoreLocked();
}

void SpeechStream::addWordStart(std::int64_t sample) {
    std::lock_guard lock(mutex);
    words.push_back(sample);
    // The first word starting after the played position fixes the end, and the pending stop is
    // then done.
    if (cutAfter && sample > *cutAfter) {
        cut = sample;
        cutAfter.reset();
    }
}

void SpeechStream::finishRendering() {
    std::lock_guard lock(mutex);
    rendered = true;
    // A stop waiting for a word that never came: the last word plays to its end.
    cutAfter.reset();
}

bool SpeechStream::isCancelled() const {
    std::lock_guard lock(mutex);
    return cancelled;
}

std::int64_t SpeechStream::playableLocked() const {
    return cut ? std::min(renderedLocked(), *cut) : renderedLocked();
}

std::int64_t SpeechStream::availableSamples() const {
    std::lock_guard lock(mutex);
    return playableLocked();
}

QByteArray SpeechStream::read(std::int64_t from, std::int64_t maxSamples) const {
    std::lock_guard lock(mutex);
    // A negative maxSamples reads nothing; `from < first` means those samples were already let go.
    const std::int64_t to = std::min(playableLocked(), from + std::max<std::int64_t>(0, maxSamples));
    if (from < first || from >= to)
        return {};
    return QByteArray(reinterpret_cast<const char *>(pcm.data() + (from - first)),
                      qsizetype((to - from) * 2));
}

bool SpeechStream::isComplete() const {
    std::lock_guard lock(mutex);
    return cancelled || rendered || (cut && renderedLocked() >= *cut);
}

void SpeechStream::setPlayed(std::int64_t samples) {
    {
        std::lock_guard lock(mutex);
        // Clamping keeps `played` from moving back or past what was rendered.
        played = std::clamp(samples, played, renderedLocked());
        // Dropped once the played part is as long as the rest, so each sample moves about once.
        if (played - first >= renderedLocked() - played) {
            pcm.erase(pcm.begin(), pcm.begin() + (played - first));
            first = played;
        }
    }
    room.notify_all();
}

void SpeechStream::stopAtWordBoundary(std::int64_t playedSamples) {
    {
        std::lock_guard lock(mutex);
        if (cancelled || cut)
            return;
        // Word starts arrive in rendering order, so they are sorted; with starts {0, 4000, 9000}
        // and 5000 played, the end is 9000.
        const auto next = std::upper_bound(words.begin(), words.end(), playedSamples);
        if (next != words.end())
            cut = *next;
        else if (rendered)
            cut = renderedLocked();
        else
            cutAfter = playedSamples;
    }
    room.notify_all();
}

void SpeechStream::cancel() {
    {
        std::lock_guard lock(mutex);
        cancelled = true;
        // Fixes the end at what was rendered, or earlier if a stop already fixed it, so reads stop
        // there.
        cut = std::min(cut.value_or(renderedLocked()), renderedLocked());
    }
    room.notify_all();
}

std::optional<std::int64_t> SpeechStream::end() const {
    std::lock_guard lock(mutex);
    return cut;
}

std::vector<std::int64_t> SpeechStream::wordStarts() const {
    std::lock_guard lock(mutex);
    return words;
}

std::int64_t SpeechStream::heldSamples() const {
    std::lock_guard lock(mutex);
    return std::int64_t(pcm.size());
}
