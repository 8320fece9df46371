#pragma once

#include "IndexPath.h"

#include <QString>

#include <memory>

namespace ui {

class TableView;
class TableViewCell;

enum class EditingStyle { None, Delete };

// What a table shows: its sections, their rows and the cell of each row; and what happens when
// the user deletes a row.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSections(TableView &tableView) {
        (void)tableView;
        return 1;
    }
    virtual int numberOfRows(TableView &tableView, int section) = 0;
    // The row's cell, usually dequeued from the table; none gives an empty plain cell.
    virtual std::unique_ptr<TableViewCell> cellForRow(TableView &tableView, const IndexPath &indexPath) = 0;
    // A header line above the section; none when empty.
    virtual QString titleForHeader(TableView &tableView, int section) {
        (void)tableView, (void)section;
        return {};
    }

    // Whether the user may delete the row (Delete key, context menu); no row by default.
    virtual bool canEditRow(TableView &tableView, const IndexPath &indexPath) {
        (void)tableView, (void)indexPath;
        return false;
    }
    virtual void commitEditing(TableView &tableView, EditingStyle style, const IndexPath &indexPath) {
        (void)tableView, (void)style, (void)indexPath;
    }
};

} // namespace ui
