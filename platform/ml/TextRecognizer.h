#pragma once

#include "RecognitionRequest.h"
#include "RecognizedText.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Reads printed Latin-script text in an image. The screens call this interface through the
// services they are given: the app's is the shared one, tests hand their own.
class TextRecognizer {
public:
    // Gets the result, or none and an error. Always runs on the main queue, never inside process().
    using Completion = std::function<void(std::optional<RecognizedText>, std::optional<QString> error)>;

    virtual ~TextRecognizer() = default;

    // Callable from any thread; recognitions run one at a time in the order they were asked for.
    // The answer is the caller's to cancel.
    virtual RecognitionRequest process(const QImage &image, Completion completion) = 0;

    // The recognizer the app uses: the on-device engine, created on the first call from whichever
    // thread comes first.
    static std::shared_ptr<TextRecognizer> shared();
};
