#pragma once

#include <QColor>
#include <QWidget>

namespace ui {

// A plain view filled with its background colour, drawn at its alpha (0 transparent, 1 opaque).
class ColorView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)
public:
    explicit ColorView(QWidget *parent = nullptr);

    QColor backgroundColor() const { return color; }
    void setBackgroundColor(const QColor &backgroundColor);
    qreal alpha() const { return opacity; }
    void setAlpha(qreal alpha);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color = Qt::black;
    qreal opacity = 1.0;
};

} // namespace ui
