#include "Slider.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Steps of the track between the minimum and the maximum.
constexpr int steps = 1000;
} // namespace

Slider::Slider(QWidget *parent) : QWidget(parent), track(new QSlider(Qt::Horizontal, this)) {
    track->setRange(0, steps);
    track->setPageStep(steps / 10);
    track->setSingleStep(steps / 100);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(track);
    setFocusProxy(track);
    connect(track, &QSlider::valueChanged, this, [this](int position) {
        if (placing)
            return;
        current = minimum + (maximum - minimum) * float(position) / float(steps);
        emit valueChanged(current);
    });
}

void Slider::setMinimumValue(float value) {
    minimum = value;
    maximum = std::max(maximum, minimum);
    setValue(current);
}

void Slider::setMaximumValue(float value) {
    maximum = value;
    minimum = std::min(minimum, maximum);
    setValue(current);
}

void Slider::setValue(float value) {
    current = std::clamp(value, minimum, maximum);
    place();
}

void Slider::setUpright(bool upright) {
    track->setOrientation(upright ? Qt::Vertical : Qt::Horizontal);
}

void Slider::place() {
    placing = true;
    const float span = maximum - minimum;
    track->setValue(span > 0 ? int(std::lround((current - minimum) / span * steps)) : 0);
    placing = false;
}

} // namespace ui
