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
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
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
    // see and to hit.
    const QString buttons = QStringLiteral("QPushButton { color: %1; border: none; background: transparent;"
                                           " font-size: 17px; min-height: 44px; padding: 0 12px; }"
                                           "QPushButton:hover { color: %2; }")
                                .arg(tint.name(QColor::HexArgb), tint.darker(130).name(QColor::HexArgb));
    back->setStyleSheet(buttons);
    right->setStyleSheet(buttons);
}

void NavigationBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), standard.backgroundColor);
    painter.fillRect(QRect(0, height() - 1, width(), 1), standard.shadowColor);
}

} // namespace ui
