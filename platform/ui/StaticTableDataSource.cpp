/*
 * Builds a static table from a container widget. The constructor hides the container and walks its
 * layout: each QGroupBox becomes a section titled by the box, and each widget in the box's layout
 * becomes one of its rows. The table view asks for counts and titles, and cellForRow moves each
 * stored row widget into a fresh cell. Rows are held as QPointer, so a row whose widget was
 * destroyed gives an empty cell.
 */
#include "StaticTableDataSource.h"

#include "TableViewCell.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>

namespace ui {

namespace {
std::vector<QWidget *> widgetsIn(QLayout *layout) {
    std::vector<QWidget *> widgets;
    // A container or box without a layout gives no widgets; spacers and nested layouts are skipped
    // because their items carry no widget.
    for (int i = 0; layout && i < layout->count(); ++i)
        if (QWidget *widget = layout->itemAt(i)->widget())
            widgets.push_back(widget);
    return widgets;
}
} // namespace

StaticTableDataSource::StaticTableDataSource(QWidget *container) {
    if (!container)
        return;
    // Hidden so the layout only supplies rows and never shows in its own place.
    container->hide();
    for (QWidget *child : widgetsIn(container->layout())) {
        auto *box = qobject_cast<QGroupBox *>(child);
        if (!box)
            continue;
        Section section{box->title(), {}};
        for (QWidget *row : widgetsIn(box->layout()))
            section.rows.emplace_back(row);
        sections.push_back(std::move(section));
    }
}

int StaticTableDataSource::numberOfSections(TableView &) {
    return int(sections.size());
}

int StaticTableDataSource::numberOfRows(TableView &, int section) {
    return rowCount(section);
}

int StaticTableDataSource::rowCount(int section) const {
    return section >= 0 && section < int(sections.size()) ? int(sections[size_t(section)].rows.size()) : 0;
}

std::unique_ptr<TableViewCell> StaticTableDataSource::cellForRow(TableView &, const IndexPath &indexPath) {
    auto cell = std::make_unique<TableViewCell>();
    // An out-of-range path gets an empty cell rather than none; rowCount also rejects a bad
    // section.
    if (indexPath.row < 0 || indexPath.row >= rowCount(indexPath.section))
        return cell;
    QWidget *row = sections[size_t(indexPath.section)].rows[size_t(indexPath.row)];
    if (!row)
        return cell;
    auto *layout = new QHBoxLayout(cell->contentView());
    layout->setContentsMargins(16, 0, 0, 0);
    // Adding reparents the row widget into the cell, so the row now lives as long as the cell
    // does.
    layout->addWidget(row); // the cell takes the row over
    // Reparenting can leave the widget hidden, so it is shown explicitly.
    row->show();
    return cell;
}

QString StaticTableDataSource::titleForHeader(TableView &, int section) {
    return section >= 0 && section < int(sections.size()) ? sections[size_t(section)].title : QString();
}

} // namespace ui
