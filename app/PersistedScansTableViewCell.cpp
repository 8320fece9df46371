/*
 * Sets up the row's layout inside the cell's content view and fills its title and date labels from
 * a scan, the date shown as a day in local time.
 */
#include "PersistedScansTableViewCell.h"

#include "ui_PersistedScansTableViewCell.h"

#include <QDateTime>

#include <cmath>

PersistedScansTableViewCell::PersistedScansTableViewCell(QWidget *parent)
    : ui::TableViewCell(parent), layout(std::make_unique<Ui::PersistedScansTableViewCell>()) {
    layout->setupUi(contentView());
    titleLabel = layout->titleLabel;
    dateLabel = layout->dateLabel;
}

PersistedScansTableViewCell::~PersistedScansTableViewCell() = default;

void PersistedScansTableViewCell::configure(const PersistedScan &scan) {
    titleLabel->setText(scan.title);
    // Whole milliseconds, rounded down, so that a save just before midnight stays on its day.
    const auto ms = qint64(std::floor(scan.date.timeIntervalSince1970() * 1000.0));
    const QDateTime saved = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    // Day first, then month, both with two digits, then the four-digit year.
    dateLabel->setText(QStringLiteral("Last modified on ") + saved.toString(QStringLiteral("dd/MM/yyyy")));
}
