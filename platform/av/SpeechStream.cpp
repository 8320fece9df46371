#include "SpeechStream.h"

#include <algorithm>

bool SpeechStream::append(const std::int16_t *samples, std::size_t count) {
    std::lock_guard lock(mutex);
    if (cancelled)
        return false;
    pcm.insert(pcm.end(), samples, samples + count);
    return !(cut && std::int64_t(pcm.size()) >= *cut);
}

void SpeechStream::addWordStart(std::int64_t sample) {
    std::lock_guard lock(mutex);
    words.push_back(sample);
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
    const auto size = std::int64_t(pcm.size());
    return cut ? std::min(size, *cut) : size;
}

std::int64_t SpeechStream::availableSamples() const {
    std::lock_guard lock(mutex);
    return playableLocked();
}

QByteArray SpeechStream::read(std::int64_t from, std::int64_t maxSamples) const {
    std::lock_guard lock(mutex);
    const std::int64_t to = std::min(playableLocked(), from + std::max<std::int64_t>(0, maxSamples));
    if (from < 0 || from >= to)
        return {};
    return QByteArray(reinterpret_cast<const char *>(pcm.data() + from), qsizetype((to - from) * 2));
}

bool SpeechStream::isComplete() const {
    std::lock_guard lock(mutex);
    return cancelled || rendered || (cut && std::int64_t(pcm.size()) >= *cut);
}

void SpeechStream::stopAtWordBoundary(std::int64_t playedSamples) {
    std::lock_guard lock(mutex);
    if (cancelled || cut)
        return;
    const auto next = std::upper_bound(words.begin(), words.end(), playedSamples);
    if (next != words.end())
        cut = *next;
    else if (rendered)
        cut = std::int64_t(pcm.size());
    else
        cutAfter = playedSamples;
}

void SpeechStream::cancel() {
    std::lock_guard lock(mutex);
    cancelled = true;
    cut = std::min<std::int64_t>(cut.value_or(std::int64_t(pcm.size())), std::int64_t(pcm.size()));
}

std::optional<std::int64_t> SpeechStream::end() const {
    std::lock_guard lock(mutex);
    return cut;
}

std::vector<std::int64_t> SpeechStream::wordStarts() const {
    std::lock_guard lock(mutex);
    return words;
}
