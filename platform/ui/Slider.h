#pragma once

#include <QSlider>
#include <QWidget>

namespace ui {

// A slider over a float range. Upright, it stands vertically with its minimum at the bottom.
// valueChanged() reports the user's moves only, not setValue().
class Slider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float minimumValue READ minimumValue WRITE setMinimumValue)
    Q_PROPERTY(float maximumValue READ maximumValue WRITE setMaximumValue)
    Q_PROPERTY(float value READ value WRITE setValue)
    Q_PROPERTY(bool upright READ isUpright WRITE setUpright)
public:
    explicit Slider(QWidget *parent = nullptr);

    float minimumValue() const { return minimum; }
    void setMinimumValue(float value);
    float maximumValue() const { return maximum; }
    void setMaximumValue(float value);
    // Kept exactly as set, within the range.
    float value() const { return current; }
    void setValue(float value);

    bool isUpright() const { return track->orientation() == Qt::Vertical; }
    void setUpright(bool upright);

signals:
    void valueChanged(float value);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QSlider *track;
    float minimum = 0;
    float maximum = 1;
    float current = 0;
    bool placing = false;
};

} // namespace ui
