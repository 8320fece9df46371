#pragma once

#include "SpeechOutput.h"
#include "SpeechUtterance.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

enum class SpeechBoundary { Immediate, Word };

// Speaks utterances one after another: rendered off the main thread by the shared speech engine,
// a few seconds ahead of what has been played, and played on the default audio output. Without an
// audio output the utterances play into silence at their own pace, as on a muted device: an
// utterance lasts as long, and stops at the same word, whether it is heard or not; the caller is
// told with playsSilently(). Lives on the main thread; nothing outlives it that could call it.
class SpeechSynthesizer : public QObject {
    Q_OBJECT
public:
    enum class Output {
        Device,   // the default audio output, or silence at the speech's pace when there is none
        NoDevice, // as Device on a machine without an audio output
        Silent,   // rendered, never played: an utterance ends as soon as it is rendered
    };

    // Opens the output an utterance plays on, for the engine's sample rate; none: the utterance
    // plays into silence, as without an audio output.
    using OutputFactory = std::function<std::unique_ptr<SpeechOutput>(int sampleRate)>;

    explicit SpeechSynthesizer(QObject *parent = nullptr, Output output = Output::Device);
    // Plays on the outputs `openOutput` opens, one for each utterance.
    explicit SpeechSynthesizer(OutputFactory openOutput, QObject *parent = nullptr);
    ~SpeechSynthesizer() override;

    // Queued after what is being spoken.
    void speak(const SpeechUtterance &utterance);
    // Drops what is queued; Word lets the word being spoken finish. Answers whether anything was
    // being spoken.
    bool stopSpeaking(SpeechBoundary boundary);
    bool isSpeaking() const;
    // The utterance being spoken.
    std::optional<SpeechUtterance> currentUtterance() const;

signals:
    // The first samples of an utterance are rendered.
    void didStart();
    // The utterance that has just started plays into silence: there is no audio output to play it
    // on.
    void playsSilently();
    void didFinish();
    void didCancel();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};
