#pragma once

#include "DispatchQueue.h"
#include "TextRecognizer.h"

#include <deque>
#include <mutex>
#include <vector>

// A recognizer that answers with prepared outcomes in turn (an error once they run out),
// on the main queue as the real one does, and keeps the images it was given. Callable from any
// thread; read the fields while no call is running.
class FakeTextRecognizer final : public TextRecognizer {
public:
    struct Outcome {
        std::optional<RecognizedText> text;
        std::optional<QString> error;
    };

    std::deque<Outcome> outcomes;
    std::vector<QImage> images;

    void process(const QImage &image, Completion completion) override {
        std::lock_guard lock(mutex);
        images.push_back(image);
        Outcome outcome{std::nullopt, QStringLiteral("no prepared outcome")};
        if (!outcomes.empty()) {
            outcome = std::move(outcomes.front());
            outcomes.pop_front();
        }
        DispatchQueue::main().async([outcome = std::move(outcome), completion = std::move(completion)] {
            completion(outcome.text, outcome.error);
        });
    }

private:
    std::mutex mutex;
};
