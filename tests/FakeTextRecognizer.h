#pragma once

#include "TextRecognizer.h"

#include <QList>

#include <mutex>

// A recognizer for tests: it keeps each request until the test answers it, or answers at once
// with a fixed result when one is set.
class FakeTextRecognizer final : public TextRecognizer {
public:
    void process(const QImage &image, Completion completion) override;
    // Drops the waiting requests unanswered.
    void cancel() override;
    int cancels() const;

    // Answers the oldest waiting request on the main queue; false when none waits.
    bool answer(std::optional<RecognizedText> result, std::optional<QString> error = std::nullopt);
    int requests() const;
    int waiting() const;
    QImage lastImage() const;

    // Every later request is answered with this result.
    void answerAlways(RecognizedText result);

private:
    mutable std::mutex mutex;
    QList<Completion> pending;
    QImage last;
    int count = 0;
    int cancelCount = 0;
    std::optional<RecognizedText> fixed;
};
