#pragma once

#include "IndexPath.h"

namespace ui {

class TableView;

// Told when the user selects a row: a click, or Return on the row the arrow keys reached.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRow(TableView &tableView, const IndexPath &indexPath) = 0;
};

} // namespace ui
