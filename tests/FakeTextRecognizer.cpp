/*
 * Records every request and image under one mutex, then either answers at once with the fixed
 * result or parks the request with its completion until `answer` is called. Both paths post the
 * completion to the main queue and skip it if the request was cancelled by then.
 */
#include "FakeTextRecognizer.h"

#include "DispatchQueue.h"

#include <algorithm>

RecognitionRequest FakeTextRecognizer::process(const QImage &image, Completion completion) {
    const RecognitionRequest request = RecognitionRequest::create();
    std::optional<RecognizedText> result;
    {
        std::lock_guard lock(mutex);
        issued.append(request);
        last = image;
        if (!fixed) {
            pending.append({request, std::move(completion)});
            return request;
        }
        // The fixed result is copied while the lock is held, and the completion is posted only
        // after the lock is released.
        result = fixed;
    }
    DispatchQueue::main().async([request, completion = std::move(completion), result] {
        if (!request.isCancelled())
            completion(result, std::nullopt);
    });
    return request;
}

bool FakeTextRecognizer::answer(std::optional<RecognizedText> result, std::optional<QString> error) {
    Pending next;
    {
        std::lock_guard lock(mutex);
        // Cancelled requests are purged first, so a cancelled one never takes the answer meant for
        // the next live request.
        pending.removeIf([](const Pending &waiting) { return waiting.request.isCancelled(); });
        if (pending.isEmpty())
            return false;
        next = pending.takeFirst();
    }
    DispatchQueue::main().async(
        [next = std::move(next), result = std::move(result), error = std::move(error)] {
            if (!next.request.isCancelled())
                next.completion(result, error);
        });
    return true;
}

int FakeTextRecognizer::requests() const {
    std::lock_guard lock(mutex);
    return int(issued.size());
}

int FakeTextRecognizer::waiting() const {
    std::lock_guard lock(mutex);
    return int(std::count_if(pending.begin(), pending.end(),
                             [](const Pending &waiting) { return !waiting.request.isCancelled(); }));
}

QImage FakeTextRecognizer::lastImage() const {
    std::lock_guard lock(mutex);
    return last;
}

void FakeTextRecognizer::answerAlways(RecognizedText result) {
    std::lock_guard lock(mutex);
    fixed = std::move(result);
}

int FakeTextRecognizer::cancels() const {
    std::lock_guard lock(mutex);
    // Counts over every request ever issued, so a request cancelled after it was answered or
    // dropped still counts.
    return int(std::count_if(issued.begin(), issued.end(),
                             [](const RecognitionRequest &request) { return request.isCancelled(); }));
}
