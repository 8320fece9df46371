#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace ui {

// An on/off toggle. valueChanged() reports the user's changes only, not setOn().
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated = false);

    QSize sizeHint() const override;

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation knob;
    qreal position = 0; // of the knob: 0 off, 1 on
    bool animateNext = true;
};

} // namespace ui
