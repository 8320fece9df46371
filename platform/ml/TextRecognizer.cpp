#include "TextRecognizer.h"

#include "TesseractTextRecognizer.h"

#include <QCoreApplication>

#include <mutex>

namespace {

struct SharedRecognizer {
    std::mutex mutex;
    std::shared_ptr<TextRecognizer> recognizer;
};

SharedRecognizer &sharedRecognizer() {
    static SharedRecognizer holder;
    return holder;
}

// The engine ends with the application object, while the engine library's own caches still exist;
// at static destruction they may already be gone.
void releaseShared() {
    std::shared_ptr<TextRecognizer> recognizer;
    SharedRecognizer &holder = sharedRecognizer();
    std::lock_guard lock(holder.mutex);
    recognizer.swap(holder.recognizer);
}

} // namespace

std::shared_ptr<TextRecognizer> TextRecognizer::shared() {
    SharedRecognizer &holder = sharedRecognizer();
    std::lock_guard lock(holder.mutex);
    if (!holder.recognizer) {
        holder.recognizer = std::make_shared<TesseractTextRecognizer>();
        qAddPostRoutine(releaseShared);
    }
    return holder.recognizer;
}
