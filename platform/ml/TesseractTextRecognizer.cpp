#include "TesseractTextRecognizer.h"

#include "DispatchQueue.h"

#include <QLoggingCategory>
#include <QTransform>
#include <QtMath>

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <string>
#include <vector>

Q_LOGGING_CATEGORY(lcTextRecognizer, "lumquist.ml.textrecognizer")

namespace {

// Settings chosen by measurement on camera-like 640x480 frames of printed pages.
constexpr const char *kModel = "eng";
// Camera frames carry no resolution. Reading one block, the engine read the same from 70 to 300;
// setting one keeps it from estimating (and warning).
constexpr int kSourceResolution = 150;
// Tilts are undone when measured with at least this confidence and this size (degrees).
constexpr float kMinSkewConfidence = 3.0f;
constexpr float kMinSkewDegrees = 0.1f;

struct PixDeleter {
    void operator()(Pix *pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

PixPtr grayPix(const QImage &image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    PixPtr pix(pixCreate(gray.width(), gray.height(), 8));
    if (!pix)
        return {};
    l_uint32 *data = pixGetData(pix.get());
    const int wordsPerLine = pixGetWpl(pix.get());
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *source = gray.constScanLine(y);
        l_uint32 *line = data + y * wordsPerLine;
        for (int x = 0; x < gray.width(); ++x)
            SET_DATA_BYTE(line, x, source[x]);
    }
    return pix;
}

// Turns the page upright when it is tilted. Answers the rotated image (or none when it stays as
// it is) and the mapping from the rotated image back to the original's pixels.
std::pair<PixPtr, QTransform> straightened(Pix *pix) {
    const PixPtr binary(pixConvertTo1(pix, 130));
    l_float32 degrees = 0, confidence = 0;
    if (!binary || pixFindSkew(binary.get(), &degrees, &confidence) != 0 || confidence < kMinSkewConfidence
        || std::abs(degrees) < kMinSkewDegrees)
        return {};
    // Rotates about the centre, clockwise for a positive angle, keeping the size.
    PixPtr rotated(pixRotate(pix, float(qDegreesToRadians(degrees)), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    if (!rotated)
        return {};
    const QPointF centre(pixGetWidth(pix) / 2.0, pixGetHeight(pix) / 2.0);
    QTransform back;
    back.translate(centre.x(), centre.y()).rotate(-degrees).translate(-centre.x(), -centre.y());
    return {std::move(rotated), back};
}

// Whole pixels, so that frames united from others contain them exactly.
QRectF frameOf(const tesseract::PageIterator &iterator, tesseract::PageIteratorLevel level, const QTransform &back,
               const QRect &bounds) {
    int left = 0, top = 0, right = 0, bottom = 0;
    iterator.BoundingBox(level, &left, &top, &right, &bottom);
    return QRectF(back.mapRect(QRect(left, top, right - left, bottom - top)) & bounds);
}

struct Outcome {
    std::optional<RecognizedText> text;
    std::optional<QString> error;
};

} // namespace

class TesseractTextRecognizer::Engine {
public:
    explicit Engine(QString modelFolder) : modelFolder(std::move(modelFolder)) {}

    Outcome recognize(const QImage &image) {
        if (image.isNull() || image.width() < 1 || image.height() < 1)
            return {std::nullopt, QStringLiteral("no image to recognise")};
        if (const std::optional<QString> error = load())
            return {std::nullopt, error};

        PixPtr pix = grayPix(image);
        if (!pix)
            return {std::nullopt, QStringLiteral("the image could not be converted")};
        // Evens out uneven light (a lamp's spot, a hand's shadow) so that one threshold fits the
        // whole frame.
        if (PixPtr flattened{pixBackgroundNormSimple(pix.get(), nullptr, nullptr)})
            pix = std::move(flattened);
        // Lines of a tilted page run into each other in a single block; upright, they part.
        auto [rotated, back] = straightened(pix.get());
        if (rotated)
            pix = std::move(rotated);

        api->SetImage(pix.get());
        api->SetSourceResolution(kSourceResolution);
        const int status = api->Recognize(nullptr);
        RecognizedText text;
        if (status == 0)
            text = collect(back, image.rect());
        api->Clear();
        if (status != 0)
            return {std::nullopt, QStringLiteral("recognition failed")};
        return {std::move(text), std::nullopt};
    }

private:
    // Loads the model on first use and keeps it; a failure is kept as well.
    std::optional<QString> load() {
        if (api || loadError)
            return loadError;
        // Tesseract's networks are fastest with a single OpenMP thread; separate engines scale
        // instead. The library fixes its thread counts in its code, and OMP_THREAD_LIMIT is read
        // only when the runtime loads, so parallel regions are switched off instead (process-wide
        // with some runtimes; nothing else here uses OpenMP).
        omp_set_max_active_levels(0);
        auto candidate = std::make_unique<tesseract::TessBaseAPI>();
        const QByteArray folder = modelFolder.toLocal8Bit();
        // The word lists changed no character on the development crops; left out, the model loads
        // in about two thirds of the time.
        const std::vector<std::string> names{"load_system_dawg", "load_freq_dawg", "load_punc_dawg", "load_number_dawg"};
        const std::vector<std::string> values(names.size(), "0");
        if (candidate->Init(folder.isEmpty() ? nullptr : folder.constData(), kModel, tesseract::OEM_LSTM_ONLY, nullptr,
                            0, &names, &values, false)
            != 0) {
            loadError = QStringLiteral("no model data for \"%1\"%2")
                            .arg(QLatin1String(kModel),
                                 modelFolder.isEmpty() ? QString() : QStringLiteral(" in ") + modelFolder);
            qCWarning(lcTextRecognizer) << *loadError;
            return loadError;
        }
        // A frame shows part of one page: reading it as one block of text keeps lines that the
        // page layout analysis would drop on a tilted or unevenly lit page.
        candidate->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        api = std::move(candidate);
        return std::nullopt;
    }

    // Blocks, lines and words in reading order, framed in the original image's pixels. Frames are
    // the union of the words they hold, so blank regions (such as the whole-image block Tesseract
    // reports for a single block) vanish.
    RecognizedText collect(const QTransform &back, const QRect &bounds) {
        RecognizedText text;
        std::unique_ptr<tesseract::ResultIterator> iterator(api->GetIterator());
        if (!iterator)
            return text;
        bool newBlock = true;
        bool newLine = true;
        do {
            newBlock = newBlock || iterator->IsAtBeginningOf(tesseract::RIL_BLOCK);
            newLine = newBlock || newLine || iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE);
            if (iterator->Empty(tesseract::RIL_WORD))
                continue;
            const std::unique_ptr<char[]> utf8(iterator->GetUTF8Text(tesseract::RIL_WORD));
            const QString word = QString::fromUtf8(utf8.get()).trimmed();
            if (word.isEmpty())
                continue;
            const QRectF frame = frameOf(*iterator, tesseract::RIL_WORD, back, bounds);
            if (newBlock)
                text.blocks.append({frame, {}});
            RecognizedText::Block &block = text.blocks.last();
            if (newLine)
                block.lines.append({frame, word, {}});
            RecognizedText::Line &line = block.lines.last();
            if (!line.elements.isEmpty())
                line.text += QLatin1Char(' ') + word;
            line.elements.append({frame, word});
            line.frame |= frame;
            block.frame |= frame;
            newBlock = newLine = false;
        } while (iterator->Next(tesseract::RIL_WORD));
        return text;
    }

    const QString modelFolder;
    std::unique_ptr<tesseract::TessBaseAPI> api;
    std::optional<QString> loadError;
};

TesseractTextRecognizer::TesseractTextRecognizer(const QString &modelFolder)
    : engine(std::make_unique<Engine>(modelFolder)),
      queue(std::make_unique<DispatchQueue>(QStringLiteral("lumquist.ml.textrecognizer"))) {}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

void TesseractTextRecognizer::process(const QImage &image, Completion completion) {
    queue->async([engine = engine.get(), image, completion = std::move(completion)]() mutable {
        Outcome outcome = engine->recognize(image);
        DispatchQueue::main().async([outcome = std::move(outcome), completion = std::move(completion)]() mutable {
            completion(std::move(outcome.text), std::move(outcome.error));
        });
    });
}
