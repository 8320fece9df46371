/*
 * Opens the default audio output for mono 16-bit speech at the given sample rate and wraps its
 * sink with the device it is pushed through. open answers null when there is no output, the format
 * is unsupported or the sink does not start, and warns in each case. bytesFree and bytesQueued
 * report room and backlog in the sink's buffer, write pushes bytes to the device, and failed
 * reports only open and fatal errors.
 */
#include "AudioSinkSpeechOutput.h"

#include "SpeechLogging.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <mutex>

namespace {

// Small, so that what has been handed to the output is close to what has been heard.
constexpr int bufferMilliseconds = 100;

} // namespace

void AudioSinkSpeechOutput::sayOnceThatNothingIsHeard() {
    // call_once makes the missing-output warning appear once per process, however many times open
    // fails.
    static std::once_flag once;
    std::call_once(once, [] { qCWarning(lcSpeech) << "No audio output: speech plays silently"; });
}

std::unique_ptr<SpeechOutput> AudioSinkSpeechOutput::open(int sampleRate) {
    const QAudioDevice out = QMediaDevices::defaultAudioOutput();
    if (out.isNull()) {
        sayOnceThatNothingIsHeard();
        return nullptr;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!out.isFormatSupported(format)) {
        qCWarning(lcSpeech) << "The audio output cannot play the speech format; speech plays silently";
        return nullptr;
    }
    auto sink = std::make_unique<QAudioSink>(out, format);
    // Two bytes per mono Int16 sample for 100 ms; at 22050 Hz that is 22050 * 2 * 100 / 1000 =
    // 4410 bytes.
    sink->setBufferSize(qsizetype(sampleRate) * 2 * bufferMilliseconds / 1000);
    QIODevice *device = sink->start();
    if (!device || sink->error() != QAudio::NoError) {
        sayOnceThatNothingIsHeard();
        return nullptr;
    }
    return std::unique_ptr<SpeechOutput>(new AudioSinkSpeechOutput(std::move(sink), device));
}

AudioSinkSpeechOutput::AudioSinkSpeechOutput(std::unique_ptr<QAudioSink> sink, QIODevice *device)
    : sink(std::move(sink)), device(device) {}

AudioSinkSpeechOutput::~AudioSinkSpeechOutput() {
    sink->stop();
}

qint64 AudioSinkSpeechOutput::bytesFree() const {
    return sink->bytesFree();
}

qint64 AudioSinkSpeechOutput::bytesQueued() const {
    // Clamped at zero so a free count above the buffer size never reads as a negative backlog.
    return std::max<qint64>(0, sink->bufferSize() - sink->bytesFree());
}

qint64 AudioSinkSpeechOutput::write(const QByteArray &bytes) {
    return device->write(bytes);
}

bool AudioSinkSpeechOutput::failed() const {
    return sink->error() == QAudio::OpenError || sink->error() == QAudio::FatalError;
}
