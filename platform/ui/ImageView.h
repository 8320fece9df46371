#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace ui {

// Shows an image, scaled to fill the view (cropping what overflows) or to fit it.
class ImageView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor tintColor READ tintColor WRITE setTintColor)
public:
    enum class ContentMode { ScaleAspectFill, ScaleAspectFit };

    explicit ImageView(QWidget *parent = nullptr);

    QImage image() const { return picture; }
    void setImage(const QImage &image);
    ContentMode contentMode() const { return mode; }
    void setContentMode(ContentMode contentMode);
    // With a tint, the image is a template: its shape is drawn in the tint colour. It applies from
    // the moment it is set, layouts included.
    QColor tintColor() const { return tint; }
    void setTintColor(const QColor &tintColor);

    // An image asset by name, from the app's resources; a null image when there is none.
    static QImage named(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage picture;
    ContentMode mode = ContentMode::ScaleAspectFill;
    QColor tint;
};

} // namespace ui
