#pragma once

#include <atomic>
#include <memory>

// One recognition asked of a TextRecognizer, held by whoever asked for it; copies are the same
// request. Cancelling it stops this recognition alone: other requests, whoever asked for them,
// run and complete as before.
class RecognitionRequest {
public:
    // No request: cancelling it does nothing.
    RecognitionRequest() = default;
    // A new request, not cancelled; recognizers hand one out for each recognition.
    static RecognitionRequest create();

    // Its completion never runs after this, and the engine stops reading it as soon as it can.
    // Callable from any thread, any number of times.
    void cancel() const;
    bool isCancelled() const;

private:
    std::shared_ptr<std::atomic<bool>> cancelled;
};
