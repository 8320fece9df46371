#pragma once

#include <QByteArray>
#include <QtGlobal>

// Where a synthesizer plays an utterance: 16-bit mono samples at the engine's rate, taken as fast
// as it has room and played at its own pace. The audio device in the app; tests inject their own.
// Used on the main thread only.
class SpeechOutput {
public:
    SpeechOutput() = default;
    virtual ~SpeechOutput() = default;
    SpeechOutput(const SpeechOutput &) = delete;
    SpeechOutput &operator=(const SpeechOutput &) = delete;

    // Bytes it would take now.
    virtual qint64 bytesFree() const = 0;
    // Bytes taken and not yet played.
    virtual qint64 bytesQueued() const = 0;
    // Takes what it has room for; answers how many bytes it took.
    virtual qint64 write(const QByteArray &bytes) = 0;
    // True once it can play nothing more (its device went away).
    virtual bool failed() const = 0;
};
