#include "FakeTextRecognizer.h"

#include "DispatchQueue.h"

void FakeTextRecognizer::process(const QImage &image, Completion completion) {
    std::optional<RecognizedText> result;
    {
        std::lock_guard lock(mutex);
        ++count;
        last = image;
        if (!fixed) {
            pending.append(std::move(completion));
            return;
        }
        result = fixed;
    }
    DispatchQueue::main().async(
        [completion = std::move(completion), result] { completion(result, std::nullopt); });
}

bool FakeTextRecognizer::answer(std::optional<RecognizedText> result, std::optional<QString> error) {
    Completion completion;
    {
        std::lock_guard lock(mutex);
        if (pending.isEmpty())
            return false;
        completion = pending.takeFirst();
    }
    DispatchQueue::main().async([completion = std::move(completion), result = std::move(result),
                                 error = std::move(error)] { completion(result, error); });
    return true;
}

int FakeTextRecognizer::requests() const {
    std::lock_guard lock(mutex);
    return count;
}

int FakeTextRecognizer::waiting() const {
    std::lock_guard lock(mutex);
    return int(pending.size());
}

QImage FakeTextRecognizer::lastImage() const {
    std::lock_guard lock(mutex);
    return last;
}

void FakeTextRecognizer::answerAlways(RecognizedText result) {
    std::lock_guard lock(mutex);
    fixed = std::move(result);
}

void FakeTextRecognizer::cancel() {
    std::lock_guard lock(mutex);
    pending.clear();
    ++cancelCount;
}

int FakeTextRecognizer::cancels() const {
    std::lock_guard lock(mutex);
    return cancelCount;
}
