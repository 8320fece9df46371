/*
 * Tests the overlay view that draws recognized-text boxes over a stretched image, and the
 * punctuation stripper used when matching words. Each test sizes a view, gives it an image size
 * and a recognition result built from nested Block, Line and Element values, then paints it onto a
 * white image. It then compares pixels with blends of the block, line and element fills, looks for
 * green word text or yellow highlights, and reads allText. The helpers below compute those blends
 * and scan pixel areas, and every check of allText here follows a render.
 */
#include "DrawingView.h"
#include "removePunctuation.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

using Element = RecognizedText::Element;
using Line = RecognizedText::Line;
using Block = RecognizedText::Block;

// Opaque white, so that every translucent box shows as its blend over white.
QImage render(DrawingView &view) {
    // Opaque white is the ground that overWhite also starts from, so expected and painted colors
    // share one base.
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Only DrawChildren is passed and DrawWindowBackground is left out, so the view's own
    // background is not painted and the white fill stays under the boxes.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Source-over blending of the boxes, bottom first, over white.
QColor overWhite(std::initializer_list<QColor> layers) {
    // Starts from white and lays each layer on in list order with its alpha; for the block fill
    // alone (alpha 0.12) red is 0·0.12+1·0.88=0.88, green 0.4·0.12+0.88=0.928 and blue
    // 0.3·0.12+0.88=0.916, about (224, 237, 234).
    double r = 1, g = 1, b = 1;
    for (const QColor &c : layers) {
        const double a = c.alphaF();
        r = c.redF() * a + r * (1 - a);
        g = c.greenF() * a + g * (1 - a);
        b = c.blueF() * a + b * (1 - a);
    }
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// The fills the view is expected to use for block, line and element boxes; checks stack them block
// first, line next, element last.
const QColor block = QColor::fromRgbF(0, 0.4f, 0.3f, 0.12f);
const QColor line = QColor::fromRgbF(0.7f, 0, 0.3f, 0.18f);
const QColor element = QColor::fromRgbF(0.3f, 0, 0.9f, 0.23f);
const QColor white = Qt::white;

::testing::AssertionResult colorAt(const QImage &image, int x, int y, const QColor &expected) {
    const QColor actual = image.pixelColor(x, y);
    // Allows up to 2 per channel for rounding in the blend; alpha is not compared because the
    // rendered image stays opaque over its white fill.
    if (std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2 &&
        std::abs(actual.blue() - expected.blue()) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") " << actual.name().toStdString()
                                         << ", expected " << expected.name().toStdString();
}

// Bounds are inclusive, since QRect's right() and bottom() are its last pixel; the scan returns at
// the first match.
template <typename Predicate> bool anyPixel(const QImage &image, const QRect &area, Predicate predicate) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (predicate(image.pixelColor(x, y)))
                return true;
    return false;
}

// The highlight is near pure yellow; word text counts as green when green beats red and blue by
// over 100, which the light translucent fills over white never reach (the block blend differs by
// about 13).
bool isYellow(const QColor &c) {
    return c.red() > 240 && c.green() > 240 && c.blue() < 30;
}
bool isGreenText(const QColor &c) {
    return c.green() > c.red() + 100 && c.green() > c.blue() + 100;
}

// One block of one line of one word, in an image the size of the view.
RecognizedText oneWord(const QString &text) {
    // Block, line and element share one frame, so with image and view the same size all three
    // boxes cover pixels (10, 10) to (89, 39).
    const QRectF frame(10, 10, 80, 30);
    return RecognizedText{{Block{frame, {Line{frame, text, {Element{frame, text}}}}}}};
}

// A result whose one line reads "Total 12".
RecognizedText total() {
    // The two elements split the line's width of 100 into 60 and 40.
    return RecognizedText{
        {Block{QRectF(0, 0, 100, 40),
               {Line{QRectF(0, 0, 100, 40),
                     "Total 12",
                     {Element{QRectF(0, 0, 60, 40), "Total"}, Element{QRectF(60, 0, 40, 40), "12"}}}}}}};
}

} // namespace

// All nine marks of the first string vanish; the typographic apostrophe and quotes, hyphen,
// dashes, brackets and whitespace must pass through unchanged.
TEST(RemovePunctuation, RemovesOnlyTheNineMarks) {
    EXPECT_EQ(removePunctuation(QStringLiteral(".,!?:;\"`'")), QString());
    EXPECT_EQ(removePunctuation(QStringLiteral("Don't stop: \"now\"!")), QStringLiteral("Dont stop now"));
    const QString untouched = QStringLiteral("don\u2019t \u201Cq\u201D a-b \u2013 \u2014 (x) [y] \t\n");
    EXPECT_EQ(removePunctuation(untouched), untouched);
}

TEST(DrawingView, StretchesTheImageOverTheViewOnEachAxis) {
    DrawingView view;
    view.resize(390, 844);
    view.setImageSize(QSizeF(480, 640));
    // x scales by 0.8125 and y by 1.31875: the block becomes (65, 211, 260, 422).
    view.setVisionText(RecognizedText{
        {Block{QRectF(80, 160, 320, 320),
               {Line{QRectF(80, 160, 320, 80), "Total", {Element{QRectF(80, 160, 160, 80), "Total"}}}}}}});
    const QImage image = render(view);

    EXPECT_TRUE(colorAt(image, 100, 500, overWhite({block})));
    EXPECT_TRUE(colorAt(image, 65, 500, overWhite({block})));
    EXPECT_TRUE(colorAt(image, 64, 500, white));
    // The block's right edge is 65+260=325 and exclusive, so 324 is the last tinted column.
    EXPECT_TRUE(colorAt(image, 324, 500, overWhite({block})));
    EXPECT_TRUE(colorAt(image, 325, 500, white));
    EXPECT_TRUE(colorAt(image, 100, 632, overWhite({block})));
    // The block's bottom is 211+422=633, so row 632 is the last tinted one.
    EXPECT_TRUE(colorAt(image, 100, 633, white));
    EXPECT_TRUE(colorAt(image, 300, 210, white));
    EXPECT_TRUE(colorAt(image, 300, 211, overWhite({block, line})));
    EXPECT_TRUE(colorAt(image, 300, 315, overWhite({block, line})));
    // The line's height of 80 scales to 105.5 and ends at 316.5; rows 316 and 317 are skipped
    // because the fractional edge may be partly blended.
    EXPECT_TRUE(colorAt(image, 300, 318, overWhite({block})));
    EXPECT_TRUE(colorAt(image, 180, 300, overWhite({block, line, element})));
    // The element's width of 160 scales to 130 and ends at 195, so column 196 has block and line
    // only.
    EXPECT_TRUE(colorAt(image, 196, 300, overWhite({block, line})));
    // The word's text, green, at the top left of its box.
    EXPECT_TRUE(anyPixel(image, QRect(65, 211, 40, 14), isGreenText));
    // No highlight text is set, so nothing may be yellow.
    EXPECT_FALSE(anyPixel(image, image.rect(), isYellow));
    EXPECT_EQ(view.allText(), QStringList({"Total", "\n"}));
}

TEST(DrawingView, HighlightsWholeWordsIgnoringCaseAndTheListedPunctuation) {
    struct Case {
        const char *search;
        QString word;
        bool highlighted;
    };
    // Matching folds case and drops the listed marks on both sides, so "?" against "!?" leaves
    // both empty and still matches; "hell" and "worlds" fail as whole-word tests, runs of spaces
    // split the search but a tab does not, the typographic apostrophe is kept, and composed and
    // decomposed accents compare equal.
    const Case cases[] = {
        {"", "hello", false},
        {"Hello, world", "hello", true},
        {"Hello, world", "HELLO!", true},
        {"Hello, world", "World.", true},
        {"Hello, world", "hello-world", false},
        {"Hello, world", "worlds", false},
        {"hell", "hello", false},
        {"?", "?", true},
        {"?", "!?", true},
        {"?", "a", false},
        {"don't", "dont", true},
        {"don't", "Don't", true},
        {"don't", QStringLiteral("Don\u2019t"), false},
        {"  apple    pear  ", "pear", true},
        {"  apple    pear  ", "apple", true},
        {"apple\tpear", "pear", false},
        {"caf\u00E9", QStringLiteral("CAFE\u0301"), true},
        {"\u00C9COLE", QStringLiteral("\u00E9cole"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.search) + " / " + c.word.toStdString());
        // A fresh view for each case, so no highlight or text carries over.
        DrawingView view;
        view.resize(100, 100);
        view.setImageSize(QSizeF(100, 100));
        view.setHighlightText(QString::fromUtf8(c.search));
        view.setVisionText(oneWord(c.word));
        const QImage image = render(view);
        const QRect word(10, 10, 80, 30);
        EXPECT_EQ(anyPixel(image, word, isYellow), c.highlighted);
        // A highlighted word shows no green text; an unhighlighted one shows only green text.
        EXPECT_EQ(anyPixel(image, word, isGreenText), !c.highlighted);
        // allText gives the word as recognized, punctuation and case kept.
        EXPECT_EQ(view.allText(), QStringList({c.word, "\n"}));
    }
}

TEST(DrawingView, ConstraintKeepsOnlyWordsWhollyInsideButAllLineAndBlockBoxes) {
    DrawingView view;
    view.resize(200, 200);
    view.setImageSize(QSizeF(200, 200));
    view.setVisionText(RecognizedText{
        {Block{QRectF(0, 0, 200, 200),
               {Line{QRectF(10, 10, 180, 40),
                     "inside edge across",
                     {Element{QRectF(20, 20, 40, 20), "inside"}, Element{QRectF(60, 20, 60, 20), "edge"},
                      Element{QRectF(110, 20, 30, 20), "across"}}},
                Line{QRectF(10, 150, 180, 40), "outside", {Element{QRectF(20, 160, 40, 20), "outside"}}},
                Line{QRectF(10, 60, 180, 20), "", {}}}}}});
    // The rectangle ends at x=120, exactly where "edge" ends.
    view.setConstrainToRect(QRectF(20, 20, 100, 100));
    const QImage image = render(view);

    // "edge" touches the rectangle's right edge and stays; "across" crosses it.
    EXPECT_EQ(view.allText(), QStringList({"inside", "edge", "\n"}));
    // Inside "inside", so all three fills are stacked.
    EXPECT_TRUE(colorAt(image, 50, 38, overWhite({block, line, element})));
    // Over "across": its element box is dropped while block and line remain.
    EXPECT_TRUE(colorAt(image, 130, 35, overWhite({block, line})));
    // The "outside" line keeps its box though its only word is dropped.
    EXPECT_TRUE(colorAt(image, 50, 175, overWhite({block, line})));
    // The line with no text and no elements is still drawn.
    EXPECT_TRUE(colorAt(image, 100, 70, overWhite({block, line})));
    EXPECT_FALSE(anyPixel(image, QRect(110, 20, 30, 20), isGreenText));
    EXPECT_FALSE(anyPixel(image, QRect(20, 160, 40, 20), isGreenText));

    // No word lies wholly in this rectangle ("outside" spans x 20 to 60), so the text empties.
    view.setConstrainToRect(QRectF(150, 150, 10, 10));
    render(view);
    EXPECT_TRUE(view.allText().isEmpty());
}

TEST(DrawingView, FailedRecognitionBlanksTheOverlayAndKeepsTheText) {
    DrawingView view;
    view.resize(100, 40);
    view.setImageSize(QSizeF(100, 40));
    view.setVisionText(total());
    ::testing::internal::CaptureStdout();
    render(view);
    // For one block the output is its count, then "All Text: " with each word followed by a space,
    // then newlines.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1\nAll Text: Total 12 \n\n");
    EXPECT_EQ(view.allText(), QStringList({"Total", "12", "\n"}));

    view.setImageSize(QSizeF());
    // An invalid image size with no result paints nothing and prints nothing, yet keeps the last
    // text.
    view.setVisionText(std::nullopt);
    ::testing::internal::CaptureStdout();
    const QImage blank = render(view);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(anyPixel(blank, blank.rect(), [](const QColor &c) { return c != Qt::white; }));
    EXPECT_EQ(view.allText(), QStringList({"Total", "12", "\n"}));
}

TEST(DrawingView, ResultWithoutBlocksEmptiesTheText) {
    DrawingView view;
    view.resize(100, 40);
    view.setImageSize(QSizeF(100, 40));
    view.setVisionText(total());
    render(view);
    ASSERT_FALSE(view.allText().isEmpty());

    // Unlike no result, an empty one prints a count of 0 and clears the text.
    view.setVisionText(RecognizedText{});
    ::testing::internal::CaptureStdout();
    const QImage blank = render(view);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "0\nAll Text: \n");
    EXPECT_TRUE(view.allText().isEmpty());
    EXPECT_FALSE(anyPixel(blank, blank.rect(), [](const QColor &c) { return c != Qt::white; }));
}
