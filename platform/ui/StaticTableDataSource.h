#pragma once

#include "TableViewDataSource.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace ui {

// A table whose sections and rows are laid out in a layout file: each QGroupBox in the container's
// layout is a section, headed by the box's title, and each widget in the box's layout is a row.
// The container is hidden; its rows move into the table's cells when the table loads, so a static
// table is loaded once and not reloaded.
class StaticTableDataSource : public TableViewDataSource {
public:
    explicit StaticTableDataSource(QWidget *container);

    int numberOfSections(TableView &tableView) override;
    int numberOfRows(TableView &tableView, int section) override;
    std::unique_ptr<TableViewCell> cellForRow(TableView &tableView, const IndexPath &indexPath) override;
    QString titleForHeader(TableView &tableView, int section) override;

private:
    int rowCount(int section) const;

    struct Section {
        QString title;
        std::vector<QPointer<QWidget>> rows;
    };
    std::vector<Section> sections;
};

} // namespace ui
