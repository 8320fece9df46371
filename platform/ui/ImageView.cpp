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

QImage ImageView::named(const QString &name) { return QImage(QStringLiteral(":/images/%1.png").arg(name)); }

void ImageView::paintEvent(QPaintEvent *) {
    if (picture.isNull())
        return;
    const QSize scaled = picture.size().scaled(size(), mode == ContentMode::ScaleAspectFill
                                                           ? Qt::KeepAspectRatioByExpanding
                                                           : Qt::KeepAspectRatio);
    QRect target(QPoint(), scaled);
    target.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    painter.drawImage(target, picture);
}

} // namespace ui
