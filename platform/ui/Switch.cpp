/*
 * Draws a pill-shaped toggle whose knob position runs from 0 (off) to 1 (on). Each toggle, whether
 * from a click or from setChecked, goes through the toggled handler. That handler either animates
 * position from where the knob stands or jumps straight there, and every animation step repaints.
 * Only clicked is forwarded as valueChanged, so setOn changes the state silently. setOn sets
 * animateNext for its single setChecked call and then restores it, so user toggles always animate
 * and setOn animates only when asked.
 */
#include "Switch.h"

#include <QPainter>

namespace ui {

namespace {
constexpr int knobMs = 150;
const QColor onColor(52, 199, 89);
const QColor offColor(120, 120, 128, 60);
} // namespace

Switch::Switch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    knob.setDuration(knobMs);
    connect(&knob, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        position = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        const qreal target = on ? 1.0 : 0.0;
        // Stopping first lets a quick second toggle turn the knob back from mid-travel instead of
        // letting the first run finish.
        knob.stop();
        if (animateNext) {
            knob.setStartValue(position);
            knob.setEndValue(target);
            knob.start();
        } else {
            position = target;
            update();
        }
    });
    connect(this, &QAbstractButton::clicked, this, &Switch::valueChanged);
}

void Switch::setOn(bool on, bool animated) {
    animateNext = animated;
    setChecked(on);
    animateNext = true;
}

QSize Switch::sizeHint() const {
    return {51, 31};
}

void Switch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    // The track colour flips when the knob passes the middle, part way through the animation.
    painter.setBrush(position > 0.5 ? onColor : offColor);
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.drawRoundedRect(track, radius, radius);
    const qreal diameter = track.height() - 4;
    // At the 51 by 31 size hint the track is 49 by 29, the diameter is 25, and x = 3 + 20 *
    // position, which runs from 3 (off) to 23 (on).
    const qreal x = track.left() + 2 + position * (track.width() - diameter - 4);
    painter.setBrush(Qt::white);
    painter.setPen(QColor(0, 0, 0, 30));
    painter.drawEllipse(QRectF(x, track.top() + 2, diameter, diameter));
    // WA_KeyboardFocusChange is set on the window when focus last moved by keyboard, so the ring
    // does not appear after a click.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Where the keyboard is.
        painter.setOpacity(1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(track, radius, radius);
    }
}

} // namespace ui
