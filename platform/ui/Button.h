#pragma once

#include <QColor>
#include <QPushButton>

namespace ui {

// A push button drawn as a filled shape with rounded corners, the whole of it at an alpha (0
// transparent, 1 opaque), its title in the title colour.
class Button : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
    Q_PROPERTY(int cornerRadius READ cornerRadius WRITE setCornerRadius)
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)
public:
    explicit Button(QWidget *parent = nullptr);

    QColor backgroundColor() const { return fill; }
    void setBackgroundColor(const QColor &color);
    QColor titleColor() const { return title; }
    void setTitleColor(const QColor &color);
    int cornerRadius() const { return radius; }
    void setCornerRadius(int points);
    qreal alpha() const { return opacity; }
    void setAlpha(qreal alpha);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor fill{0, 122, 255};
    QColor title = Qt::white;
    int radius = 0;
    qreal opacity = 1.0;
};

} // namespace ui
