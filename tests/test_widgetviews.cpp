// Declarative widget views: layout of stacks, frames and padding, texts cut to their line limit,
// equality of trees, links under a point, and what a drawn widget shows.
#include "LinkedRowsView.h"
#include "ViewLayout.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace widgetkit;

// Defined at global scope, where argument-dependent lookup finds it for QRectF, so gtest prints a
// failing frame as "(x, y, w x h)" instead of raw bytes.
void PrintTo(const QRectF &rect, std::ostream *out) {
    *out << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}

namespace {

// Keeps the order of layout.placements(), which the expected lists in the cases follow; other
// kinds are skipped, so an empty vector means nothing of that kind was placed.
std::vector<QRectF> framesOf(const ViewLayout &layout, ViewKind kind) {
    std::vector<QRectF> frames;
    for (const Placement &placement : layout.placements())
        if (placement.kind == kind)
            frames.push_back(placement.frame);
    return frames;
}

// Records a non-fatal failure when no placement or more than one has the kind; with several it
// returns the last, and with none it returns a default Placement so the caller's own checks still
// run and fail.
const Placement &only(const std::vector<Placement> &placements, ViewKind kind) {
    const Placement *found = nullptr;
    for (const Placement &placement : placements)
        if (placement.kind == kind) {
            EXPECT_EQ(found, nullptr) << "more than one";
            found = &placement;
        }
    EXPECT_NE(found, nullptr);
    // Static so that the returned reference stays valid after the call.
    static const Placement none;
    return found ? *found : none;
}

// A red colour view fixed to the given size; both helpers are colour views, so framesOf collects
// them alike.
View box(double width, double height) {
    return ColorView(Qt::red).frame({.width = width, .height = height});
}

// Has no frame, so it grows to whatever space it is offered, as the 86, 46 and 68 point wide
// frames in the cases show.
View fill() {
    return ColorView(Qt::blue);
}

// margins defaults to no insets, and it becomes the container's content margins.
struct LayoutCase {
    const char *name;
    View view;
    QSizeF container;
    std::vector<QRectF> colors; // the frames of the colour views, in tree order
    EdgeInsets margins = {};
};

TEST(WidgetViewLayout, PlacesStacksFramesPaddingAndSpacing) {
    // Takes any width but leaves the height to its content: the frame is 100 wide and 10 high,
    // centred at y = (60 - 10) / 2 = 25, with the box at its leading edge.
    const FlexibleFrame fillWidth{.minWidth = 0, .maxWidth = infinity, .alignment = Alignment::topLeading()};
    // First case worked: 10 + 8 + 10 = 28 high, so the stack starts at (100 - 28) / 2 = 36 and the
    // second box at 36 + 10 + 8 = 54, making 8 the default spacing. In the empty-view case the
    // same 36 and 54 show that an EmptyView adds neither height nor an extra spacing, which would
    // move the start to 32. With two fills in 100, one spacing of 8 leaves 92, so each is 46 and
    // the second starts at 54.
    const std::vector<LayoutCase> cases = {
        {"vertical stack with the default spacing, centred",
         VStack({box(20, 10), box(20, 10)}),
         {100, 100},
         {{40, 36, 20, 10}, {40, 54, 20, 10}}},
        {"vertical stack aligned leading with its own spacing",
         VStack({box(10, 10), box(30, 10)}, HorizontalAlignment::leading, 2),
         {100, 100},
         {{35, 39, 10, 10}, {35, 51, 30, 10}}},
        {"horizontal stack: the flexible child takes what the fixed one leaves",
         HStack({box(10, 10), fill()}, VerticalAlignment::center, 4),
         {100, 50},
         {{0, 20, 10, 10}, {14, 0, 86, 50}}},
        {"horizontal stack aligned top",
         HStack({box(10, 10), box(10, 30)}, VerticalAlignment::top),
         {100, 50},
         {{36, 10, 10, 10}, {54, 10, 10, 30}}},
        {"two flexible children share equally",
         HStack({fill(), fill()}),
         {100, 20},
         {{0, 0, 46, 20}, {54, 0, 46, 20}}},
        {"a spacer pushes its neighbours apart",
         HStack({box(10, 10), Spacer(), box(10, 10)}),
         {100, 20},
         {{0, 5, 10, 10}, {90, 5, 10, 10}}},
        {"empty views take no space and no spacing",
         VStack({box(10, 10), EmptyView(), box(10, 10)}),
         {100, 100},
         {{45, 36, 10, 10}, {45, 54, 10, 10}}},
        {"layered stack aligned top-leading",
         ZStack({box(10, 10), box(30, 20)}, Alignment::topLeading()),
         {100, 100},
         {{35, 40, 10, 10}, {35, 40, 30, 20}}},
        {"default padding on every edge", fill().padding(), {100, 60}, {{16, 16, 68, 28}}},
        {"padding on chosen edges", fill().padding(EdgeInsets{0, 16, 0, 8}), {100, 60}, {{16, 0, 76, 60}}},
        {"flexible frame: unbounded width, content at the top-leading corner",
         box(10, 10).frame(FlexibleFrame{.minWidth = 0,
                                         .maxWidth = infinity,
                                         .minHeight = 0,
                                         .maxHeight = infinity,
                                         .alignment = Alignment::topLeading()}),
         {100, 60},
         {{0, 0, 10, 10}}},
        {"flexible frame with a bounded width keeps the content's height",
         box(10, 10).frame(fillWidth),
         {100, 60},
         {{0, 25, 10, 10}}},
        {"flexible frame clamps a colour to its exact height",
         fill().frame(FlexibleFrame{.minHeight = 24, .idealHeight = 24, .maxHeight = 24}),
         {100, 60},
         {{0, 18, 100, 24}}},
        {"fixed frame overrides the space offered and centres its content",
         box(10, 10).frame({.width = 40, .height = 40}),
         {100, 100},
         {{45, 45, 10, 10}}},
        {"fixed frame aligned leading",
         box(10, 10).frame({.width = 40, .height = 40, .alignment = Alignment::leading()}),
         {100, 100},
         {{30, 45, 10, 10}}},
        {"a background is offered the size of its content",
         box(30, 10).background(fill()),
         {100, 100},
         {{35, 45, 30, 10}, {35, 45, 30, 10}}},
        {"a container background fills the whole container",
         box(10, 10).containerBackground(fill()),
         {100, 60},
         {{0, 0, 100, 60}, {45, 25, 10, 10}}},
        {"content margins keep the content off the edges",
         fill(),
         {100, 60},
         {{16, 16, 68, 28}},
         EdgeInsets::all(16)},
    };
    // In the chosen-edges case only the second and fourth insets act: 16 + 76 + 8 = 100. The
    // container background comes before its content in the list though attached after it, and it
    // fills the whole 100 x 60 while the box stays centred at (45, 25). Each case names itself on
    // failure.
    for (const LayoutCase &c : cases) {
        const ViewLayout layout(c.view, WidgetContainer{c.container, 0, c.margins});
        EXPECT_EQ(framesOf(layout, ViewKind::color), c.colors) << c.name;
    }
}

// Vertical: 10 + 8 + 1 = 19 high, so the stack starts at (100 - 19) / 2 = 40.5 and the divider at
// 40.5 + 18 = 58.5. It spans the 100-point width less 16 on each side, 68. Horizontal mirrors
// this: x 58.5, one point wide, as high as the container.
TEST(WidgetViewLayout, DividersLieAcrossTheirStack) {
    const ViewLayout vertical(VStack({box(10, 10), Divider().padding(EdgeInsets{0, 16, 0, 16})}),
                              {{100, 100}});
    EXPECT_EQ(framesOf(vertical, ViewKind::divider), std::vector<QRectF>{QRectF(16, 58.5, 68, 1)});
    const ViewLayout horizontal(HStack({box(10, 10), Divider()}), {{100, 100}});
    EXPECT_EQ(framesOf(horizontal, ViewKind::divider), std::vector<QRectF>{QRectF(58.5, 0, 1, 100)});
}

TEST(WidgetViewLayout, TextsWrapOrAreCutToTheirLineLimit) {
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog again and again");
    // Fixes the text's width and offers a container that wide and 400 high, so only the width
    // decides the breaks; only() then requires exactly one text placement.
    const auto textIn = [&](const View &text, double width) {
        const ViewLayout layout(text.frame({.width = width}), {{width, 400}});
        return only(layout.placements(), ViewKind::text);
    };

    // Joining the lines with single spaces gives back the sentence, so each break falls at a
    // space, which the lines drop.
    const Placement wrapped = textIn(Text(sentence), 120);
    EXPECT_GT(wrapped.lines.size(), 2);
    EXPECT_EQ(wrapped.lines.join(QLatin1Char(' ')), sentence);
    EXPECT_LE(wrapped.frame.width(), 120);

    // Each limit gives exactly that many lines, the last ending in an ellipsis (U+2026), and a
    // height equal to the wrapped text's height per line times the limit, so every line is taken
    // as equally high.
    for (int limit : {1, 2}) {
        const Placement cut = textIn(Text(sentence).lineLimit(limit), 120);
        ASSERT_EQ(cut.lines.size(), limit);
        EXPECT_TRUE(cut.lines.last().endsWith(QChar(0x2026))) << cut.lines.last().toStdString();
        EXPECT_LE(cut.frame.width(), 120);
        EXPECT_NEAR(cut.frame.height(), wrapped.frame.height() / wrapped.lines.size() * limit, 0.01);
    }

    // A text within its limit keeps its words and gets no ellipsis.
    const Placement fits = textIn(Text(QStringLiteral("Short")).lineLimit(1), 120);
    EXPECT_EQ(fits.lines, QStringList{QStringLiteral("Short")});

    // A height that holds one line cuts the text there, as a line limit would.
    const ViewLayout squeezed(Text(sentence).frame({.width = 120, .height = 24}), {{120, 400}});
    EXPECT_EQ(only(squeezed.placements(), ViewKind::text).lines.size(), 1);

    // An empty string yields no lines and a zero size, not one empty line.
    const Placement empty = textIn(Text(QString()), 120);
    EXPECT_TRUE(empty.lines.isEmpty());
    EXPECT_EQ(empty.frame.size(), QSizeF(0, 0));
}

// The key's own text is laid out unchanged, though such a Text still compares unequal to one built
// from the plain string.
TEST(WidgetViewLayout, LocalisableKeysShowAsWrittenWithoutTranslation) {
    const ViewLayout layout(Text(LocalizedStringKey(QStringLiteral("Saved Scans"))), {{200, 100}});
    EXPECT_EQ(only(layout.placements(), ViewKind::text).lines, QStringList{QStringLiteral("Saved Scans")});
}

using Row = LinkedRow;

// The middle row has an empty title, and each row has a different URL, so linkAt can be matched to
// the rows by index.
const std::vector<Row> threeRows = {
    {QStringLiteral("Receipt"), QUrl(QStringLiteral("lumquist://scan?date=1"))},
    {QString(), QUrl(QStringLiteral("lumquist://scan?date=2"))},
    {QStringLiteral("Letter"), QUrl(QStringLiteral("lumquist://scan?date=3"))},
};

// Equality compares the built trees. padding() equals padding(16), so 16 is the default. A changed
// title, URL or flag makes the trees unequal, and so do a localised key against a plain string,
// padding and frame applied in the other order, or an inset.
TEST(WidgetViews, TreesBuiltFromEqualDataAreEqual) {
    EXPECT_EQ(linkedRowsView(threeRows, true), linkedRowsView(threeRows, true));
    EXPECT_EQ(Text(QStringLiteral("a")).padding(), Text(QStringLiteral("a")).padding(16));

    std::vector<Row> renamed = threeRows;
    renamed[1].title = QStringLiteral("Letters");
    std::vector<Row> relinked = threeRows;
    relinked[2].url = QUrl(QStringLiteral("lumquist://scan?date=4"));
    EXPECT_FALSE(linkedRowsView(threeRows, true) == linkedRowsView(renamed, true));
    EXPECT_FALSE(linkedRowsView(threeRows, true) == linkedRowsView(relinked, true));
    EXPECT_FALSE(linkedRowsView(threeRows, true) == linkedRowsView(threeRows, false));
    EXPECT_FALSE(Text(QStringLiteral("Saved Scans")) ==
                 Text(LocalizedStringKey(QStringLiteral("Saved Scans"))));
    EXPECT_FALSE(Text(QStringLiteral("a")).padding().frame({.width = 10}) ==
                 Text(QStringLiteral("a")).frame({.width = 10}).padding());
    EXPECT_FALSE(ContainerRelativeShape().fill(Qt::red) == ContainerRelativeShape().inset(6).fill(Qt::red));
}

// SetUp writes an 8 by 8 green PNG named file.png into a temporary directory, and both containers
// carry that directory's path with a trailing slash; the icon check expects that green at the
// icon's centre.
class WidgetViewDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(assets.isValid());
        QImage icon(8, 8, QImage::Format_ARGB32);
        icon.fill(QColor(0, 200, 0));
        ASSERT_TRUE(icon.save(assets.filePath(QStringLiteral("file.png"))));
    }
    // The two sizes share the width of 364 and differ only in height, 170 against 382.
    WidgetContainer medium() const { return {{364, 170}, 22, {}, assets.path() + QLatin1Char('/')}; }
    WidgetContainer large() const { return {{364, 382}, 22, {}, assets.path() + QLatin1Char('/')}; }

    QTemporaryDir assets;
};

// The large container is 364 wide, so each link spans it. Points in the header, 3 below the last
// link, or at x = -1 hit no link, and widgetURL stays empty until one is set on the tree.
TEST_F(WidgetViewDrawing, RowsAreRowsAndLinksAnswerTheirOwnURL) {
    const ViewLayout layout(linkedRowsView(threeRows, true), large());
    const std::vector<QRectF> links = framesOf(layout, ViewKind::link);
    ASSERT_EQ(links.size(), 3);
    for (const QRectF &link : links) {
        EXPECT_EQ(link.width(), 364);
        EXPECT_EQ(link.height(), 56); // a 24-point row with its padding, an empty title too
    }
    EXPECT_EQ(framesOf(layout, ViewKind::divider).size(), 3);
    for (size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(layout.linkAt(links[i].center()), threeRows[i].url) << i;
    EXPECT_EQ(layout.linkAt({182, 5}), std::nullopt); // the header
    EXPECT_EQ(layout.linkAt({182, links.back().bottom() + 3}), std::nullopt);
    EXPECT_EQ(layout.linkAt({-1, links.front().center().y()}), std::nullopt);
    EXPECT_EQ(layout.widgetURL(), std::nullopt);

    const QUrl whole(QStringLiteral("lumquist://scan?date=9"));
    EXPECT_EQ(ViewLayout(linkedRowsView(threeRows, true).widgetURL(whole), medium()).widgetURL(), whole);
}

// Passing false to linkedRowsView gives the same rows without margins, so the frame and card
// pixels read transparent in that image.
TEST_F(WidgetViewDrawing, MarginsDrawAGradientFrameAroundAShadowedCard) {
    for (qreal ratio : {1.0, 2.0}) {
        const QImage withMargins = ViewLayout(linkedRowsView(threeRows, true), medium()).render(ratio);
        const QImage without = ViewLayout(linkedRowsView(threeRows, false), medium()).render(ratio);
        ASSERT_EQ(withMargins.size(), QSize(364, 170) * ratio);
        // Multiplies point coordinates by the ratio, so each check reads the same place whether
        // the image is 364 or 728 pixels wide.
        const auto at = [&](const QImage &image, double x, double y) {
            return image.pixelColor(int(x * ratio), int(y * ratio));
        };
        // The gradient frame: blue at the left edge, clipped away at the rounded corner.
        const QColor frame = at(withMargins, 2, 85);
        EXPECT_GT(frame.blue(), 240);
        EXPECT_LT(frame.red(), 140);
        EXPECT_EQ(at(withMargins, 0.5, 0.5).alpha(), 0);
        // The card: white in the empty space below the rows.
        EXPECT_EQ(at(withMargins, 300, 150), QColor(Qt::white));
        // The shadow darkens the gradient just outside the card.
        EXPECT_LT(at(withMargins, 5.5, 120).blue(), frame.blue() - 10);
        // The icon of the first row is drawn stretched to 24 by 24.
        const QRectF icon =
            framesOf(ViewLayout(linkedRowsView(threeRows, true), medium()), ViewKind::image).front();
        EXPECT_EQ(icon.size(), QSizeF(24, 24));
        EXPECT_EQ(at(withMargins, icon.center().x(), icon.center().y()), QColor(0, 200, 0));

        // Without margins there is nothing behind the rows.
        EXPECT_EQ(at(without, 2, 85).alpha(), 0);
        EXPECT_EQ(at(without, 300, 150).alpha(), 0);
    }
}

// Worked: the 40-point box in 364 x 170 spans x 162 to 202 and y 65 to 105. So (182, 85) is the
// box, (232, 85) falls in the shadow at 212 to 252, and (182, 120) lies below both.
TEST_F(WidgetViewDrawing, ShadowsTakeTheirColourAndOffset) {
    for (qreal ratio : {1.0, 2.0}) {
        const View card = box(40, 40).shadow(QColor(0, 0, 255, 255), 0, 50, 0);
        const QImage image = ViewLayout(card, medium()).render(ratio);
        // The card is centred; its shadow lies 50 points to its right, unblurred and opaque.
        EXPECT_EQ(image.pixelColor(QPointF(182 * ratio, 85 * ratio).toPoint()), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(QPointF(232 * ratio, 85 * ratio).toPoint()), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(QPointF(182 * ratio, 120 * ratio).toPoint()).alpha(), 0);
    }
}

// The 60-point square in 200 x 200 spans 70 to 130, so x = 70 - d at y = 100 and y = 70 - d at x =
// 100 lie d pixels outside its left and top edges.
TEST_F(WidgetViewDrawing, ABlurredShadowFadesAlikeOnEverySide) {
    // A square's shadow, read outwards from the middle of its left and its top edge: the same
    // profile, fading with the distance.
    const View square = box(60, 60).shadow(QColor(0, 0, 0), 8);
    const QImage image = ViewLayout(square, {{200, 200}}).render();
    // Starts above the largest alpha, 255, so the first comparison passes whatever the pixel.
    int previous = 256;
    for (int d = 1; d <= 14; ++d) {
        const int left = image.pixelColor(70 - d, 100).alpha();
        const int top = image.pixelColor(100, 70 - d).alpha();
        EXPECT_NEAR(left, top, 2) << d;
        EXPECT_LE(left, previous) << d;
        previous = left;
    }
    // One pixel out, the shadow is still dense; 30 pixels out, it has faded to nothing.
    EXPECT_GT(image.pixelColor(69, 100).alpha(), 80);
    EXPECT_EQ(image.pixelColor(40, 100).alpha(), 0);
}

// Shadows are kept once made: each drawing equals the one a thread that made none draws, whatever
// was drawn before it (the same content, another content of the same size, another ratio).
TEST_F(WidgetViewDrawing, AShadowDrawnAgainIsTheOneMadeAfresh) {
    struct Drawing {
        const char *name;
        View view;
        qreal ratio;
    };
    const std::vector<Drawing> drawings{
        {"widget", linkedRowsView(threeRows, true), 1},
        {"widget at twice the pixels", linkedRowsView(threeRows, true), 2},
        {"opaque square", box(60, 60).shadow(QColor(0, 0, 0), 8), 1},
        {"half-transparent square",
         ColorView(QColor(255, 0, 0, 128)).frame({.width = 60, .height = 60}).shadow(QColor(0, 0, 0), 8), 1},
        {"square in another colour", box(60, 60).shadow(QColor(0, 0, 255), 8), 1},
    };
    const auto draw = [&](const Drawing &drawing) {
        return ViewLayout(drawing.view, medium()).render(drawing.ratio);
    };
    // Each thread is joined before the next one starts, so the pushes happen in order and fresh[i]
    // is drawings[i] drawn on a thread that had drawn nothing before.
    std::vector<QImage> fresh;
    for (const Drawing &drawing : drawings)
        std::thread([&] { fresh.push_back(draw(drawing)); }).join();
    // The main thread then draws every entry twice over, so each drawing follows others of the
    // same or different content and ratio and must still equal its fresh image exactly.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < drawings.size(); ++i)
            EXPECT_EQ(draw(drawings[i]), fresh[i]) << drawings[i].name << ", round " << round;
}

// Counts the pixels inside the text's frame that are exactly red; anti-aliased edge pixels don't
// count, so more than 50 requires solidly filled glyphs.
TEST_F(WidgetViewDrawing, TextsAreDrawnInTheirColour) {
    const View text =
        Text(QStringLiteral("Mmmm")).font(Font::system(40, Font::Weight::heavy)).foregroundColor(Qt::red);
    const ViewLayout layout(text, medium());
    const QImage image = layout.render();
    // toAlignedRect rounds outwards to whole pixels, and QRect's right() and bottom() are
    // inclusive, hence the <= in the loops.
    const QRect frame = only(layout.placements(), ViewKind::text).frame.toAlignedRect();
    int red = 0;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x)
            red += image.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_GT(red, 50);
    // Two pixels left of the frame, at mid height, nothing is drawn.
    EXPECT_EQ(image.pixelColor(frame.left() - 2, frame.center().y()).alpha(), 0);
}

} // namespace
