#include "NavigationBar.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ui {

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent), title(new QLabel(this)), back(new QPushButton(this)), right(new QPushButton(this)) {
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(44);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    for (QPushButton *button : {back, right}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(60);
        button->hide();
    }
    back->setText(QStringLiteral("‹ Back"));
    back->setShortcut(QKeySequence::Back);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(back);
    layout->addWidget(title, 1);
    layout->addWidget(right);
    restyle();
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
    title->setStyleSheet(QStringLiteral("color: %1;").arg(standard.titleColor.name(QColor::HexArgb)));
    const QString buttons =
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
            .arg(tint.name(QColor::HexArgb));
    back->setStyleSheet(buttons);
    right->setStyleSheet(buttons);
}

void NavigationBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), standard.backgroundColor);
    painter.fillRect(QRect(0, height() - 1, width(), 1), standard.shadowColor);
}

} // namespace ui
