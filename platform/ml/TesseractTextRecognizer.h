#pragma once

#include "TextRecognizer.h"

#include <memory>

class DispatchQueue;

// The on-device recognizer: one engine, loaded on its first recognition and kept, used only on
// this recognizer's own serial queue.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    // modelFolder holds the model files; empty means the system's own folder.
    explicit TesseractTextRecognizer(const QString &modelFolder = {});
    ~TesseractTextRecognizer() override;
    TesseractTextRecognizer(const TesseractTextRecognizer &) = delete;
    TesseractTextRecognizer &operator=(const TesseractTextRecognizer &) = delete;

    void process(const QImage &image, Completion completion) override;

private:
    class Engine;
    // Declared before the queue, so the queue ends (running what it holds) while the engine lives.
    std::unique_ptr<Engine> engine;
    std::unique_ptr<DispatchQueue> queue;
};
