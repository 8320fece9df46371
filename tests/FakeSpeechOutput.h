#pragma once

#include "SpeechOutput.h"

#include <QElapsedTimer>

// An audio output that plays in real time, through a buffer of a tenth of a second, the first
// `playableBytes` it is given, and then stops draining: what it holds stays, and it takes nothing
// more (a device that hangs).
class FakeSpeechOutput final : public SpeechOutput {
public:
    FakeSpeechOutput(int sampleRate, qint64 playableBytes);

    qint64 bytesFree() const override;
    qint64 bytesQueued() const override;
    qint64 write(const QByteArray &bytes) override;
    bool failed() const override;

private:
    qint64 played() const;

    const qint64 bytesPerSecond;
    const qint64 bufferBytes;
    const qint64 playableBytes;
    qint64 taken = 0;
    QElapsedTimer playing; // since the first samples came
};
