#pragma once

#include <QSize>
#include <QWidget>

namespace ui {

// Lays every child over the others on the largest centred rectangle of the given aspect ratio, so
// that a picture drawn aspect-fit and an overlay stretched over its bounds cover the same pixels.
class AspectRatioView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QSize aspectRatio READ aspectRatio WRITE setAspectRatio)
public:
    explicit AspectRatioView(QWidget *parent = nullptr);

    QSize aspectRatio() const { return ratio; }
    void setAspectRatio(QSize aspectRatio);
    // The rectangle the children fill, in this view's coordinates, within its contents margins.
    QRect contentRect() const;
    // Lays the children out now; a hidden view would only do so when it is shown.
    void layoutChildren();
    // Makes a child stand out of the content rectangle by `outset` on every side (for handles
    // that reach past the picture's edge); keep that much room with the contents margins.
    void setOutset(QWidget *child, int outset);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    static QRect childRect(const QObject *child, const QRect &content);

    QSize ratio{4, 3};
};

} // namespace ui
