#include "DispatchQueue.h"
#include "MainQueue.h"
#include "TesseractTextRecognizer.h"
#include "TextRecognizer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Completed {
    bool done = false;
    bool onMainThread = false;
    std::optional<RecognizedText> text;
    std::optional<QString> error;
};

// Recognises one image and runs the main queue until the completion has run.
Completed recognize(TextRecognizer &recognizer, const QImage &image) {
    Completed completed;
    recognizer.process(image, [&](std::optional<RecognizedText> text, std::optional<QString> error) {
        completed = {true, DispatchQueue::isMainThread(), std::move(text), std::move(error)};
    });
    EXPECT_FALSE(completed.done) << "the completion never runs inside process()";
    EXPECT_TRUE(MainQueue::runUntil([&] { return completed.done; }, 60s));
    return completed;
}

QString lines(const RecognizedText &text) {
    QStringList all;
    for (const auto &block : text.blocks)
        for (const auto &line : block.lines)
            all.append(line.text);
    return all.join(QLatin1Char('\n'));
}

// Character error rate with white space folded, as the recognition scores are counted.
double characterErrorRate(const QString &reference, const QString &hypothesis) {
    const QString ref = reference.simplified();
    const QString hyp = hypothesis.simplified();
    std::vector<qsizetype> previous(size_t(hyp.size()) + 1), current(previous.size());
    for (qsizetype j = 0; j <= hyp.size(); ++j)
        previous[size_t(j)] = j;
    for (qsizetype i = 1; i <= ref.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= hyp.size(); ++j)
            current[size_t(j)] = std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1,
                                           previous[size_t(j - 1)] + (ref[i - 1] == hyp[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return double(previous.back()) / double(std::max<qsizetype>(1, ref.size()));
}

QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct Page {
    const char *name;
    QString image;
    double maxErrorRate;
};

void PrintTo(const Page &page, std::ostream *out) {
    *out << page.name;
}

class RecognizesPages : public ::testing::TestWithParam<Page> {};

} // namespace

TEST_P(RecognizesPages, ReadsTheTextWithNestedFramesInsideTheImage) {
    const Page page = GetParam();
    const QString transcription = readText(QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest.txt"));
    const QImage image(page.image);
    ASSERT_FALSE(transcription.isEmpty()) << "the transcription fixture is missing";
    ASSERT_FALSE(image.isNull()) << "the image fixture is missing: " << page.image.toStdString();

    TesseractTextRecognizer recognizer;
    const Completed completed = recognize(recognizer, image);
    EXPECT_TRUE(completed.onMainThread);
    ASSERT_TRUE(completed.text) << completed.error.value_or(QString()).toStdString();
    EXPECT_FALSE(completed.error);
    const RecognizedText &text = *completed.text;
    EXPECT_LE(characterErrorRate(transcription, lines(text)), page.maxErrorRate) << lines(text).toStdString();

    const QRectF bounds(QPointF(0, 0), QSizeF(image.size()));
    ASSERT_FALSE(text.blocks.isEmpty());
    for (const auto &block : text.blocks) {
        EXPECT_TRUE(bounds.contains(block.frame));
        ASSERT_FALSE(block.lines.isEmpty());
        double previousTop = -1;
        for (const auto &line : block.lines) {
            EXPECT_TRUE(block.frame.contains(line.frame));
            EXPECT_GT(line.frame.top(), previousTop) << "lines in reading order";
            previousTop = line.frame.top();
            ASSERT_FALSE(line.elements.isEmpty());
            QStringList words;
            for (const auto &element : line.elements) {
                EXPECT_TRUE(line.frame.contains(element.frame));
                EXPECT_FALSE(element.frame.isEmpty());
                EXPECT_FALSE(element.text.contains(QLatin1Char(' ')));
                words.append(element.text);
            }
            EXPECT_EQ(line.text, words.join(QLatin1Char(' ')));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextRecognizer, RecognizesPages,
    ::testing::Values(Page{"scan", QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest.tif"), 0.02},
                      // The same page seen by a camera: tilted, unevenly lit, blurred, noisy, JPEG.
                      Page{"camera", QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest_cam.jpg"), 0.05}),
    [](const auto &info) { return std::string(info.param.name); });

// The app translates from languages whose letters carry accents: a reader that drops them hands
// the translator other words ("über" as "tiber", "cão" as "cdo").
TEST(TextRecognizer, ReadsTheAccentsOfLatinScriptLanguages) {
    const QString transcription = readText(QStringLiteral(LUMQUIST_ML_FIXTURES "/eurotext.txt"));
    const QImage image(QStringLiteral(LUMQUIST_ML_FIXTURES "/eurotext.tif"));
    ASSERT_FALSE(transcription.isEmpty());
    ASSERT_FALSE(image.isNull());
    TesseractTextRecognizer recognizer;
    const Completed completed = recognize(recognizer, image);
    ASSERT_TRUE(completed.text) << completed.error.value_or(QString()).toStdString();
    const QString read = lines(*completed.text);
    for (const char *word : {"über", "«rapide»", "marrón", "rápido", "cão", "preguiçoso."})
        EXPECT_TRUE(read.split(QRegularExpression(QStringLiteral("\\s+"))).contains(QString::fromUtf8(word)))
            << word << " in:\n"
            << read.toStdString();
    EXPECT_LE(characterErrorRate(transcription, read), 0.01) << read.toStdString();
}

TEST(TextRecognizer, BlankImageGivesNoBlocks) {
    QImage blank(640, 480, QImage::Format_RGB32);
    blank.fill(Qt::white);
    TesseractTextRecognizer recognizer;
    const Completed completed = recognize(recognizer, blank);
    ASSERT_TRUE(completed.text);
    EXPECT_TRUE(completed.text->blocks.isEmpty());
}

// More threads make the engine slower, not faster: it reads on its queue's thread alone.
TEST(TextRecognizer, ReadsOnItsQueueThreadAlone) {
    const QImage page(QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest_cam.jpg"));
    ASSERT_FALSE(page.isNull());
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    TesseractTextRecognizer recognizer;
    const qsizetype before = threads();
    ASSERT_TRUE(recognize(recognizer, page).text);
    EXPECT_EQ(threads(), before);
}

TEST(TextRecognizer, FailuresCompleteWithAnErrorOnTheMainThread) {
    QImage page(QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest_cam.jpg"));
    ASSERT_FALSE(page.isNull());
    QTemporaryDir emptyModelFolder;
    ASSERT_TRUE(emptyModelFolder.isValid());

    struct Case {
        const char *what;
        QString model;
        QImage image;
    };
    const std::vector<Case> cases{
        {"null image", {}, QImage()},
        {"missing file", {}, QImage(QStringLiteral(LUMQUIST_ML_FIXTURES "/no-such-image.png"))},
        {"no model data", emptyModelFolder.filePath(QStringLiteral("Latin.traineddata")), page},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TesseractTextRecognizer recognizer(c.model);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Completed completed = recognize(recognizer, c.image);
            EXPECT_TRUE(completed.done);
            EXPECT_TRUE(completed.onMainThread);
            EXPECT_FALSE(completed.text);
            ASSERT_TRUE(completed.error);
            EXPECT_FALSE(completed.error->isEmpty());
        }
    }
}

TEST(TextRecognizer, TwoThreadsAskingAtOnceShareOneRecognizer) {
    std::latch start(2);
    std::shared_ptr<TextRecognizer> first, second;
    std::thread a([&] {
        start.arrive_and_wait();
        first = TextRecognizer::shared();
    });
    std::thread b([&] {
        start.arrive_and_wait();
        second = TextRecognizer::shared();
    });
    a.join();
    b.join();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(TextRecognizer::shared(), first);
    EXPECT_TRUE(dynamic_cast<TesseractTextRecognizer *>(first.get()));
}

namespace {

// Every line's words, in reading order.
QList<QStringList> wordsOf(const RecognizedText &text) {
    QList<QStringList> lines;
    for (const auto &block : text.blocks)
        for (const auto &line : block.lines) {
            QStringList words;
            for (const auto &element : line.elements)
                words.append(element.text);
            lines.append(words);
        }
    return lines;
}

QList<QRectF> lineFrames(const RecognizedText &text) {
    QList<QRectF> frames;
    for (const auto &block : text.blocks)
        for (const auto &line : block.lines)
            frames.append(line.frame);
    return frames;
}

// The recognizer's diagnostics while it lives, so a test can wait for what the engine did.
class RecognizerLog {
public:
    RecognizerLog() {
        std::lock_guard lock(mutex());
        QLoggingCategory::setFilterRules(QStringLiteral("lumquist.ml.textrecognizer.debug=true"));
        previous = qInstallMessageHandler(&RecognizerLog::handle);
        lines().clear();
    }
    ~RecognizerLog() {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("lumquist.ml.textrecognizer.debug=false"));
    }
    bool has(const QString &start) const {
        std::lock_guard lock(mutex());
        return std::any_of(lines().begin(), lines().end(),
                           [&](const QString &line) { return line.startsWith(start); });
    }
    // Waits on this thread (the main queue keeps running) until the line was written.
    bool waitFor(const QString &start) const {
        return MainQueue::runUntil([&] { return has(start); }, 120s);
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message) {
        if (qstrcmp(context.category, "lumquist.ml.textrecognizer") != 0)
            return;
        std::lock_guard lock(mutex());
        lines().append(message);
    }
    static std::mutex &mutex() {
        static std::mutex instance;
        return instance;
    }
    static QStringList &lines() {
        static QStringList instance;
        return instance;
    }
    QtMessageHandler previous = nullptr;
};

// A page so full of text that one engine reads it for seconds.
QImage longPage() {
    const QImage page(QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest.tif"));
    QImage tiled(page.width() * 4, page.height() * 4, QImage::Format_RGB32);
    QPainter painter(&tiled);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            painter.drawImage(column * page.width(), row * page.height(), page);
    return tiled;
}

} // namespace

// The same words in the same order from one engine and from several reading bands at once, each
// line framed where one engine frames it.
TEST(TextRecognizer, SeveralEnginesReadWhatOneReads) {
    const QImage image(QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest.tif"));
    ASSERT_FALSE(image.isNull());
    TesseractTextRecognizer one(QString(), 1);
    TesseractTextRecognizer four(QString(), 4);
    ASSERT_EQ(four.engineCount(), 4);
    ASSERT_TRUE(MainQueue::runUntil([&] { return four.readyEngines() == 4; }, 60s));
    const Completed single = recognize(one, image);
    const Completed banded = recognize(four, image);
    ASSERT_TRUE(single.text && banded.text);
    // A band sees less of the page than the whole: it may judge a letter's case differently.
    const auto folded = [](QList<QStringList> lines) {
        for (QStringList &words : lines)
            for (QString &word : words)
                word = word.toLower();
        return lines;
    };
    EXPECT_EQ(folded(wordsOf(*banded.text)), folded(wordsOf(*single.text)))
        << lines(*banded.text).toStdString();
    EXPECT_EQ(banded.text->blocks.size(), single.text->blocks.size());
    const QList<QRectF> expected = lineFrames(*single.text);
    const QList<QRectF> frames = lineFrames(*banded.text);
    ASSERT_EQ(frames.size(), expected.size());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(frames[i].top(), expected[i].top(), 2);
        EXPECT_NEAR(frames[i].bottom(), expected[i].bottom(), 2);
        EXPECT_NEAR(frames[i].left(), expected[i].left(), 2);
        EXPECT_NEAR(frames[i].right(), expected[i].right(), 2);
    }
}

TEST(TextRecognizer, CancellingStopsTheEngineAndDeliversNothing) {
    const QImage page = longPage();
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
        RecognizerLog log;
        auto recognizer = std::make_unique<TesseractTextRecognizer>(QString(), 1);
        bool delivered = false;
        recognizer->process(page, [&](auto, auto) { delivered = true; });
        recognizer->process(page, [&](auto, auto) { delivered = true; });
        ASSERT_TRUE(log.waitFor(QStringLiteral("reading ")));
        if (destroy) {
            recognizer.reset();
            EXPECT_TRUE(log.has(QStringLiteral("stopped reading at a cancel")))
                << "it did not wait for the whole page";
        } else {
            recognizer->cancel();
            ASSERT_TRUE(log.waitFor(QStringLiteral("stopped reading at a cancel")));
        }
        MainQueue::runUntilIdle();
        EXPECT_FALSE(delivered);
        if (recognizer) {
            // Later requests are not affected.
            const Completed after =
                recognize(*recognizer, QImage(QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest.tif")));
            EXPECT_TRUE(after.text);
            EXPECT_FALSE(delivered);
        }
    }
}
