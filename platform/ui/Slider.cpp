/*
 * Presents a float range on an integer QSlider by mapping the track's positions 0 to steps onto
 * minimum to maximum. A user's move comes through the track's valueChanged, is turned into a float
 * and re-emitted. setValue and the range setters store the float, clamped, then call place, which
 * moves the track with placing raised so the conversion handler stays silent. An event filter on
 * the track repaints the wrapper whenever focus comes or goes, so paintEvent can add or drop its
 * focus ring.
 */
#include "Slider.h"

#include <QEvent>
#include <QPainter>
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
    track->installEventFilter(this);
    connect(track, &QSlider::valueChanged, this, [this](int position) {
        // place moves the track itself; without this guard setValue would emit valueChanged and
        // replace current with the value rounded to a track step.
        if (placing)
            return;
        // For example, with range 2 to 4 and position 250: 2 + 2 * 250 / 1000 = 2.5.
        current = minimum + (maximum - minimum) * float(position) / float(steps);
        emit valueChanged(current);
    });
}

bool Slider::eventFilter(QObject *watched, QEvent *event) {
    // The focus ring depends on the track's focus, which the wrapper would not otherwise see
    // change.
    if (watched == track && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void Slider::paintEvent(QPaintEvent *) {
    // The style's own focus mark on a slider is faint on a dark screen: a ring around the track
    // shows the keyboard user where it is.
    if (!track->hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void Slider::setMinimumValue(float value) {
    minimum = value;
    // Keeps minimum no greater than maximum by dragging maximum along; setValue then clamps
    // current into the new range and moves the track.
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
    // An empty span (minimum equals maximum) puts the track at 0 rather than dividing by zero. For
    // example, range 0 to 1 and current 0.3337 give lround(333.7) = 334.
    track->setValue(span > 0 ? int(std::lround((current - minimum) / span * steps)) : 0);
    placing = false;
}

} // namespace ui
