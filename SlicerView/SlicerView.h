#pragma once

#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ShapeLayer.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include <array>
#include <optional>

// A transparent view with a rectangle set by two draggable handles, one at its upper right
// corner and one at its lower left. The owner reads sliceRect whenever it needs it; the view
// reports nothing.
class SlicerView : public QWidget {
    Q_OBJECT
public:
    // How far a handle may stand out of the frame: half a handle beyond the clamped extremes, and
    // the lower handle's starting place. The widget is this much larger than the frame on every
    // side, so no handle is ever cut off; the parent must leave that room.
    static constexpr int handleReach = 24;

    // A null image leaves its handle without a picture. The frame is in the future parent's
    // coordinates.
    SlicerView(const QColor &strokeColor, const QImage &topImage, const QImage &bottomImage,
               const QRect &frame, QWidget *parent = nullptr);
    explicit SlicerView(const QRect &frame, QWidget *parent = nullptr);

    // The rectangle the view's own coordinates span, in the parent's coordinates; its top left is
    // at (handleReach, handleReach) of the widget.
    QRect frame() const { return frameRect; }
    // Moves and resizes the view; the handles keep their place relative to the frame, within
    // their quarters, and the outline follows.
    void setFrame(const QRect &frame);

    // Centre of the handle being dragged, taken when the drag began (and again when it ended).
    std::optional<QPointF> viewCenter() const { return dragStartCenter; }
    // The handles, created on first use.
    ui::ImageView *upperLimiterView();
    ui::ImageView *lowerLimiterView();
    // Top left, top right, bottom right, bottom left.
    std::array<QPointF, 4> cornerPoints() const;
    // The smallest rectangle holding the corner points, in the view's own coordinates.
    QRectF sliceRect() const;
    // The handles' centres in the view's own coordinates.
    QPointF upperLimitCenter() const { return upperCenter; }
    QPointF lowerLimitCenter() const { return lowerCenter; }
    QColor strokeColor() const { return outlineColor; }
    // The drawn shapes, bottom first: the outline, rebuilt on every move of a handle.
    const QList<ui::ShapeLayer> &shapeLayers() const { return layers; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::ImageView *makeHandle(bool upper);
    void setUpHandles();
    // The pan action of both handles.
    void didDragView(ui::PanGestureRecognizer *recognizer);
    QPointF clampedCenter(const QWidget *handle, QPointF translation);
    QPointF clamped(const QWidget *handle, QPointF point) const;
    void moveHandle(QWidget *handle, QPointF center);
    QPointF centerOf(const QWidget *handle) const;
    void drawSliceOutline();

    QRect frameRect;
    std::optional<QPointF> dragStartCenter;
    QPointer<ui::ImageView> upperHandle;
    QPointer<ui::ImageView> lowerHandle;
    QPointF upperCenter;
    QPointF lowerCenter;
    QColor outlineColor = Qt::blue;
    QImage topImage;
    QImage bottomImage;
    QList<ui::ShapeLayer> layers;
};
