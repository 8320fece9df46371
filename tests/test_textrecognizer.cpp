#include "DispatchQueue.h"
#include "FrameFixtures.h"
#include "FrameSummary.h"
#include "MainQueue.h"
#include "TesseractTextRecognizer.h"
#include "TextRecognizer.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <latch>
#include <map>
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
    bool has(const QString &start) const { return count(start) > 0; }
    int count(const QString &start) const {
        std::lock_guard lock(mutex());
        return int(std::count_if(lines().begin(), lines().end(),
                                 [&](const QString &line) { return line.startsWith(start); }));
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

// A picture's reading depends on the picture alone: read at once after start, while the pool's
// other engines still load, it gives what it gives once all have loaded. (Otherwise a still camera
// shows one text for the first frames and another for the same page later.)
TEST(TextRecognizer, APictureReadsTheSameWhileThePoolIsStillLoading) {
    const QImage page(QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest_cam.jpg"));
    ASSERT_FALSE(page.isNull());
    TesseractTextRecognizer four(QString(), 4);
    const Completed early = recognize(four, page);
    ASSERT_TRUE(MainQueue::runUntil([&] { return four.readyEngines() == 4; }, 60s));
    QImage blank(page.size(), QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    ASSERT_TRUE(recognize(four, blank).text) << "another picture between, so the page is read again";
    const Completed later = recognize(four, page);
    ASSERT_TRUE(early.text && later.text);
    EXPECT_EQ(lines(*early.text).toStdString(), lines(*later.text).toStdString());
    EXPECT_EQ(lineFrames(*early.text), lineFrames(*later.text));
}

// What a pool of `engines` reads on the page, line by line.
QString readByPool(int engines, const QImage &page) {
    TesseractTextRecognizer recognizer(QString(), engines);
    const Completed read = recognize(recognizer, page);
    EXPECT_TRUE(read.text) << read.error.value_or(QString()).toStdString();
    return read.text ? lines(*read.text) : QString();
}

// A large bold heading over lines of small print, two of which end in faint grey links: the
// heading's ink is so much of the page that one threshold for all of it falls below the links.
QImage headingOverFaintLinks() {
    QImage page(640, 480, QImage::Format_RGB32);
    page.fill(qRgb(225, 225, 225));
    QPainter painter(&page);
    QFont heading(QStringLiteral("DejaVu Serif"));
    heading.setPixelSize(90);
    heading.setBold(true);
    painter.setFont(heading);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(QPointF(40, 20 + QFontMetricsF(heading).ascent()), QStringLiteral("for Debian"));
    QFont text(QStringLiteral("DejaVu Serif"));
    text.setPixelSize(16);
    QFont link(QStringLiteral("DejaVu Sans Mono"));
    link.setPixelSize(16);
    const QList<std::pair<QString, QString>> lines{
        {QStringLiteral("exists on and for a Debian system"), {}},
        {QStringLiteral("release: see "), QStringLiteral("https://www.debian.org/releases/")},
        {QStringLiteral("many aspects of system administration through shell"), {}},
        {QStringLiteral("tips, and other information are provided"), {}},
        {QStringLiteral("or at "), QStringLiteral("https://www.debian.org/doc/user-manuals")}};
    double y = 20 + QFontMetricsF(heading).height() + 20;
    for (const auto &[words, faint] : lines) {
        y += QFontMetricsF(text).lineSpacing() * 1.6;
        painter.setFont(text);
        painter.setPen(QColor(40, 40, 40));
        painter.drawText(QPointF(60, y), words);
        painter.setFont(link);
        painter.setPen(QColor(150, 150, 150));
        painter.drawText(QPointF(60 + QFontMetricsF(text).horizontalAdvance(words), y), faint);
    }
    return page;
}

// Pools of every size read the faint links, and read just what the pool of four reads. (One engine reading
// the whole page lost both links: the heading took the page's threshold below them; two bands lost one.)
TEST(TextRecognizer, FaintWordsBesideAHeavyHeadingAreReadByPoolsOfEverySize) {
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Serif")));
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono")));
    const QImage page = headingOverFaintLinks();
    std::map<int, QString> texts;
    for (const int engines : {1, 2, 3, 4}) {
        SCOPED_TRACE(engines);
        const QString text = readByPool(engines, page);
        EXPECT_EQ(text.count(QStringLiteral("www.debian.org")), 2) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("user-manuals"))) << text.toStdString();
        texts[engines] = text;
    }
    EXPECT_EQ(texts[1].toStdString(), texts[4].toStdString());
    EXPECT_EQ(texts[2].toStdString(), texts[4].toStdString());
    EXPECT_EQ(texts[3].toStdString(), texts[4].toStdString());
}

// A heavy heading, a faint grey line under it, and a page of ordinary lines: the band that holds
// the heading finds its ink darker than the whole page does.
QImage faintLineUnderAHeading() {
    QImage page(640, 480, QImage::Format_RGB32);
    page.fill(qRgb(225, 225, 225));
    QPainter painter(&page);
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPixelSize(44);
    heading.setBold(true);
    QFont text(QStringLiteral("DejaVu Serif"));
    text.setPixelSize(18);
    const QFontMetricsF headingMetrics(heading), textMetrics(text);
    painter.setFont(heading);
    painter.setPen(QColor(20, 20, 20));
    double y = 16 + headingMetrics.ascent();
    painter.drawText(QPointF(30, y), QStringLiteral("Reporting a bug"));
    painter.setFont(text);
    painter.setPen(QColor(134, 134, 134));
    y += headingMetrics.descent() + textMetrics.lineSpacing();
    painter.drawText(QPointF(30, y), QStringLiteral("See the bug tracking system for the instructions."));
    painter.setPen(QColor(40, 40, 40));
    for (const char *line : {"If you have found a bug in the system, please read the",
                             "instructions for reporting it. A copy of the instructions is",
                             "shown on the web site and in the documentation package.",
                             "You can use the reporting tool that will guide you through",
                             "the steps, with some extra details about your system added",
                             "to the message. It will also show you a list of bugs already",
                             "reported to the package you are using, so that you can add",
                             "additional information to an existing report instead.",
                             "Expect to get an automatic acknowledgement of your report.",
                             "It will also be given a tracking number and forwarded to",
                             "the people who maintain the package in question."}) {
        y += textMetrics.lineSpacing() * 1.25;
        painter.drawText(QPointF(30, y), QString::fromLatin1(line));
    }
    return page;
}

// The faint line under the heading is read with the heading, as one engine reading the whole page
// reads it, by pools of every size. (The band's own threshold, darker than the page's, dropped the
// line; three bands dropped the heading.)
TEST(TextRecognizer, AFaintLineUnderAHeavyHeadingIsReadInItsBand) {
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Serif")));
    const QImage page = faintLineUnderAHeading();
    for (const int engines : {1, 2, 3, 4}) {
        SCOPED_TRACE(engines);
        const QString text = readByPool(engines, page);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Reporting a bug\nSee the bug tracking system")))
            << text.toStdString();
    }
}

// A short bold heading printed `gap` pixels above a page of small print.
QImage headingCloseAboveALine(int headingPixels, int gap) {
    QImage page(640, 480, QImage::Format_RGB32);
    page.fill(qRgb(225, 225, 225));
    QPainter painter(&page);
    painter.setPen(QColor(30, 30, 30));
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPixelSize(headingPixels);
    heading.setBold(true);
    QFont text(QStringLiteral("DejaVu Serif"));
    text.setPixelSize(17);
    const QFontMetricsF headingMetrics(heading), textMetrics(text);
    painter.setFont(heading);
    double y = 30 + headingMetrics.ascent();
    painter.drawText(QPointF(40, y), QStringLiteral("Tipp"));
    painter.setFont(text);
    y += headingMetrics.descent() + gap + textMetrics.ascent();
    for (const char *line : {"Package dependencies that a task metapackage pulls in may",
                             "not follow the latest version transitions in the archive. In",
                             "that case you may need to choose the packages as follows:",
                             "Start the package manager with the option to upgrade.",
                             "Choose the tasks entry and press the enter key to open it.",
                             "Choose the desktop entry and press the enter key again.",
                             "Choose the metapackage and press the enter key once more.",
                             "Choose the dependencies and press m to mark them manual.",
                             "Choose the recommendations and press m to mark them too.",
                             "Choose the metapackage again and press the minus key."}) {
        painter.drawText(QPointF(40, y), QString::fromLatin1(line));
        y += textMetrics.lineSpacing() * 1.3;
    }
    return page;
}

// A heading a pixel or two above the next line is read as its own line, and the line whole, by
// pools of every size. (One engine reading the whole page took the two for one line and read
// "Ti" and "RERD dependencies ...".)
TEST(TextRecognizer, AHeadingCloseAboveALineIsReadApartFromIt) {
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Serif")));
    for (const auto &[headingPixels, gap] : {std::pair{16, 1}, std::pair{20, 2}}) {
        const QImage page = headingCloseAboveALine(headingPixels, gap);
        for (const int engines : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << headingPixels << " px heading, " << gap << " px above, "
                                            << engines << " engines");
            const QString text = readByPool(engines, page);
            EXPECT_TRUE(text.startsWith(QStringLiteral("Tipp\nPackage dependencies that")))
                << text.toStdString();
        }
    }
}

TEST(TextRecognizer, CancellingStopsTheEngineAndDeliversNothing) {
    const QImage page = longPage();
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
        RecognizerLog log;
        auto recognizer = std::make_unique<TesseractTextRecognizer>(QString(), 1);
        bool delivered = false;
        const RecognitionRequest first = recognizer->process(page, [&](auto, auto) { delivered = true; });
        const RecognitionRequest second = recognizer->process(page, [&](auto, auto) { delivered = true; });
        ASSERT_TRUE(log.waitFor(QStringLiteral("reading ")));
        if (destroy) {
            recognizer.reset();
            EXPECT_TRUE(log.has(QStringLiteral("stopped reading at a cancel")))
                << "it did not wait for the whole page";
        } else {
            first.cancel();
            second.cancel();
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

// Two clients of one recognizer: the one that cancels stops its own request; the other's, asked
// for later, still completes. A cancelled read leaves nothing kept: the same page is read again.
TEST(TextRecognizer, CancellingARequestStopsItAloneAndKeepsNothing) {
    const QImage page = longPage();
    RecognizerLog log;
    TesseractTextRecognizer recognizer(QString(), 1);
    bool firstDelivered = false;
    const RecognitionRequest first = recognizer.process(page, [&](auto, auto) { firstDelivered = true; });
    std::optional<Completed> second;
    recognizer.process(QImage(QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest.tif")),
                       [&](std::optional<RecognizedText> text, std::optional<QString> error) {
                           second = Completed{true, true, std::move(text), std::move(error)};
                       });
    ASSERT_TRUE(log.waitFor(QStringLiteral("reading ")));
    first.cancel();
    ASSERT_TRUE(MainQueue::runUntil([&] { return second.has_value(); }, 120s));
    EXPECT_TRUE(second->text) << "the other client's request completes";
    EXPECT_TRUE(log.has(QStringLiteral("stopped reading at a cancel")));

    const int reads = log.count(QStringLiteral("reading "));
    const RecognitionRequest again = recognizer.process(page, [&](auto, auto) { firstDelivered = true; });
    ASSERT_TRUE(MainQueue::runUntil([&] { return log.count(QStringLiteral("reading ")) > reads; }, 120s));
    again.cancel();
    MainQueue::runUntilIdle();
    EXPECT_FALSE(log.has(QStringLiteral("unchanged since"))) << "a cancelled read was kept";
    EXPECT_FALSE(firstDelivered);
}

// The frames of a page under a still camera: the first is read, the same page with fresh noise is
// not, and a moved page or a replaced word is read again at once.
TEST(TextRecognizer, AFrameShowingWhatTheLastReadShowedIsNotReadAgain) {
    const QImage page(QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest_cam.jpg"));
    ASSERT_FALSE(page.isNull());
    RecognizerLog log;
    TesseractTextRecognizer recognizer(QString(), 1);
    // A page read is prepared once, however many bands the engines then read.
    const auto reads = [&] { return log.count(QStringLiteral("prepared in ")); };

    const Completed first = recognize(recognizer, page);
    ASSERT_TRUE(first.text);
    ASSERT_FALSE(first.text->blocks.isEmpty());
    EXPECT_EQ(reads(), 1);
    for (const unsigned seed : {1u, 2u}) {
        const Completed noisy = recognize(recognizer, FrameFixtures::withNoise(page, seed));
        EXPECT_TRUE(noisy.onMainThread);
        ASSERT_TRUE(noisy.text);
        EXPECT_EQ(lines(*noisy.text), lines(*first.text)) << "the kept result";
        EXPECT_EQ(lineFrames(*noisy.text), lineFrames(*first.text));
    }
    EXPECT_EQ(reads(), 1) << "noisy frames of the same page are not read";

    ASSERT_TRUE(recognize(recognizer, FrameFixtures::moved(page, {3, 0})).text);
    EXPECT_EQ(reads(), 2);
    ASSERT_TRUE(recognize(recognizer, page).text);
    EXPECT_EQ(reads(), 3);
    const QList<QRectF> words = FrameFixtures::wordFrames(*first.text);
    ASSERT_GE(words.size(), 2);
    ASSERT_TRUE(recognize(recognizer, FrameFixtures::withWordReplaced(page, words[0], words[1])).text);
    EXPECT_EQ(reads(), 4);
}

namespace {

struct SummaryFixture {
    const char *name;
    QString path;
};

void PrintTo(const SummaryFixture &fixture, std::ostream *out) {
    *out << fixture.name;
}

class FrameSummaryOnPages : public ::testing::TestWithParam<SummaryFixture> {};

} // namespace

TEST_P(FrameSummaryOnPages, FreshNoiseIsUnchangedAMoveOrAnyReplacedWordIsChanged) {
    const QImage page(GetParam().path);
    ASSERT_FALSE(page.isNull());
    const FrameSummary clean(page);
    double largestNoise = 0;
    std::optional<FrameSummary> previous;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const FrameSummary noisy(FrameFixtures::withNoise(page, seed));
        largestNoise = std::max(largestNoise, noisy.largestChange(clean));
        if (previous)
            largestNoise = std::max(largestNoise, noisy.largestChange(*previous));
        previous = noisy;
    }
    EXPECT_LE(largestNoise, FrameSummary::kMaxLocalChange);

    // Changes are compared between noisy frames, as a camera would give them.
    const FrameSummary noisyPage(FrameFixtures::withNoise(page, 1000));
    const auto change = [&](const QImage &changed, unsigned seed) {
        return FrameSummary(FrameFixtures::withNoise(changed, seed)).largestChange(noisyPage);
    };
    for (const QPoint by : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        EXPECT_GT(change(FrameFixtures::moved(page, by), 100), FrameSummary::kMaxLocalChange)
            << by.x() << "," << by.y();
    TesseractTextRecognizer recognizer(QString(), 1);
    const Completed read = recognize(recognizer, page);
    ASSERT_TRUE(read.text);
    QList<RecognizedText::Element> words;
    for (const auto &block : read.text->blocks)
        for (const auto &line : block.lines)
            words.append(line.elements);
    ASSERT_GE(words.size(), 20);
    for (qsizetype i = 0; i < words.size(); ++i) {
        // The next word that reads differently takes its place.
        qsizetype other = (i + 1) % words.size();
        while (other != i && words[other].text == words[i].text)
            other = (other + 1) % words.size();
        EXPECT_GT(
            change(FrameFixtures::withWordReplaced(page, words[i].frame, words[other].frame), unsigned(i)),
            FrameSummary::kMaxLocalChange)
            << words[i].text.toStdString() << " replaced by " << words[other].text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrameSummary, FrameSummaryOnPages,
    ::testing::Values(SummaryFixture{"scan", QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest.tif")},
                      SummaryFixture{"camera", QStringLiteral(LUMQUIST_ML_FIXTURES "/phototest_cam.jpg")}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// A page as it shows when held at reading distance: print of the smallest x-height the recognizer
// reads (5 px, at which it still reads most words) in a 640x480 frame.
const QStringList &smallPrint() {
    static const QStringList lines = [] {
        const QStringList paragraph{
            QStringLiteral("The town lies on the eastern bank of a slow river, where the old"),
            QStringLiteral("road from the hills meets the water. Most of its houses were built"),
            QStringLiteral("of grey stone more than two hundred years ago. The cat sat on the mat."),
            QStringLiteral("Invoice 2041 Total 12.50 Due date 03/01/2027 Paid 1,250 in full."),
            QStringLiteral("In the centre there is a square with a fountain, a church with a tall"),
            QStringLiteral("clock tower and a long row of shops under a covered walk. On Saturday"),
            QStringLiteral("mornings the square fills with the stalls of a market that farmers"),
            QStringLiteral("They bring vegetables, eggs, cheese, honey and bread, and they stay"),
            QStringLiteral("until the last of it is sold. The rest of the week is quiet here."),
        };
        return paragraph + paragraph + paragraph + paragraph;
    }();
    return lines;
}

struct SmallPrintChange {
    const char *name;
    const char *family;
    int ink; // on paper of 200 or 225 grey levels
    int line;
    const char *from;
    const char *to;
    QPoint moved;
};

void PrintTo(const SmallPrintChange &change, std::ostream *out) {
    *out << change.name;
}

class FrameSummaryOnSmallPrint : public ::testing::TestWithParam<SmallPrintChange> {};

constexpr int kLowContrastInk = 80;

QImage smallPrintPage(const SmallPrintChange &change, const QStringList &lines) {
    const bool lowContrast = change.ink == kLowContrastInk;
    return FrameFixtures::printedPage(lines, QString::fromLatin1(change.family), 5, change.ink,
                                      lowContrast ? 200 : 225);
}

} // namespace

// Each change is smaller than the 16x16-pixel cell means could see: it moves no cell's mean grey
// level by more than 5. Under fresh sensor noise on both frames, each must still be seen.
TEST_P(FrameSummaryOnSmallPrint, OneChangedCharacterOrAOnePixelMoveIsSeenThroughNoise) {
    const SmallPrintChange &change = GetParam();
    ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromLatin1(change.family)));
    const QImage page = smallPrintPage(change, smallPrint());
    QImage changed;
    if (change.from) {
        QStringList lines = smallPrint();
        const QString from = QString::fromLatin1(change.from), to = QString::fromLatin1(change.to);
        ASSERT_TRUE(lines[change.line].contains(from));
        const QFontMetrics metrics(FrameFixtures::printFont(QString::fromLatin1(change.family), 5));
        ASSERT_EQ(metrics.horizontalAdvance(from), metrics.horizontalAdvance(to))
            << "the change keeps the line's width";
        lines[change.line].replace(from, to);
        changed = smallPrintPage(change, lines);
    } else {
        changed = FrameFixtures::moved(page, change.moved);
    }
    ASSERT_NE(page, changed);
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const FrameSummary before(FrameFixtures::withNoise(page, 100 + seed));
        const FrameSummary after(FrameFixtures::withNoise(changed, 200 + seed));
        EXPECT_FALSE(after.showsSameAs(before)) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrameSummary, FrameSummaryOnSmallPrint,
    ::testing::Values(
        SmallPrintChange{"DigitSans", "DejaVu Sans", 30, 3, "12.50", "12.58", {}},
        SmallPrintChange{"DigitSerif", "DejaVu Serif", 30, 3, "1,250", "7,250", {}},
        SmallPrintChange{"LetterSans", "DejaVu Sans", 30, 2, "cat", "cot", {}},
        SmallPrintChange{"LetterSerif", "DejaVu Serif", 30, 4, "tall", "tell", {}},
        SmallPrintChange{"WordOfTheSameWidthSans", "DejaVu Sans", 30, 7, "stay", "stop", {}},
        SmallPrintChange{"WordOfTheSameWidthSerif", "DejaVu Serif", 30, 8, "quiet", "quite", {}},
        SmallPrintChange{"PunctuationSans", "DejaVu Sans", 30, 2, "mat.", "mat,", {}},
        SmallPrintChange{"PunctuationSerif", "DejaVu Serif", 30, 2, "mat.", "mat,", {}},
        SmallPrintChange{"LowContrastLetter", "DejaVu Sans", kLowContrastInk, 2, "cat", "cot", {}},
        SmallPrintChange{
            "LowContrastMovedRight", "DejaVu Sans", kLowContrastInk, 0, nullptr, nullptr, {1, 0}},
        SmallPrintChange{
            "LowContrastMovedDown", "DejaVu Serif", kLowContrastInk, 0, nullptr, nullptr, {0, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

// A camera held still over a page whose total changes by one digit: the next frame is read, and
// its text is the new one, not the one kept.
TEST(TextRecognizer, ASmallPrintPageWithOneDigitChangedIsReadAgain) {
    // An x-height of 6 pixels: under this noise the recognizer reads 5 too poorly to tell.
    QStringList changedLines = smallPrint();
    changedLines[3].replace(QStringLiteral("12.50"), QStringLiteral("12.58"));
    const QImage page = FrameFixtures::printedPage(smallPrint(), QStringLiteral("DejaVu Sans"), 6);
    const QImage changed = FrameFixtures::printedPage(changedLines, QStringLiteral("DejaVu Sans"), 6);
    RecognizerLog log;
    TesseractTextRecognizer recognizer(QString(), 1);
    const auto reads = [&] { return log.count(QStringLiteral("prepared in ")); };

    const Completed first = recognize(recognizer, FrameFixtures::withNoise(page, 1));
    ASSERT_TRUE(first.text);
    ASSERT_TRUE(lines(*first.text).contains(QStringLiteral("12.50"))) << lines(*first.text).toStdString();
    ASSERT_FALSE(lines(*first.text).contains(QStringLiteral("12.58")));
    ASSERT_TRUE(recognize(recognizer, FrameFixtures::withNoise(page, 2)).text);
    EXPECT_EQ(reads(), 1) << "the same page under fresh noise is not read again";

    const Completed next = recognize(recognizer, FrameFixtures::withNoise(changed, 3));
    ASSERT_TRUE(next.text);
    EXPECT_EQ(reads(), 2);
    EXPECT_TRUE(lines(*next.text).contains(QStringLiteral("12.58"))) << lines(*next.text).toStdString();
}

// Fresh noise of sigma 6 on every frame of a still page is no change, on small print at either
// contrast: a camera held still over it reads it once.
TEST(FrameSummary, FreshNoiseOnAStillPageOfSmallPrintIsNoChange) {
    for (const int ink : {30, kLowContrastInk}) {
        const SmallPrintChange still{"still", "DejaVu Sans", ink, 0, nullptr, nullptr, {}};
        const QImage page = smallPrintPage(still, smallPrint());
        const FrameSummary clean(page);
        std::optional<FrameSummary> previous;
        for (unsigned seed = 1; seed <= 20; ++seed) {
            const FrameSummary noisy(FrameFixtures::withNoise(page, seed));
            EXPECT_TRUE(noisy.showsSameAs(clean)) << "ink " << ink << ", seed " << seed;
            if (previous) {
                EXPECT_TRUE(noisy.showsSameAs(*previous)) << "ink " << ink << ", seed " << seed;
            }
            previous = noisy;
        }
    }
}

TEST(FrameSummary, FramesOfAnotherSizeDiffer) {
    QImage small(64, 48, QImage::Format_RGB32), wide(80, 48, QImage::Format_RGB32);
    small.fill(Qt::white);
    wide.fill(Qt::white);
    EXPECT_TRUE(FrameSummary(small).showsSameAs(FrameSummary(small)));
    EXPECT_FALSE(FrameSummary(small).showsSameAs(FrameSummary(wide)));
}
