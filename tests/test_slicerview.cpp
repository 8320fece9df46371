/*
 * Drives a SlicerView with synthetic mouse events and checks three things: where its two corner
 * handles land, the rectangle and outline they span, and how a new frame moves them. Points are
 * given in the slicer's own coordinates. The helpers shift these by origin into a handle's local
 * coordinates for events, and shift widget geometry back out for checks. A drag is a press, any
 * moves and a release at the last point, each sent synchronously, so positions can be read
 * straight afterwards. The upper handle marks the top-right corner of the slice and the lower one
 * the bottom-left.
 */
#include "SlicerView.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Where the slicer's own coordinates start in its widget.
constexpr QPoint origin(SlicerView::handleReach, SlicerView::handleReach);

// A mouse event for a handle at a point in the slicer's coordinates.
void send(ui::ImageView *handle, QEvent::Type type, QPointF point) {
    // handle->pos() minus origin is the handle's top-left in slicer coordinates, so subtracting it
    // turns the slicer point into the handle-local position the event needs.
    const QPointF local = point - QPointF(handle->pos() - origin);
    // Presses and releases name the left button as the one that changed, and a move names none.
    // The held buttons stay left until the release clears them.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, handle->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &event);
}

// Drags a handle as the mouse does, through points given in the slicer's coordinates.
void drag(ui::ImageView *handle, QPointF from, std::initializer_list<QPointF> through) {
    // The release comes at the last point moved to, or at the press point when through is empty,
    // so a drag with no moves ends where it began.
    send(handle, QEvent::MouseButtonPress, from);
    QPointF last = from;
    for (const QPointF point : through) {
        send(handle, QEvent::MouseMove, point);
        last = point;
    }
    send(handle, QEvent::MouseButtonRelease, last);
}

// A handle's frame in the slicer's own coordinates.
QRect handleFrame(QWidget *handle) {
    // geometry() is in the slicer widget's coordinates; shifting by -origin gives the same frame
    // the slicer's centre and limit accessors use.
    return handle->geometry().translated(-origin);
}
QPointF handleCenter(QWidget *handle) {
    return QRectF(handleFrame(handle)).center();
}

// The outline as four segments: top, right, bottom, left.
QList<QPointF> outlinePoints(const SlicerView &slicer) {
    // value(0) yields an empty path when there are no layers, so a missing outline shows up as an
    // empty list.
    const QPainterPath path = slicer.shapeLayers().value(0).path;
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(QPointF(path.elementAt(i)));
    return points;
}

// Each side is its own MoveTo and LineTo pair, eight points in all. For upper (348, 278) and lower
// (-2, 344), the top runs from (-2, 278) to (348, 278).
QList<QPointF> expectedOutline(QPointF upper, QPointF lower) {
    const QPointF topLeft(lower.x(), upper.y());
    const QPointF bottomRight(upper.x(), lower.y());
    return {topLeft, upper, upper, bottomRight, bottomRight, lower, lower, topLeft};
}

} // namespace

TEST(SlicerView, StartsWithHandlesFromTheFrameAndOneOutline) {
    QWidget container;
    container.resize(390, 640);
    SlicerView slicer(QRect(20, 20, 350, 600), &container);

    EXPECT_EQ(slicer.frame(), QRect(20, 20, 350, 600));
    // For a 350 x 600 frame the upper handle starts centred at (W - 2, H/2 - 22) = (348, 278) and
    // the lower at (-2, H/2 + 44) = (-2, 344). Each handle is 44 square, so its frame starts 22
    // before its centre.
    EXPECT_EQ(handleFrame(slicer.upperLimiterView()), QRect(326, 256, 44, 44));
    EXPECT_EQ(handleFrame(slicer.lowerLimiterView()), QRect(-24, 322, 44, 44));
    EXPECT_EQ(slicer.upperLimitCenter(), QPointF(348, 278));
    EXPECT_EQ(slicer.lowerLimitCenter(), QPointF(-2, 344));
    EXPECT_EQ(slicer.sliceRect(), QRectF(-2, 278, 350, 66));
    const std::array<QPointF, 4> corners{QPointF(-2, 278), QPointF(348, 278), QPointF(348, 344),
                                         QPointF(-2, 344)};
    EXPECT_EQ(slicer.cornerPoints(), corners);
    // No drag has happened yet, so there is no view centre.
    EXPECT_FALSE(slicer.viewCenter());

    ASSERT_EQ(slicer.shapeLayers().size(), 1);
    const ui::ShapeLayer &outline = slicer.shapeLayers().front();
    EXPECT_EQ(outline.strokeColor, QColor(Qt::blue));
    EXPECT_EQ(outline.lineWidth, 4);
    EXPECT_EQ(outline.lineJoin, Qt::RoundJoin);
    EXPECT_EQ(outlinePoints(slicer), expectedOutline(QPointF(348, 278), QPointF(-2, 344)));
    // Even elements start a segment and odd ones draw it, so the four sides stay separate
    // subpaths.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(outline.path.elementAt(i).type,
                  i % 2 == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement);
}

TEST(SlicerView, TakesItsColourAndHandleImages) {
    const QImage top = ui::ImageView::named(QStringLiteral("topImage"));
    const QImage bottom = ui::ImageView::named(QStringLiteral("bottomImage"));
    ASSERT_FALSE(top.isNull());
    ASSERT_FALSE(bottom.isNull());
    const QColor color = QColor::fromRgbF(63 / 255.f, 133 / 255.f, 244 / 255.f);
    // Built without a parent widget; the colour and both handle images come from the constructor.
    SlicerView slicer(color, top, bottom, QRect(20, 20, 350, 600));

    EXPECT_EQ(slicer.strokeColor(), color);
    EXPECT_EQ(slicer.shapeLayers().front().strokeColor, color);
    EXPECT_EQ(slicer.upperLimiterView()->image(), top);
    EXPECT_EQ(slicer.lowerLimiterView()->image(), bottom);
}

TEST(SlicerView, DraggedHandlesStayInTheirQuarters) {
    struct Case {
        bool upper;
        QPointF translation;
        QPointF center;
    };
    // W/2 + 22 = 197, H/2 - 22 = 278, W/2 - 22 = 153, H/2 + 22 = 322 for a 350 x 600 slicer.
    const Case cases[] = {
        {true, QPointF(1000, -1000), QPointF(350, 0)},  {true, QPointF(-173, 22), QPointF(197, 278)},
        {true, QPointF(-10, -100), QPointF(338, 178)},  {false, QPointF(-20, 0), QPointF(0, 344)},
        {false, QPointF(12, 0), QPointF(10, 344)},      {false, QPointF(100, 100), QPointF(98, 444)},
        {false, QPointF(500, -500), QPointF(153, 322)}, {false, QPointF(-500, 1000), QPointF(0, 600)},
    };
    // Each case adds its translation to the start and then clamps: upper x to [197, 350] and y to
    // [0, 278], lower x to [0, 153] and y to [322, 600]. Upper (1000, -1000) from (348, 278)
    // reaches (1348, -722) and clamps to (350, 0). Lower (100, 100) from (-2, 344) lands on (98,
    // 444) unclamped.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.upper ? "upper " : "lower ") << c.translation.x() << ", " << c.translation.y());
        QWidget container;
        container.resize(390, 640);
        SlicerView slicer(QRect(20, 20, 350, 600), &container);
        ui::ImageView *handle = c.upper ? slicer.upperLimiterView() : slicer.lowerLimiterView();
        const QPointF start = handleCenter(handle);
        // The pointer goes down off the handle's centre; only its movement counts.
        const QPointF press = start + QPointF(5, -5);

        // The handle moves halfway, then all the way; only the total movement decides the final
        // centre.
        drag(handle, press, {press + c.translation * 0.5, press + c.translation});

        EXPECT_EQ(handleCenter(handle), c.center);
        EXPECT_EQ(slicer.viewCenter(), c.center);
        // The handle not dragged keeps its starting centre.
        const QPointF upper = c.upper ? c.center : QPointF(348, 278);
        const QPointF lower = c.upper ? QPointF(-2, 344) : c.center;
        EXPECT_EQ(slicer.upperLimitCenter(), upper);
        EXPECT_EQ(slicer.lowerLimitCenter(), lower);
        EXPECT_EQ(slicer.sliceRect(), QRectF(QPointF(lower.x(), upper.y()), QPointF(upper.x(), lower.y())));
        ASSERT_EQ(slicer.shapeLayers().size(), 1);
        EXPECT_EQ(outlinePoints(slicer), expectedOutline(upper, lower));
        // Even at a limit such as (350, 0) the 44-pixel handle must fit inside the widget, which
        // extends origin beyond the frame on every side.
        EXPECT_TRUE(slicer.rect().contains(slicer.upperLimiterView()->geometry()))
            << "the upper handle is whole";
        EXPECT_TRUE(slicer.rect().contains(slicer.lowerLimiterView()->geometry()))
            << "the lower handle is whole";
    }
}

TEST(SlicerView, ANewFrameKeepsTheHandlesInPlaceOnIt) {
    QWidget container;
    container.resize(900, 700);
    SlicerView slicer(QRect(20, 20, 400, 600), &container);
    EXPECT_TRUE(slicer.rect().contains(slicer.upperLimiterView()->geometry())) << "whole from the start";
    EXPECT_TRUE(slicer.rect().contains(slicer.lowerLimiterView()->geometry())) << "whole from the start";
    // Upper goes from (398, 278) to (300, 100) and lower from (-2, 344) to (100, 500), both inside
    // their quarters of the 400 x 600 frame.
    drag(slicer.upperLimiterView(), QPointF(398, 278), {QPointF(300, 100)});
    drag(slicer.lowerLimiterView(), QPointF(-2, 344), {QPointF(100, 500)});

    // The new frame scales each centre by the size ratio. Upper x 300 of 400 becomes 600 of 800,
    // and y 100 of 600 becomes 50 of 300. Lower (100, 500) becomes (200, 250).
    slicer.setFrame(QRect(30, 10, 800, 300));
    EXPECT_EQ(slicer.frame(), QRect(30, 10, 800, 300));
    EXPECT_EQ(slicer.geometry(),
              QRect(30, 10, 800, 300).adjusted(-origin.x(), -origin.y(), origin.x(), origin.y()));
    EXPECT_EQ(slicer.upperLimitCenter(), QPointF(600, 50));
    EXPECT_EQ(slicer.lowerLimitCenter(), QPointF(200, 250));
    EXPECT_EQ(handleCenter(slicer.upperLimiterView()), QPointF(600, 50));
    EXPECT_EQ(handleCenter(slicer.lowerLimiterView()), QPointF(200, 250));
    ASSERT_EQ(slicer.shapeLayers().size(), 1);
    EXPECT_EQ(outlinePoints(slicer), expectedOutline(QPointF(600, 50), QPointF(200, 250)));

    // Narrower than the handles' margins: each handle is clamped as a drag would be.
    slicer.setFrame(QRect(30, 10, 40, 300));
    // Scaling gives upper x 600 × 40 / 800 = 30, raised to the minimum 42. Lower x comes out at 10
    // and is lowered to the maximum -2. Both y values already lie in their ranges.
    EXPECT_EQ(slicer.upperLimitCenter(), QPointF(42, 50)) << "x at least 40 / 2 + 22";
    EXPECT_EQ(slicer.lowerLimitCenter(), QPointF(-2, 250)) << "x at most 40 / 2 - 22";
}

TEST(SlicerView, EveryMoveRebuildsTheOutlineAndDragsStartWhereTheLastEnded) {
    QWidget container;
    container.resize(390, 640);
    SlicerView slicer(QRect(20, 20, 350, 600), &container);
    ui::ImageView *upper = slicer.upperLimiterView();

    drag(upper, QPointF(348, 278), {QPointF(300, 250)});
    EXPECT_EQ(slicer.upperLimitCenter(), QPointF(300, 250));
    EXPECT_EQ(slicer.shapeLayers().size(), 1);

    // A second drag moves on from where the first one left the handle.
    for (int i = 0; i < 3; ++i) {
        // Three drags from the current centre by (-10, -10) each take (300, 250) to (270, 220).
        const QPointF at = slicer.upperLimitCenter();
        drag(upper, at, {at + QPointF(-10, -10)});
        // Each move replaces the outline layer instead of adding another.
        EXPECT_EQ(slicer.shapeLayers().size(), 1);
    }
    EXPECT_EQ(slicer.upperLimitCenter(), QPointF(270, 220));
    EXPECT_EQ(outlinePoints(slicer), expectedOutline(QPointF(270, 220), QPointF(-2, 344)));
}

TEST(SlicerView, TooSmallAViewLetsTheLaterClampWin) {
    // No parent. The 40 x 40 frame is narrower than the handles' margins, so each quarter's bounds
    // cross.
    SlicerView slicer(QRect(0, 0, 40, 40));
    // The upper handle starts at (38, -2). The press is 20 to its left, and the move to (30, 10)
    // shifts the handle by (12, 12) to (50, 10). The lower handle moves by (-8, 6), from (-2, 64)
    // to (-10, 70).
    drag(slicer.upperLimiterView(), QPointF(18, -2), {QPointF(30, 10)});
    drag(slicer.lowerLimiterView(), QPointF(-22, 64), {QPointF(-30, 70)});
    // x: min(x, 40) then max(x, 42); y: max(y, 0) then min(y, -2); and the mirror for the lower.
    EXPECT_EQ(slicer.upperLimitCenter(), QPointF(42, -2));
    // For the lower handle, x goes max(-10, 0) = 0 then min(0, -2) = -2, and y goes min(70, 40) =
    // 40 then max(40, 42) = 42.
    EXPECT_EQ(slicer.lowerLimitCenter(), QPointF(-2, 42));
}

TEST(SlicerView, DrawsTheOutlineStrokedButNotFilled) {
    QWidget container;
    container.resize(390, 640);
    SlicerView slicer(QRect(20, 20, 350, 600), &container);
    // The lower corner moves to (50, 500), so the outline spans x 50 to 348 and y 278 to 500.
    drag(slicer.lowerLimiterView(), QPointF(-2, 344), {QPointF(50, 500)});
    ASSERT_EQ(slicer.sliceRect(), QRectF(50, 278, 298, 222));

    QImage image(slicer.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // An offset of -origin makes image pixels match the slicer's own coordinates. DrawChildren
    // without DrawWindowBackground leaves the white fill wherever nothing paints.
    slicer.render(&image, -origin, QRegion(), QWidget::DrawChildren);
    for (const QPoint onLine : {QPoint(200, 278), QPoint(348, 400), QPoint(200, 500), QPoint(50, 400)})
        EXPECT_EQ(image.pixelColor(onLine), QColor(Qt::blue)) << onLine.x() << ", " << onLine.y();
    // The inside stays white, and so does a point five pixels below the 4-pixel top edge.
    EXPECT_EQ(image.pixelColor(200, 400), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(200, 283), QColor(Qt::white));
}

TEST(SlicerView, ClicksAndCancelledDragsLeaveTheHandleWhereItWas) {
    QWidget container;
    container.resize(390, 640);
    SlicerView slicer(QRect(20, 20, 350, 600), &container);
    // Shown, so that the later hide() changes its visibility in the middle of a drag.
    container.show();
    ui::ImageView *upper = slicer.upperLimiterView();

    // Within the drag distance the mouse only clicks.
    drag(upper, QPointF(348, 278), {QPointF(350, 279)});
    // A move of (2, 1) changes neither the centre nor the view centre.
    EXPECT_EQ(slicer.upperLimitCenter(), QPointF(348, 278));
    EXPECT_FALSE(slicer.viewCenter());

    send(upper, QEvent::MouseButtonPress, QPointF(348, 278));
    send(upper, QEvent::MouseMove, QPointF(300, 250));
    // After the hide, the later move and release are not applied. The handle stays where the last
    // move before the hide put it, and the view centre reports the centre at the press.
    container.hide();
    send(upper, QEvent::MouseMove, QPointF(250, 200));
    send(upper, QEvent::MouseButtonRelease, QPointF(250, 200));
    EXPECT_EQ(slicer.upperLimitCenter(), QPointF(300, 250));
    EXPECT_EQ(handleCenter(upper), QPointF(300, 250));
    EXPECT_EQ(slicer.viewCenter(), QPointF(348, 278));
    EXPECT_EQ(slicer.shapeLayers().size(), 1);
}
