#pragma once

#include "TextRecognizer.h"

#include <QList>

#include <mutex>

// A recognizer for tests: it keeps each request until the test answers it, or answers at once
// with a fixed result when one is set.
class FakeTextRecognizer final : public TextRecognizer {
public:
    RecognitionRequest process(const QImage &image, Completion completion) override;
    // The requests given out that their askers have cancelled.
    int cancels() const;

    // Answers the oldest waiting request that is not cancelled on the main queue; false when none
    // waits. Cancelled ones are dropped unanswered.
    bool answer(std::optional<RecognizedText> result, std::optional<QString> error = std::nullopt);
    int requests() const;
    // The requests waiting for an answer, not cancelled.
    int waiting() const;
    QImage lastImage() const;

    // Every later request is answered with this result.
    void answerAlways(RecognizedText result);

private:
    struct Pending {
        RecognitionRequest request;
        Completion completion;
    };

    mutable std::mutex mutex;
    QList<Pending> pending;
    QList<RecognitionRequest> issued;
    QImage last;
    std::optional<RecognizedText> fixed;
};
