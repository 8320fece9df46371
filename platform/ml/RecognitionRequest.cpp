/*
 * Copies of a request share one atomic flag, so cancelling any copy cancels them all.
 */
#include "RecognitionRequest.h"

RecognitionRequest RecognitionRequest::create() {
    RecognitionRequest request;
    request.cancelled = std::make_shared<std::atomic<bool>>(false);
    return request;
}

void RecognitionRequest::cancel() const {
    // A default request has no flag, so cancelling it does nothing.
    if (cancelled)
        cancelled->store(true);
}

bool RecognitionRequest::isCancelled() const {
    // Without a flag, a request never reads as cancelled.
    return cancelled && cancelled->load();
}
