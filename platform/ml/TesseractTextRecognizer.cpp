#include "TesseractTextRecognizer.h"

#include "BandCutter.h"
#include "DispatchQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTransform>
#include <QtMath>

#include <leptonica/allheaders.h>
#include <omp.h>
#include <sched.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Its debug lines (what each engine reads, where a cancel stopped it) are off unless asked for.
Q_LOGGING_CATEGORY(lcTextRecognizer, "lumquist.ml.textrecognizer", QtWarningMsg)

namespace {

// Settings chosen by measurement on camera-like 640x480 frames of printed pages.
// Camera frames carry no resolution. Reading one block, the engine read the same from 70 to 300;
// setting one keeps it from estimating (and warning).
constexpr int kSourceResolution = 150;
// Tilts are undone when measured with at least this confidence and this size (degrees).
constexpr float kMinSkewConfidence = 2.0f;
constexpr float kMinSkewDegrees = 0.1f;
constexpr int kMaxEngines = 4;
// Every page is cut into the largest pool's bands, whatever this machine's pool: a band reads
// differently from the whole page and from other cuts, so a page must read the same on every
// machine. Fewer bands read worse: a heading took a faint line's threshold down with it and the
// line was dropped (one or two bands), or the heading was (three). A smaller pool reads the four
// bands in turn, which costs a pool of three about half as much time again.
constexpr int kBands = kMaxEngines;

// Milliseconds of CPU this thread has used: what a step costs whatever else the machine runs.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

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
        l_uint32 *line = data + std::ptrdiff_t(y) * wordsPerLine;
        for (int x = 0; x < gray.width(); ++x)
            SET_DATA_BYTE(line, x, source[x]);
    }
    return pix;
}

QImage grayImage(Pix *pix) {
    QImage image(pixGetWidth(pix), pixGetHeight(pix), QImage::Format_Grayscale8);
    const l_uint32 *data = pixGetData(pix);
    const int wordsPerLine = pixGetWpl(pix);
    for (int y = 0; y < image.height(); ++y) {
        const l_uint32 *line = data + std::ptrdiff_t(y) * wordsPerLine;
        uchar *target = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            target[x] = uchar(GET_DATA_BYTE(line, x));
    }
    return image;
}

// Turns the page upright when it is tilted. Answers the rotated image (or none when it stays as
// it is) and the mapping from the rotated image back to the original's pixels.
std::pair<PixPtr, QTransform> straightened(Pix *pix) {
    const PixPtr binary(pixConvertTo1(pix, 130));
    l_float32 degrees = 0, confidence = 0;
    if (!binary || pixFindSkew(binary.get(), &degrees, &confidence) != 0 || confidence < kMinSkewConfidence ||
        std::abs(degrees) < kMinSkewDegrees)
        return {};
    // Rotates about the centre, clockwise for a positive angle, keeping the size.
    PixPtr rotated(
        pixRotate(pix, float(qDegreesToRadians(degrees)), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    if (!rotated)
        return {};
    const QPointF centre(pixGetWidth(pix) / 2.0, pixGetHeight(pix) / 2.0);
    QTransform back;
    back.translate(centre.x(), centre.y()).rotate(-degrees).translate(-centre.x(), -centre.y());
    return {std::move(rotated), back};
}

// The threshold the engine would find for a grey picture, found as it finds it (Otsu's, over the
// whole picture): a pixel at or below it is ink. None when ink is not clearly the smaller part.
std::optional<int> engineThreshold(Pix *pix) {
    std::array<int, 256> histogram{};
    for (int y = 0; y < pixGetHeight(pix); ++y) {
        const l_uint32 *line = pixGetData(pix) + std::ptrdiff_t(y) * pixGetWpl(pix);
        for (int x = 0; x < pixGetWidth(pix); ++x)
            ++histogram[GET_DATA_BYTE(line, x)];
    }
    int total = 0;
    double sum = 0;
    for (int level = 0; level < 256; ++level) {
        total += histogram[size_t(level)];
        sum += double(level) * histogram[size_t(level)];
    }
    // The level that best parts the darker pixels from the lighter, in the engine's own arithmetic.
    int best = -1;
    int bestBelow = 0;
    double bestSpread = 0;
    int below = 0;
    double sumBelow = 0;
    for (int level = 0; level < 255; ++level) {
        below += histogram[size_t(level)];
        sumBelow += level * double(histogram[size_t(level)]);
        if (below == 0)
            continue;
        const int above = total - below;
        if (above == 0)
            break;
        double spread = (sum - sumBelow) / above - sumBelow / below;
        spread *= spread * below * above;
        if (best < 0 || spread > bestSpread) {
            bestSpread = spread;
            best = level;
            bestBelow = below;
        }
    }
    if (best < 0 || bestBelow >= total * 0.25)
        return std::nullopt;
    return best;
}

// Ink (at or below the threshold) black, the rest white.
PixPtr binarized(Pix *pix, int threshold) {
    PixPtr binary(pixCreate(pixGetWidth(pix), pixGetHeight(pix), 8));
    if (!binary)
        return {};
    for (int y = 0; y < pixGetHeight(pix); ++y) {
        const l_uint32 *source = pixGetData(pix) + std::ptrdiff_t(y) * pixGetWpl(pix);
        l_uint32 *target = pixGetData(binary.get()) + std::ptrdiff_t(y) * pixGetWpl(binary.get());
        for (int x = 0; x < pixGetWidth(pix); ++x)
            SET_DATA_BYTE(target, x, GET_DATA_BYTE(source, x) <= threshold ? 0 : 255);
    }
    return binary;
}

// Whole pixels, so that frames united from others contain them exactly.
QRectF frameOf(const tesseract::PageIterator &iterator, tesseract::PageIteratorLevel level,
               const QTransform &toPage, const QRect &bounds) {
    int left = 0, top = 0, right = 0, bottom = 0;
    iterator.BoundingBox(level, &left, &top, &right, &bottom);
    return QRectF(toPage.mapRect(QRect(left, top, right - left, bottom - top)) & bounds);
}

// The cores this process may run on (taskset and cgroup cpusets included).
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// The app's model, the Latin-script network that reads the accents of every language the app
// translates from. It is built and installed beside the programs, at the same place relative to
// each program's folder in the build tree as under the install prefix.
QString programModel() {
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QDir::cleanPath(
        QDir(programFolder).filePath(QStringLiteral(LUMQUIST_MODEL_FROM_PROGRAM "/Latin.traineddata")));
}

} // namespace

struct TesseractTextRecognizer::Outcome {
    std::optional<RecognizedText> text;
    std::optional<QString> error;
    bool cancelled = false;
};

class TesseractTextRecognizer::Engine {
public:
    Engine(const QString &model, bool reportsLoadFailure)
        : model(model.isEmpty() ? programModel() : model), reportsLoadFailure(reportsLoadFailure) {}

    // Loads the model on first use and keeps it; a failure is kept as well.
    std::optional<QString> load() {
        if (api || loadError)
            return loadError;
        // Tesseract's networks are fastest with a single OpenMP thread; separate engines scale
        // instead. The library fixes its thread counts in its code, and OMP_THREAD_LIMIT is read
        // only when the runtime loads, so parallel regions are switched off instead (process-wide
        // with some runtimes, per thread with others; nothing else here uses OpenMP).
        omp_set_max_active_levels(0);
        auto candidate = std::make_unique<tesseract::TessBaseAPI>();
        // The engine takes a folder and a name; the folder is always given, so that neither
        // TESSDATA_PREFIX nor the system's models take the place of a missing file.
        const QFileInfo file(model);
        const QByteArray folder = QFile::encodeName(file.absolutePath());
        const QByteArray name = QFile::encodeName(file.completeBaseName());
        // The network alone reads: word lists, in a model that has them, changed no character on
        // the development crops and make it load slower.
        const std::vector<std::string> names{"load_system_dawg", "load_freq_dawg", "load_punc_dawg",
                                             "load_number_dawg"};
        const std::vector<std::string> values(names.size(), "0");
        if (!file.isFile() || candidate->Init(folder.constData(), name.constData(), tesseract::OEM_LSTM_ONLY,
                                              nullptr, 0, &names, &values, false) != 0) {
            loadError = QStringLiteral("no model data in %1").arg(model);
            if (reportsLoadFailure)
                qCWarning(lcTextRecognizer) << *loadError;
            return loadError;
        }
        // A frame (or a band of it) shows part of one page: reading it as one block of text keeps
        // lines that the page layout analysis would drop on a tilted or unevenly lit page.
        candidate->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        // Printed text in a frame is proportional; the fixed-pitch test only costs layout time.
        candidate->SetVariable("textord_disable_pitch_test", "1");
        api = std::move(candidate);
        ready.store(true);
        return std::nullopt;
    }

    // Loaded and usable; set by the engine's own worker, read by the queue that hands out bands.
    std::atomic<bool> ready{false};

    // Reads one prepared page or band; frames go through toPage into the page's pixels. A band
    // comes with its page's threshold (see engineThreshold).
    TesseractTextRecognizer::Outcome read(Pix *pix, std::optional<int> pageThreshold,
                                          const QTransform &toPage, const QRect &bounds,
                                          const StopCheck &stop) {
        if (const std::optional<QString> error = load())
            return {std::nullopt, error};
        struct Watch {
            const StopCheck *stop;
            bool stopped = false;
        } watch{&stop};
        // The engine asks between words whether to stop.
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = [](void *data, int) {
            auto *watch = static_cast<Watch *>(data);
            watch->stopped = watch->stopped || (*watch->stop)();
            return watch->stopped;
        };
        monitor.cancel_this = &watch;

        // A band's lines are found on ink no darker than its page's: a band holding a heavy heading
        // has a darker threshold of its own, below a faint line under the heading that the page's
        // keeps, and the line was dropped. The engine still reads the grey band; only its search
        // for lines and words sees the ink found here.
        PixPtr binary;
        if (pageThreshold)
            if (const std::optional<int> own = engineThreshold(pix); own && *own < *pageThreshold)
                binary = binarized(pix, *pageThreshold);
        if (binary) {
            api->SetImage(binary.get());
            api->SetInputImage(pixClone(pix));
        } else {
            api->SetImage(pix);
        }
        api->SetSourceResolution(kSourceResolution);
        qCDebug(lcTextRecognizer, "reading %dx%d pixels", pixGetWidth(pix), pixGetHeight(pix));
        const double cpuStart = threadCpuMs();
        const int status = api->Recognize(&monitor);
        if (watch.stopped)
            qCDebug(lcTextRecognizer, "stopped reading at a cancel");
        Outcome outcome;
        if (stop())
            outcome.cancelled = true;
        else if (status != 0)
            outcome.error = QStringLiteral("recognition failed");
        else
            outcome.text = collect(toPage, bounds);
        api->Clear();
        qCDebug(lcTextRecognizer, "read %dx%d pixels in %.1f ms of CPU", pixGetWidth(pix), pixGetHeight(pix),
                threadCpuMs() - cpuStart);
        return outcome;
    }

private:
    // Blocks, lines and words in reading order, framed in the page's pixels. Frames are the union
    // of the words they hold, so blank regions (such as the whole-image block Tesseract reports
    // for a single block) vanish.
    RecognizedText collect(const QTransform &toPage, const QRect &bounds) {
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
            const QRectF frame = frameOf(*iterator, tesseract::RIL_WORD, toPage, bounds);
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

    const QString model;
    const bool reportsLoadFailure;
    std::unique_ptr<tesseract::TessBaseAPI> api;
    std::optional<QString> loadError;
};

int TesseractTextRecognizer::defaultEngineCount() {
    return std::clamp(usableCores() - 1, 1, kMaxEngines);
}

TesseractTextRecognizer::TesseractTextRecognizer(const QString &model, int engineCount)
    : closing(std::make_shared<std::atomic<bool>>(false)) {
    const int count = engineCount > 0 ? engineCount : defaultEngineCount();
    for (int i = 0; i < count; ++i)
        engines.push_back(std::make_unique<Engine>(model, i == 0));
    for (int i = 1; i < count; ++i)
        helpers.push_back(
            std::make_unique<DispatchQueue>(QStringLiteral("lumquist.ml.textrecognizer.%1").arg(i)));
    queue = std::make_unique<DispatchQueue>(QStringLiteral("lumquist.ml.textrecognizer"));
    // The first engine loads now, and the others each on its own worker once it has: the first
    // frames are read as soon as one engine could read them, even on a busy machine, and the
    // others join in as they finish.
    queue->async([this] {
        engines.front()->load();
        for (size_t i = 0; i < helpers.size(); ++i)
            helpers[i]->async([engine = engines[i + 1].get()] { engine->load(); });
    });
}

TesseractTextRecognizer::~TesseractTextRecognizer() {
    closing->store(true);
    // The queue first: its running item may wait on the helpers.
    queue.reset();
    helpers.clear();
}

int TesseractTextRecognizer::engineCount() const {
    return int(engines.size());
}

int TesseractTextRecognizer::readyEngines() const {
    return int(std::count_if(engines.begin(), engines.end(),
                             [](const auto &engine) { return engine->ready.load(); }));
}

RecognitionRequest TesseractTextRecognizer::process(const QImage &image, Completion completion) {
    RecognitionRequest request = RecognitionRequest::create();
    queue->async([this, image, request, completion = std::move(completion)]() mutable {
        const StopCheck stop = [closing = closing.get(), &request] {
            return request.isCancelled() || closing->load();
        };
        if (stop())
            return;
        Outcome outcome;
        if (image.isNull() || image.width() < 1 || image.height() < 1)
            outcome.error = QStringLiteral("no image to recognise");
        else
            outcome = recognizeOrRecall(image, stop);
        if (outcome.cancelled || stop()) {
            qCDebug(lcTextRecognizer) << "recognition cancelled";
            return;
        }
        DispatchQueue::main().async([closing = closing, request, outcome = std::move(outcome),
                                     completion = std::move(completion)]() mutable {
            if (!request.isCancelled() && !closing->load())
                completion(std::move(outcome.text), std::move(outcome.error));
        });
    });
    return request;
}

TesseractTextRecognizer::Outcome TesseractTextRecognizer::recognizeOrRecall(const QImage &image,
                                                                            const StopCheck &stop) {
    FrameSummary frame(image);
    if (lastFrame && lastText && frame.showsSameAs(*lastFrame)) {
        qCDebug(lcTextRecognizer, "unchanged since the last frame read; its result is kept");
        return {lastText, std::nullopt};
    }
    // Forgotten first: a frame that fails or is cancelled leaves nothing kept.
    lastFrame.reset();
    lastText.reset();
    Outcome outcome = recognize(image, stop);
    if (outcome.text && !outcome.cancelled && !stop()) {
        lastFrame = std::move(frame);
        lastText = outcome.text;
    }
    return outcome;
}

TesseractTextRecognizer::Outcome TesseractTextRecognizer::recognize(const QImage &image,
                                                                    const StopCheck &stop) {
    const double cpuStart = threadCpuMs();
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
    const QRect bounds = image.rect();

    // The cut never follows how many engines have loaded either, or the first frames after start
    // would read otherwise than the same frames later. A band whose engine is still loading is
    // read by this queue's engine after its own, so the first frames need not wait for all.
    const QList<BandCutter::Band> bands = BandCutter(kBands).cut(grayImage(pix.get()));
    qCDebug(lcTextRecognizer, "prepared in %.1f ms of CPU, %d bands", threadCpuMs() - cpuStart,
            int(std::max<qsizetype>(1, bands.size())));
    if (bands.size() < 2)
        return engines.front()->read(pix.get(), std::nullopt, back, bounds, stop);

    const std::optional<int> pageThreshold = engineThreshold(pix.get());
    std::vector<PixPtr> pixes;
    for (const BandCutter::Band &band : bands)
        pixes.push_back(grayPix(band.image));
    const auto toPage = [&, back = back](int band) {
        return QTransform::fromTranslate(0, bands[band].top) * back;
    };
    std::vector<Outcome> outcomes(size_t(bands.size()));
    const auto readBand = [&](Engine &engine, size_t band) {
        outcomes[band] = pixes[band]
                             ? engine.read(pixes[band].get(), pageThreshold, toPage(int(band)), bounds, stop)
                             : Outcome{std::nullopt, QStringLiteral("the image could not be converted")};
    };
    // Band i goes to engines[i % engines], each helper's on its worker when it has loaded.
    std::vector<size_t> helped;
    std::vector<size_t> ownBands;
    for (size_t band = 0; band < size_t(bands.size()); ++band) {
        const size_t engine = band % engines.size();
        (engine > 0 && engines[engine]->ready.load() ? helped : ownBands).push_back(band);
    }
    std::latch done(std::ptrdiff_t(helped.size()));
    for (const size_t band : helped)
        helpers[band % engines.size() - 1]->async([&, band] {
            readBand(*engines[band % engines.size()], band);
            done.count_down();
        });
    for (const size_t band : ownBands)
        readBand(*engines.front(), band);
    done.wait();

    QList<RecognizedText> readings;
    for (Outcome &outcome : outcomes) {
        if (outcome.cancelled || outcome.error)
            return std::move(outcome);
        readings.append(std::move(*outcome.text));
    }
    return {BandCutter::join(std::move(readings)), std::nullopt};
}
