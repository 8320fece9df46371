#include "NavigationBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace ui {

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent), title(new QLabel(this)), back(new QPushButton(this)), right(new QPushButton(this)) {
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(44);
    title->setAlignment(Qt::AlignCenter);
    for (QPushButton *button : {back, right}) {
        // Not flat: a flat button draws no background, so it could show no hover.
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus); // its focus ring shows for the keyboard, not after a click
        button->hide();
    }
    back->setText(QStringLiteral("‹ Back"));
    back->setShortcut(QKeySequence::Back);
    back->setToolTip(back->shortcut().toString(QKeySequence::NativeText));
    // The buttons sit at the ends; the title is centred on the whole bar, not on the room between
    // them, and is placed in resizeEvent.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(back);
    layout->addStretch(1);
    layout->addWidget(right);
    restyle();
}

void NavigationBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeTitle();
}

bool NavigationBar::event(QEvent *event) {
    // A button shown, hidden or renamed changes the room the title has.
    if (event->type() == QEvent::LayoutRequest)
        placeTitle();
    return QWidget::event(event);
}

void NavigationBar::placeTitle() {
    int side = 0;
    for (const QPushButton *button : {back, right})
        if (button->isVisibleTo(this))
            side = std::max(side, button->sizeHint().width() + 8);
    title->setGeometry(side, 0, std::max(0, width() - 2 * side), height());
}

void NavigationBar::setStandardAppearance(const NavigationBarAppearance &appearance) {
    standard = appearance;
    restyle();
    update();
}

void NavigationBar::setTintColor(const QColor &color) {
    tint = color;
    restyle();
}

void NavigationBar::restyle() {
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: bold;")
                             .arg(standard.titleColor.name(QColor::HexArgb)));
    // Buttons in the title's size, as tall as the bar and padded wide, so that they are easy to
    // see and to hit. A hovered button keeps its title's colour, since a dimmed title reads as
    // disabled, and lights its background instead; the keyboard's focus is a ring in the tint.
    const auto tinted = [this](qreal alpha) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(tint.red())
            .arg(tint.green())
            .arg(tint.blue())
            .arg(qRound(alpha * 255));
    };
    const QString buttons =
        QStringLiteral(
            "QPushButton { color: %1; border: 2px solid transparent; border-radius: 8px;"
            " background: transparent; font-size: 17px; min-height: 40px; padding: 0 10px; outline: none; }"
            "QPushButton:hover { background: %2; }"
            "QPushButton:pressed { background: %3; }"
            "QPushButton:focus { border-color: %1; }"
            "QPushButton:disabled { color: %4; }")
            .arg(tint.name(QColor::HexArgb), tinted(0.18), tinted(0.32), tinted(0.45));
    back->setStyleSheet(buttons);
    right->setStyleSheet(buttons);
}

void NavigationBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), standard.backgroundColor);
    painter.fillRect(QRect(0, height() - 1, width(), 1), standard.shadowColor);
}

} // namespace ui
