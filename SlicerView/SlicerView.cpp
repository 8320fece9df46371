#include "SlicerView.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal handleSize = 44;
constexpr qreal outlineWidth = 4;

constexpr QPoint reach(SlicerView::handleReach, SlicerView::handleReach);

QRect outset(const QRect &frame) {
    return frame.adjusted(-reach.x(), -reach.y(), reach.x(), reach.y());
}

} // namespace

SlicerView::SlicerView(const QColor &strokeColor, const QImage &topImage, const QImage &bottomImage,
                       const QRect &frame, QWidget *parent)
    : QWidget(parent), frameRect(frame), outlineColor(strokeColor), topImage(topImage),
      bottomImage(bottomImage) {
    setGeometry(outset(frame));
    setUpHandles();
}

SlicerView::SlicerView(const QRect &frame, QWidget *parent) : QWidget(parent), frameRect(frame) {
    setGeometry(outset(frame));
    setUpHandles();
}

void SlicerView::setFrame(const QRect &frame) {
    if (frame == frameRect)
        return;
    const QSizeF old = frameRect.size();
    const auto scaled = [&](QPointF point) {
        return QPointF(old.width() > 0 ? point.x() * frame.width() / old.width() : point.x(),
                       old.height() > 0 ? point.y() * frame.height() / old.height() : point.y());
    };
    frameRect = frame;
    setGeometry(outset(frame));
    upperCenter = clamped(upperLimiterView(), scaled(upperCenter));
    lowerCenter = clamped(lowerLimiterView(), scaled(lowerCenter));
    moveHandle(upperLimiterView(), upperCenter);
    moveHandle(lowerLimiterView(), lowerCenter);
    drawSliceOutline();
}

// Handles sit on whole pixels; their centre is read from where they are.
QPointF SlicerView::centerOf(const QWidget *handle) const {
    return QRectF(handle->geometry()).center() - reach;
}

void SlicerView::moveHandle(QWidget *handle, QPointF center) {
    handle->move((center - QPointF(handleSize / 2, handleSize / 2)).toPoint() + reach);
}

ui::ImageView *SlicerView::upperLimiterView() {
    if (!upperHandle)
        upperHandle = makeHandle(true);
    return upperHandle;
}

ui::ImageView *SlicerView::lowerLimiterView() {
    if (!lowerHandle)
        lowerHandle = makeHandle(false);
    return lowerHandle;
}

// The handles' x comes from the view's centre in its parent's coordinates and its own width, so a
// view placed at x0 starts with its upper handle at x0 + width - 44 and its lower one at x0 - 44.
ui::ImageView *SlicerView::makeHandle(bool upper) {
    const QPointF center = QRectF(frameRect).center();
    const qreal halfWidth = frameRect.width() * 0.5;
    const qreal halfHeight = frameRect.height() * 0.5;
    const QRectF frame =
        upper ? QRectF(center.x() + halfWidth - handleSize, halfHeight - handleSize, handleSize, handleSize)
              : QRectF(center.x() - halfWidth - handleSize, halfHeight + handleSize / 2, handleSize,
                       handleSize);
    auto *handle = new ui::ImageView(this);
    handle->setGeometry(frame.toRect().translated(reach));
    handle->setImage(upper ? topImage : bottomImage);
    connect(new ui::PanGestureRecognizer(handle), &ui::PanGestureRecognizer::stateChanged, this,
            &SlicerView::didDragView);
    return handle;
}

void SlicerView::setUpHandles() {
    upperLimiterView()->show();
    lowerLimiterView()->show();
    upperCenter = centerOf(upperLimiterView());
    lowerCenter = centerOf(lowerLimiterView());
    drawSliceOutline();
}

std::array<QPointF, 4> SlicerView::cornerPoints() const {
    return {QPointF(lowerCenter.x(), upperCenter.y()), upperCenter, QPointF(upperCenter.x(), lowerCenter.y()),
            lowerCenter};
}

QRectF SlicerView::sliceRect() const {
    // The corners span exactly the two centres' x and y.
    const auto [minX, maxX] = std::minmax({upperCenter.x(), lowerCenter.x()});
    const auto [minY, maxY] = std::minmax({upperCenter.y(), lowerCenter.y()});
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

void SlicerView::didDragView(ui::PanGestureRecognizer *recognizer) {
    QWidget *handle = recognizer->view();
    switch (recognizer->state()) {
    case ui::PanGestureRecognizer::State::Began:
    case ui::PanGestureRecognizer::State::Ended:
        dragStartCenter = centerOf(handle);
        break;
    case ui::PanGestureRecognizer::State::Changed:
        // A change always follows a start; without one there is nothing to move from.
        if (!dragStartCenter)
            return;
        moveHandle(handle, clampedCenter(handle, recognizer->translation()));
        drawSliceOutline();
        break;
    case ui::PanGestureRecognizer::State::Possible:
    case ui::PanGestureRecognizer::State::Cancelled:
        break;
    }
}

// Keeps the upper handle in the upper right quarter and the lower one in the lower left, 22 away
// from the centre lines; when the view is too small for both, the later clamp of an axis wins.
QPointF SlicerView::clampedCenter(const QWidget *handle, QPointF translation) {
    const QPointF point = clamped(handle, *dragStartCenter + translation);
    (handle == upperHandle.data() ? upperCenter : lowerCenter) = point;
    return point;
}

QPointF SlicerView::clamped(const QWidget *handle, QPointF point) const {
    const qreal w = frameRect.width();
    const qreal h = frameRect.height();
    if (handle == upperHandle.data()) {
        point.setX(std::max(std::min(point.x(), w), w / 2 + handleSize / 2));
        point.setY(std::min(std::max(point.y(), 0.0), h / 2 - handleSize / 2));
    } else {
        point.setX(std::min(std::max(point.x(), 0.0), w / 2 - handleSize / 2));
        point.setY(std::max(std::min(point.y(), h), h / 2 + handleSize / 2));
    }
    return point;
}

// Four open segments, so nothing is filled; rebuilt from nothing on every move.
void SlicerView::drawSliceOutline() {
    const std::array<QPointF, 4> corners = cornerPoints();
    QPainterPath path;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        path.moveTo(corners[i]);
        path.lineTo(corners[(i + 1) % corners.size()]);
    }
    ui::ShapeLayer outline;
    outline.path = path;
    outline.strokeColor = outlineColor;
    outline.lineWidth = outlineWidth;
    outline.lineJoin = Qt::RoundJoin;
    // Only shape layers live here; the handles are child widgets and always drawn above them.
    layers.clear();
    layers.prepend(outline);
    update();
}

void SlicerView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(reach);
    for (const ui::ShapeLayer &layer : layers)
        layer.paint(painter);
}
