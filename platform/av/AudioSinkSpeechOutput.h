#pragma once

#include "SpeechOutput.h"

#include <memory>

class QAudioSink;
class QIODevice;

// The default audio output, through a small buffer: what has been handed to it is close to what
// has been heard, so a stop at a word boundary is heard there.
class AudioSinkSpeechOutput final : public SpeechOutput {
public:
    // None when the machine has no audio output, or it cannot play the format or start (said
    // once on the console).
    static std::unique_ptr<SpeechOutput> open(int sampleRate);
    // Said once a process: when there is no output, or the one playing goes away.
    static void sayOnceThatNothingIsHeard();
    ~AudioSinkSpeechOutput() override;

    qint64 bytesFree() const override;
    qint64 bytesQueued() const override;
    qint64 write(const QByteArray &bytes) override;
    bool failed() const override;

private:
    AudioSinkSpeechOutput(std::unique_ptr<QAudioSink> sink, QIODevice *device);

    std::unique_ptr<QAudioSink> sink;
    QIODevice *device; // the sink's, while it plays
};
