#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace ui {

// Shows an image fitted into the view with a crop rectangle over it. Dragging inside the
// rectangle moves it; dragging an edge or a corner resizes it. The rectangle is in the image's
// pixels and always lies within the image.
class ImageCropView : public QWidget {
    Q_OBJECT
public:
    explicit ImageCropView(QWidget *parent = nullptr);

    QImage image() const { return picture; }
    // The rectangle starts as the whole image.
    void setImage(const QImage &image);

    QRect cropRect() const { return crop; }
    void setCropRect(const QRect &rect);
    QImage croppedImage() const { return picture.copy(crop); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum Edge { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, Move = 16 };

    QRectF imageFrame() const;
    QRectF toView(const QRect &rect) const;
    int edgesAt(const QPointF &point) const;

    QImage picture;
    QRect crop;
    QRect cropAtPress;
    QPointF pressedAt;
    int dragging = None;
};

} // namespace ui
