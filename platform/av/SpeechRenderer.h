#pragma once

#include "SpeechStream.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The speech engine: renders text into memory with the start of every word. The engine keeps
// process-wide state, so one renderer serves the process and does all its work, one utterance at
// a time, on its own worker thread. A stream that bounds how far rendering runs ahead of playback
// holds the worker while it plays: the next utterance is rendered once it has been played (or
// stopped).
class SpeechRenderer {
public:
    struct Voice {
        QString identifier;
        QStringList languages; // lower case, as the engine names them ("en-us", "nb")
    };

    static SpeechRenderer &shared();
    ~SpeechRenderer();
    SpeechRenderer(const SpeechRenderer &) = delete;
    SpeechRenderer &operator=(const SpeechRenderer &) = delete;

    // 0 when the engine could not start (it then renders nothing).
    int sampleRate() const;
    const std::vector<Voice> &voices() const;

    // The engine's speed for an utterance rate: the default rate is the engine's normal speed,
    // other rates in proportion, within the engine's limits. A rate that is no number (a stored
    // speed that does not read as one) gives the normal speed.
    static int wordsPerMinute(float rate);

    // Renders on the worker into `stream` with the voice (none: the default voice), calling
    // `progress` on the worker after each piece of samples and once at the end. Returns at once.
    void render(std::shared_ptr<SpeechStream> stream, const QString &text,
                const std::optional<QString> &voiceIdentifier, int wordsPerMinute,
                std::function<void()> progress = {});

private:
    SpeechRenderer();
    class Impl;
    std::unique_ptr<Impl> d;
};
