#pragma once

#include <QImage>
#include <QWidget>

namespace ui {

// Shows an image, scaled to fill the view (cropping what overflows) or to fit it.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleAspectFill, ScaleAspectFit };

    explicit ImageView(QWidget *parent = nullptr);

    QImage image() const { return picture; }
    void setImage(const QImage &image);
    ContentMode contentMode() const { return mode; }
    void setContentMode(ContentMode contentMode);

    // An image asset by name, from the app's resources; a null image when there is none.
    static QImage named(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage picture;
    ContentMode mode = ContentMode::ScaleAspectFill;
};

} // namespace ui
