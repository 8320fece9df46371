#pragma once

#include "PersistedScan.h"
#include "ui/TableViewCell.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace Ui {
class PersistedScansTableViewCell;
}

// A row of the saved-scans list: the scan's title and the day of its last save.
class PersistedScansTableViewCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit PersistedScansTableViewCell(QWidget *parent = nullptr);
    ~PersistedScansTableViewCell() override;

    QPointer<QLabel> titleLabel;
    QPointer<QLabel> dateLabel;

    void configure(const PersistedScan &scan);

private:
    std::unique_ptr<Ui::PersistedScansTableViewCell> layout;
};
