/*
 * Stands in for an audio device: it accepts bytes while its buffer has room and counts them as
 * played at the byte rate from the first write, never past what it took or `playableBytes`.
 */
#include "FakeSpeechOutput.h"

#include <algorithm>

// At 16000 samples a second this gives 32000 bytes a second and a 3200-byte buffer.
FakeSpeechOutput::FakeSpeechOutput(int sampleRate, qint64 playableBytes)
    : bytesPerSecond(qint64(sampleRate) * 2), bufferBytes(bytesPerSecond / 10), playableBytes(playableBytes) {
}

qint64 FakeSpeechOutput::played() const {
    if (!playing.isValid())
        return 0;
    return std::min({taken, playableBytes, playing.elapsed() * bytesPerSecond / 1000});
}

qint64 FakeSpeechOutput::bytesQueued() const {
    return taken - played();
}

qint64 FakeSpeechOutput::bytesFree() const {
    return bufferBytes - bytesQueued();
}

qint64 FakeSpeechOutput::write(const QByteArray &bytes) {
    // Rounded down to whole two-byte samples: with 5 bytes free, 4 are taken.
    const qint64 n = std::min<qint64>(bytes.size(), bytesFree()) / 2 * 2;
    if (n > 0 && !playing.isValid())
        playing.start();
    taken += n;
    return n;
}

bool FakeSpeechOutput::failed() const {
    return false;
}
