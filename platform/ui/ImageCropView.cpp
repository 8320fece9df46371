/*
 * Keeps a crop rectangle in image pixels and maps it to view coordinates through the fitted image
 * frame, for drawing and for hit testing. A press records which edges lie under the pointer, or
 * the whole rectangle, along with the pointer position and the rectangle at that moment. Each
 * later move recomputes the rectangle from those, so rounding does not build up. Without a drag,
 * moves only change the cursor.
 */
#include "ImageCropView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr qreal grabDistance = 12; // view pixels around an edge that pick it up
} // namespace

ImageCropView::ImageCropView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imageCropView"));
    setMouseTracking(true); // for the cursor over edges
}

void ImageCropView::setImage(const QImage &image) {
    picture = image;
    crop = image.rect();
    update();
}

void ImageCropView::setCropRect(const QRect &rect) {
    // Normalized first, so a rectangle given with a negative size crops the same area; then
    // clipped to the image.
    crop = rect.normalized().intersected(picture.rect());
    // A rectangle wholly outside the image, or of zero size, falls back to one pixel at its
    // corner. That pixel is empty too when the corner lies outside.
    if (crop.isEmpty() && !picture.isNull())
        crop = QRect(rect.normalized().topLeft(), QSize(1, 1)).intersected(picture.rect());
    update();
}

QRectF ImageCropView::imageFrame() const {
    if (picture.isNull())
        return {};
    // Fitted keeping the aspect: a 400×200 image in a 300×300 view becomes 300×150, centred with
    // 75 pixels above and below.
    QSizeF fitted = QSizeF(picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF frame(QPointF(), fitted);
    frame.moveCenter(QRectF(rect()).center());
    return frame;
}

QRectF ImageCropView::toView(const QRect &rect) const {
    const QRectF frame = imageFrame();
    // One scale serves both axes, since the frame keeps the image's aspect; for the frame above,
    // 300/400 = 0.75.
    const qreal scale = frame.width() / picture.width();
    return {frame.left() + rect.x() * scale, frame.top() + rect.y() * scale, rect.width() * scale,
            rect.height() * scale};
}

int ImageCropView::edgesAt(const QPointF &point) const {
    const QRectF area = toView(crop);
    if (!area.adjusted(-grabDistance, -grabDistance, grabDistance, grabDistance).contains(point))
        return None;
    int edges = None;
    // Left is tested before Right, and Top before Bottom. When both opposite edges are within
    // reach, as on a rectangle under 24 view pixels wide, Left and Top win.
    if (std::abs(point.x() - area.left()) < grabDistance)
        edges |= Left;
    else if (std::abs(point.x() - area.right()) < grabDistance)
        edges |= Right;
    if (std::abs(point.y() - area.top()) < grabDistance)
        edges |= Top;
    else if (std::abs(point.y() - area.bottom()) < grabDistance)
        edges |= Bottom;
    return edges != None ? edges : (area.contains(point) ? Move : None);
}

void ImageCropView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = imageFrame();
    painter.drawImage(frame, picture);
    const QRectF area = toView(crop);
    QPainterPath outside;
    outside.addRect(frame);
    // The path's two rectangles fill with the odd-even rule, so only the part of the frame outside
    // the crop is darkened.
    outside.addRect(area);
    painter.fillPath(outside, QColor(0, 0, 0, 140));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(area);
}

void ImageCropView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || picture.isNull())
        return QWidget::mousePressEvent(event);
    // A press away from the rectangle sets dragging to None, so moves until release only change
    // the cursor.
    dragging = edgesAt(event->position());
    pressedAt = event->position();
    cropAtPress = crop;
}

void ImageCropView::mouseMoveEvent(QMouseEvent *event) {
    if (dragging == None) {
        const int edges = picture.isNull() ? None : edgesAt(event->position());
        const bool horizontal = edges & (Left | Right);
        const bool vertical = edges & (Top | Bottom);
        if (edges == Move)
            setCursor(Qt::SizeAllCursor);
        else if (horizontal && vertical) // top left and bottom right lie on the falling diagonal
            setCursor(bool(edges & Left) == bool(edges & Top) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        else if (horizontal)
            setCursor(Qt::SizeHorCursor);
        else if (vertical)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    const qreal scale = imageFrame().width() / picture.width();
    // The pointer's travel since the press, in image pixels: 30 view pixels at scale 0.75 is 40.
    const QPointF delta = (event->position() - pressedAt) / scale;
    const int dx = int(std::lround(delta.x()));
    const int dy = int(std::lround(delta.y()));
    const QRect bounds = picture.rect();
    QRect next = cropAtPress;
    if (dragging == Move) {
        // Moving keeps the size and clamps the position so that the whole rectangle stays inside
        // the image.
        next.moveLeft(std::clamp(next.left() + dx, 0, bounds.width() - next.width()));
        next.moveTop(std::clamp(next.top() + dy, 0, bounds.height() - next.height()));
    } else {
        // Each edge stops short of the opposite one, so the rectangle never turns inside out.
        if (dragging & Left)
            next.setLeft(std::clamp(next.left() + dx, 0, next.right()));
        if (dragging & Right)
            next.setRight(std::clamp(next.right() + dx, next.left(), bounds.right()));
        if (dragging & Top)
            next.setTop(std::clamp(next.top() + dy, 0, next.bottom()));
        if (dragging & Bottom)
            next.setBottom(std::clamp(next.bottom() + dy, next.top(), bounds.bottom()));
    }
    crop = next;
    update();
}

void ImageCropView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        dragging = None;
    QWidget::mouseReleaseEvent(event);
}

} // namespace ui
