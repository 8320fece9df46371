/*
 * Draws the image centred, scaled to cover or to fit the view, and clipped to it. With a valid
 * tint, a recoloured copy is made on each paint and drawn instead.
 */
#include "ImageView.h"

#include <QPainter>

namespace ui {

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

void ImageView::setImage(const QImage &image) {
    picture = image;
    update();
}

void ImageView::setContentMode(ContentMode contentMode) {
    mode = contentMode;
    update();
}

void ImageView::setTintColor(const QColor &tintColor) {
    tint = tintColor;
    update();
}

QImage ImageView::named(const QString &name) {
    return QImage(QStringLiteral(":/images/%1.png").arg(name));
}

void ImageView::paintEvent(QPaintEvent *) {
    if (picture.isNull())
        return;
    // Fill scales by expanding: a 200×100 image in a 100×100 view becomes 200×100 with its sides
    // clipped, while fit gives 100×50.
    const QSize scaled = picture.size().scaled(
        size(), mode == ContentMode::ScaleAspectFill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRect target(QPoint(), scaled);
    target.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    if (!tint.isValid()) {
        painter.drawImage(target, picture);
        return;
    }
    QImage tinted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter shape(&tinted);
    // SourceIn keeps each pixel's alpha and replaces its colour with the tint, which is why the
    // copy is first converted to a premultiplied alpha format.
    shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
    shape.fillRect(tinted.rect(), tint);
    shape.end();
    painter.drawImage(target, tinted);
}

} // namespace ui
