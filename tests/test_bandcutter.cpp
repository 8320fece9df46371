#include "BandCutter.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <gtest/gtest.h>

namespace {

constexpr int paper = 200;

QImage blankPage() {
    QImage page(640, 480, QImage::Format_Grayscale8);
    page.fill(paper);
    return page;
}

void paint(QImage &page, const QRect &rect, int grey = 20) {
    const QRect inside = rect & page.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::fill(page.scanLine(y) + inside.left(), page.scanLine(y) + inside.right() + 1, uchar(grey));
}

int inkIn(const QImage &image, const QRect &rect) {
    int ink = 0;
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink += image.constScanLine(y)[x] < 130;
    return ink;
}

// A page of rows of "words" (blocks of ink 30 px wide, 14 to a full row); answers every word's rectangle.
struct Row {
    int top;
    int height;
    int width = 560;
    // Rows of ink that hang below the first word of the row, like a descender.
    int descender = 0;
};

QList<QRect> paintRows(QImage &page, const QList<Row> &rows) {
    QList<QRect> words;
    for (const Row &row : rows)
        for (int x = 40; x + 30 <= 40 + row.width; x += 38) {
            const QRect word(x, row.top, 30, row.height + (x == 40 ? row.descender : 0));
            paint(page, word);
            words.append(word);
        }
    return words;
}

QList<Row> evenRows(int count, int height, int pitch, int descender = 0) {
    QList<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.append({20 + i * pitch, height, 560, descender});
    return rows;
}

// Each word is whole in exactly one band and painted out of every other band that shows its rows;
// bands run top to bottom. Answers the number of words each band owns.
QList<int> checkOwnership(const QList<BandCutter::Band> &bands, const QList<QRect> &words) {
    QList<int> owned(bands.size(), 0);
    for (qsizetype b = 1; b < bands.size(); ++b)
        EXPECT_LT(bands[b - 1].top, bands[b].top) << "bands run top to bottom";
    for (const QRect &word : words) {
        int owners = 0;
        for (qsizetype b = 0; b < bands.size(); ++b) {
            const QRect inBand = word.translated(0, -bands[b].top);
            const int ink = inkIn(bands[b].image, inBand);
            if (ink == word.width() * word.height()) {
                ++owners;
                ++owned[b];
            } else {
                EXPECT_EQ(ink, 0) << "a word is either whole or gone; word at y " << word.top() << ", band "
                                  << b;
            }
        }
        EXPECT_EQ(owners, 1) << "word at y " << word.top();
    }
    return owned;
}

} // namespace

TEST(BandCutter, CutsBetweenRowsIntoBandsOfEqualInk) {
    struct Case {
        const char *what;
        QList<Row> rows;
        int maxBands;
        QList<int> wordsPerBand;
    };
    QList<Row> wideThenNarrow = evenRows(12, 12, 36);
    for (qsizetype i = 4; i < wideThenNarrow.size(); ++i)
        wideThenNarrow[i].width = 140; // 3 words instead of 14
    const QList<Case> cases{
        {"even rows", evenRows(12, 12, 36), 4, {42, 42, 42, 42}},
        // Three wide rows against a wide one and eight narrow ones.
        {"wide rows above narrow ones", wideThenNarrow, 2, {42, 14 + 24}},
        // Descenders reach to a pixel above the next row, so every band's margin shows a neighbour.
        {"a line near a cut", evenRows(12, 14, 20, 5), 4, {42, 42, 42, 42}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage page = blankPage();
        const QList<QRect> words = paintRows(page, c.rows);
        const QList<BandCutter::Band> bands = BandCutter(c.maxBands).cut(page);
        ASSERT_EQ(bands.size(), c.wordsPerBand.size());
        EXPECT_EQ(checkOwnership(bands, words), c.wordsPerBand);
        for (const BandCutter::Band &band : bands) {
            EXPECT_EQ(band.image.width(), page.width());
            EXPECT_EQ(band.image.format(), QImage::Format_Grayscale8);
        }
    }
}

TEST(BandCutter, LittleOrLargeTextUsesFewerBands) {
    struct Case {
        const char *what;
        QList<Row> rows;
        int expectedBands;
    };
    const QList<Case> cases{
        {"blank page", {}, 1},
        {"three rows", evenRows(3, 12, 36), 1},
        {"seven rows", evenRows(7, 12, 36), 3},
        {"six rows of large text", evenRows(6, 40, 70), 1},
        {"eight rows of large text", evenRows(8, 40, 56), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage page = blankPage();
        const QList<QRect> words = paintRows(page, c.rows);
        const QList<BandCutter::Band> bands = BandCutter(4).cut(page);
        ASSERT_EQ(bands.size(), c.expectedBands);
        if (bands.size() == 1) {
            EXPECT_EQ(bands.front().top, 0);
            EXPECT_EQ(bands.front().image, page) << "one band is the page itself";
        } else {
            checkOwnership(bands, words);
        }
    }
    QImage page = blankPage();
    paintRows(page, evenRows(12, 12, 36));
    EXPECT_EQ(BandCutter(1).cut(page).size(), 1);
}

TEST(BandCutter, InkAtTheFramesEdgeDoesNotHideTheGapsBetweenRows) {
    QImage page = blankPage();
    const QList<QRect> words = paintRows(page, evenRows(12, 12, 36));
    // A shadow down the left edge and a word cut by the right edge.
    paint(page, QRect(0, 0, 12, 480), 60);
    const QRect cutWord(620, 20 + 5 * 36, 20, 12);
    paint(page, cutWord);

    const QList<BandCutter::Band> bands = BandCutter(4).cut(page);
    ASSERT_EQ(bands.size(), 4);
    checkOwnership(bands, words + QList<QRect>{cutWord});
    for (const BandCutter::Band &band : bands)
        EXPECT_EQ(inkIn(band.image, QRect(0, 0, 12, band.image.height())), 0)
            << "the shadow is no band's text";
}

TEST(BandCutter, JoinsReadingsIntoOneBlockInBandOrder) {
    const auto reading = [](std::initializer_list<std::pair<const char *, QRectF>> lines) {
        RecognizedText text;
        RecognizedText::Block block;
        for (const auto &[words, frame] : lines) {
            block.lines.append({frame, QString::fromUtf8(words), {{frame, QString::fromUtf8(words)}}});
            block.frame |= frame;
        }
        text.blocks.append(block);
        return text;
    };
    const QList<RecognizedText> readings{
        reading({{"one", QRectF(40, 20, 100, 12)}, {"two", QRectF(44, 50, 80, 12)}}),
        RecognizedText{},                 // a band that read nothing
        RecognizedText{{{QRectF(), {}}}}, // one that read an empty block
        reading({{"three", QRectF(30, 300, 200, 14)}}),
    };
    const RecognizedText joined = BandCutter::join(readings);
    ASSERT_EQ(joined.blocks.size(), 1);
    QStringList lines;
    for (const RecognizedText::Line &line : joined.blocks.front().lines)
        lines.append(line.text);
    EXPECT_EQ(lines, QStringList({"one", "two", "three"}));
    EXPECT_EQ(joined.blocks.front().frame, QRectF(30, 20, 200, 294));
    EXPECT_TRUE(BandCutter::join({RecognizedText{}, RecognizedText{}}).blocks.isEmpty());
}

// The engine places a line within its image: a band that ended two rows under its last line had it
// misread ("ou non." as "aan"). Beyond a cut, a band shows at least a row's height of paper.
TEST(BandCutter, LinesAtACutKeepPaperAroundThem) {
    QImage page = blankPage();
    const QList<Row> rows = evenRows(12, 12, 36);
    paintRows(page, rows);
    const QList<BandCutter::Band> bands = BandCutter(4).cut(page);
    ASSERT_EQ(bands.size(), 4);
    for (qsizetype b = 0; b < bands.size(); ++b) {
        SCOPED_TRACE(b);
        const QImage &image = bands[b].image;
        int firstInk = -1, lastInk = -1;
        for (int y = 0; y < image.height(); ++y)
            if (inkIn(image, QRect(0, y, image.width(), 1)) > 0) {
                lastInk = y;
                if (firstInk < 0)
                    firstInk = y;
            }
        ASSERT_GE(firstInk, 0);
        if (b > 0) {
            EXPECT_GE(firstInk, 12) << "paper above the band's first line";
        }
        if (b + 1 < bands.size()) {
            EXPECT_GE(image.height() - 1 - lastInk, 12) << "paper below the band's last line";
        }
    }
}

// A camera's blur leaves a lighter rim around each letter, too light to count as ink; painted over
// only a pixel wide, another band's rim stayed in a band's image and was read as letters.
TEST(BandCutter, AnotherBandsInkIsPaintedOverWithItsRim) {
    QImage page = blankPage();
    const QList<Row> rows = evenRows(12, 12, 20, 5);
    const QList<QRect> words = paintRows(page, rows);
    for (const QRect &word : words) {
        paint(page, word.adjusted(-2, -2, 2, 2), 160);
        paint(page, word);
    }
    const QList<BandCutter::Band> bands = BandCutter(4).cut(page);
    ASSERT_EQ(bands.size(), 4);
    const QList<int> owned = checkOwnership(bands, words);
    for (qsizetype b = 0; b < bands.size(); ++b) {
        const QImage &image = bands[b].image;
        for (const QRect &word : words) {
            const QRect inBand = word.translated(0, -bands[b].top);
            if (inkIn(image, inBand) > 0)
                continue; // the band's own word
            const QRect rim = inBand.adjusted(-2, -2, 2, 2) & image.rect();
            int rimLeft = 0;
            for (int y = rim.top(); y <= rim.bottom(); ++y)
                for (int x = rim.left(); x <= rim.right(); ++x)
                    rimLeft += image.constScanLine(y)[x] < paper - 20;
            EXPECT_EQ(rimLeft, 0) << "band " << b << ", word at y " << word.top();
        }
    }
    EXPECT_EQ(owned, QList<int>({42, 42, 42, 42}));
}
