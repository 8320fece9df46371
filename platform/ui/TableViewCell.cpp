/*
 * Draws one table row: a content area that takes all spare width, followed by a checkmark label
 * shown only for the Checkmark accessory. The text label and its layout are built inside the
 * content view on first request. The table sets the selected and current flags, and each setter
 * repaints. paintEvent chooses one tint from the flags and always finishes with the separator.
 */
#include "TableViewCell.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ui {

namespace {
const QColor separatorColor(0, 0, 0, 40);
const QColor selectionColor(0, 0, 0, 30);
const QColor currentColor(0, 0, 0, 12);
const QColor checkmarkColor(0, 122, 255);
} // namespace

TableViewCell::TableViewCell(QWidget *parent)
    : QWidget(parent), content(new QWidget(this)), accessory(new QLabel(QStringLiteral("✓"), this)) {
    content->setObjectName(QStringLiteral("contentView"));
    accessory->setObjectName(QStringLiteral("checkmark"));
    accessory->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(checkmarkColor.name()));
    accessory->hide();
    auto *layout = new QHBoxLayout(this);
    // The right margin of 16 keeps the checkmark off the row's edge, and stretch 1 on the content
    // gives it all remaining width.
    layout->setContentsMargins(0, 0, 16, 0);
    layout->setSpacing(8);
    layout->addWidget(content, 1);
    layout->addWidget(accessory);
}

QLabel *TableViewCell::textLabel() {
    // The label is made once, and later calls return the same label.
    if (!text) {
        text = new QLabel(content);
        text->setObjectName(QStringLiteral("textLabel"));
        auto *layout = new QHBoxLayout(content);
        layout->setContentsMargins(16, 0, 0, 0);
        layout->addWidget(text);
    }
    return text;
}

void TableViewCell::setAccessoryType(AccessoryType type) {
    accessoryKind = type;
    accessory->setVisible(type == AccessoryType::Checkmark);
}

// Only the accessory is reset, so a reused cell keeps its last label text until the data source
// sets it again.
void TableViewCell::prepareForReuse() {
    setAccessoryType(AccessoryType::None);
}

void TableViewCell::setSelected(bool isSelected) {
    selected = isSelected;
    update();
}

void TableViewCell::setCurrent(bool isCurrent) {
    current = isCurrent;
    update();
}

void TableViewCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Selection wins when both flags are set. A row that is only current gets the lighter tint and
    // a 3-pixel bar at its left edge.
    if (selected) {
        painter.fillRect(rect(), selectionColor);
    } else if (current) {
        painter.fillRect(rect(), currentColor);
        painter.fillRect(QRect(0, 0, 3, height()), checkmarkColor);
    }
    paintSeparator(painter, rect());
}

void TableViewCell::paintSeparator(QPainter &painter, const QRect &row) {
    // The line starts 16 pixels in, matching the text label's left margin, and lies on the row's
    // bottom pixel. For example, a 300-wide row gets a line from x 16, 284 wide.
    painter.fillRect(QRect(row.left() + 16, row.bottom(), row.width() - 16, 1), separatorColor);
}

} // namespace ui
