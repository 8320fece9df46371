/*
 * Shows cells in sections inside a scroll area, all in one vertical layout that ends in a stretch.
 * reloadData asks the data source for sections, headers and rows, inserts spacings, headers and
 * cells before the stretch, and keeps guarded pointers to the cells per section. clearRows takes
 * the cells back out and returns each cell that has an identifier to a pool for that identifier,
 * which dequeueReusableCell draws from. Loading is lazy: it happens on first show or on the first
 * count or cell query. The selected row and a separate current row for the keyboard are kept as
 * index paths, and mouse, key and menu input end in tapRow, select or deleteRow.
 */
#include "TableView.h"

#include "Transition.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

namespace ui {

namespace {
constexpr int deselectMs = 200;
constexpr int sectionSpacing = 20;
} // namespace

TableView::TableView(QWidget *parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("tableView"));
    // The content is stretched to the viewport width, and horizontal scrolling is turned off.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("tableContent"));
    rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The trailing stretch keeps the rows packed at the top; the loading code inserts before it
    // and never removes it.
    rows->addStretch(1);
    setWidget(content);
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource *source) {
    dataSource = source;
    // Changing the source drops the shown rows; the next show or query loads from the new source.
    clearRows();
}

void TableView::registerCell(const QString &identifier, CellFactory factory) {
    factories[identifier] = std::move(factory);
}

std::unique_ptr<TableViewCell> TableView::dequeueReusableCell(const QString &identifier) {
    std::unique_ptr<TableViewCell> cell;
    // A pooled cell is reset through prepareForReuse; otherwise the registered factory builds one.
    // An unknown identifier with an empty pool yields null. Only new cells are stamped with the
    // identifier, which routes them back to this pool in clearRows.
    if (auto pool = reusable.find(identifier); pool != reusable.end() && !pool->second.empty()) {
        cell = std::move(pool->second.back());
        pool->second.pop_back();
        cell->prepareForReuse();
    } else if (const auto factory = factories.constFind(identifier); factory != factories.cend()) {
        cell = (*factory)();
        if (cell)
            cell->identifier = identifier;
    }
    return cell;
}

void TableView::setRowHeight(int rowHeight) {
    height = rowHeight;
    // Existing cells are resized at once; cells created later get the height in reloadData.
    for (const auto &section : sections)
        for (const QPointer<TableViewCell> &cell : section)
            if (cell)
                cell->setFixedHeight(height);
}

int TableView::numberOfSections() {
    loadIfNeeded();
    return int(sections.size());
}

int TableView::numberOfRows(int section) {
    loadIfNeeded();
    return section >= 0 && section < int(sections.size()) ? int(sections[size_t(section)].size()) : 0;
}

TableViewCell *TableView::cellForRow(const IndexPath &indexPath) {
    if (indexPath.row < 0 || indexPath.row >= numberOfRows(indexPath.section))
        return nullptr;
    // numberOfRows has already loaded and checked the section, so the indexes are in range; a cell
    // destroyed elsewhere reads as null through QPointer.
    return sections[size_t(indexPath.section)][size_t(indexPath.row)].data();
}

void TableView::showEvent(QShowEvent *event) {
    QScrollArea::showEvent(event);
    loadIfNeeded();
}

void TableView::loadIfNeeded() {
    if (!loaded)
        reloadData();
}

void TableView::clearRows() {
    // Selection and the current row are index paths into the rows about to go, so they are reset
    // first.
    selected.reset();
    current.reset();
    pressed = nullptr;
    for (auto &section : sections)
        for (const QPointer<TableViewCell> &shown : section) {
            if (!shown)
                continue; // its widget tree went first
            // Takes the cell from the content widget. It is detached below and then pooled, or,
            // without an identifier, destroyed when the unique_ptr goes out of scope.
            std::unique_ptr<TableViewCell> cell(shown.data());
            cell->hide();
            cell->setSelected(false);
            cell->setCurrent(false);
            rows->removeWidget(cell.get());
            cell->setParent(nullptr); // from now on the pool's alone
            if (!cell->identifier.isEmpty())
                reusable[cell->identifier].push_back(std::move(cell));
        }
    sections.clear();
    for (const QPointer<QLabel> &header : headers)
        delete header.data();
    headers.clear();
    // Deletes what is left in the layout, such as the section spacings, while keeping the last
    // item, the stretch.
    while (rows->count() > 1) // the closing stretch stays
        delete rows->takeAt(0);
    loaded = false;
}

void TableView::reloadData() {
    clearRows();
    // loaded is set before the source is asked, so a source that calls numberOfSections or
    // cellForRow back on this view does not start reloadData again.
    loaded = true;
    if (!dataSource)
        return;
    QWidget *content = widget();
    // Negative counts from the source are treated as zero.
    const int sectionCount = std::max(0, dataSource->numberOfSections(*this));
    sections.resize(size_t(sectionCount));
    // position counts the items inserted so far, so each new item lands just before the stretch.
    int position = 0;
    for (int section = 0; section < sectionCount; ++section) {
        if (section > 0)
            rows->insertSpacing(position++, sectionSpacing);
        if (const QString title = dataSource->titleForHeader(*this, section); !title.isEmpty()) {
            auto *header = new QLabel(title.toUpper(), content);
            header->setObjectName(QStringLiteral("sectionHeader"));
            header->setContentsMargins(16, 8, 16, 4);
            header->setStyleSheet(QStringLiteral("color: gray;"));
            rows->insertWidget(position++, header);
            headers.emplace_back(header);
        }
        const int rowCount = std::max(0, dataSource->numberOfRows(*this, section));
        for (int row = 0; row < rowCount; ++row) {
            std::unique_ptr<TableViewCell> cell = dataSource->cellForRow(*this, {section, row});
            // A null cell is replaced by an empty one so each row has a widget and the row indexes
            // stay aligned.
            if (!cell)
                cell = std::make_unique<TableViewCell>();
            cell->setParent(content);
            cell->path = {section, row};
            cell->setFixedHeight(height);
            cell->installEventFilter(this);
            rows->insertWidget(position++, cell.get());
            cell->show();
            // The cell is released to its Qt parent; the QPointer notices if it is deleted.
            sections[size_t(section)].emplace_back(cell.release()); // the content widget owns it now
        }
    }
}

void TableView::select(std::optional<IndexPath> indexPath) {
    // The old highlight is cleared before the new path is stored; a path that no longer has a cell
    // is skipped.
    if (selected)
        if (TableViewCell *cell = cellForRow(*selected))
            cell->setSelected(false);
    selected = indexPath;
    if (selected) {
        // Selecting also moves the current row, so the arrow keys continue from the selected row.
        setCurrent(selected);
        if (TableViewCell *cell = cellForRow(*selected)) {
            cell->setSelected(true);
            ensureWidgetVisible(cell, 0, 0);
        }
    }
}

void TableView::setCurrent(std::optional<IndexPath> indexPath) {
    if (current)
        if (TableViewCell *cell = cellForRow(*current))
            cell->setCurrent(false);
    current = indexPath;
    if (current)
        if (TableViewCell *cell = cellForRow(*current))
            cell->setCurrent(true);
}

void TableView::deselectRow(const IndexPath &indexPath, bool animated) {
    // An empty selection never equals a path, so nothing happens when no row is selected.
    if (selected != indexPath)
        return;
    TableViewCell *cell = cellForRow(indexPath);
    // An animated deselect passes the clearing to Transition::crossDissolve as a callback, with
    // deselectMs.
    if (animated && cell)
        Transition::crossDissolve(cell, deselectMs, [this] { select(std::nullopt); });
    else
        select(std::nullopt);
}

void TableView::tapRow(IndexPath indexPath) {
    select(indexPath);
    if (delegate)
        delegate->didSelectRow(*this, indexPath);
}

void TableView::deleteRow(IndexPath indexPath) {
    // Only a shown row that the source allows to edit is deleted, and the source carries out the
    // removal.
    if (dataSource && cellForRow(indexPath) && dataSource->canEditRow(*this, indexPath))
        dataSource->commitEditing(*this, EditingStyle::Delete, indexPath);
}

void TableView::moveSelection(int step) {
    std::vector<IndexPath> all;
    for (int section = 0; section < numberOfSections(); ++section)
        for (int row = 0; row < numberOfRows(section); ++row)
            all.push_back({section, row});
    if (all.empty())
        return;
    auto at = current ? std::find(all.begin(), all.end(), *current) : all.end();
    // For example, with 3 rows, the current at index 2 and step 1, the index 3 clamps to 2 and the
    // selection stays on the last row; with no current row, step -1 picks the last row.
    int index = at == all.end() ? (step > 0 ? 0 : int(all.size()) - 1) : int(at - all.begin()) + step;
    select(all[size_t(std::clamp(index, 0, int(all.size()) - 1))]);
}

void TableView::showRowMenu(IndexPath indexPath, const QPoint &globalPos) {
    // Rows the source does not allow to edit get no menu at all.
    if (!dataSource || !dataSource->canEditRow(*this, indexPath))
        return;
    auto *menu = new QMenu(this);
    // popup returns at once, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(QStringLiteral("Delete"));
    // The path is captured by value, so the menu deletes the row it was opened for even if the
    // current row changes meanwhile.
    connect(remove, &QAction::triggered, this, [this, indexPath] { deleteRow(indexPath); });
    menu->popup(globalPos);
}

void TableView::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Up:
        moveSelection(-1);
        break;
    case Qt::Key_Down:
        moveSelection(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current)
            tapRow(*current);
        break;
    case Qt::Key_Delete:
        if (current)
            deleteRow(*current);
        break;
    default:
        // Other keys go to the scroll area for scrolling and return early, skipping the accept
        // below.
        QScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Context menus from the mouse on a cell are handled in eventFilter; this handler only sees the
// rest.
void TableView::contextMenuEvent(QContextMenuEvent *event) {
    // From the keyboard's menu key: the current row's menu.
    if (event->reason() == QContextMenuEvent::Keyboard && current)
        if (TableViewCell *cell = cellForRow(*current))
            showRowMenu(*current, cell->mapToGlobal(cell->rect().center()));
}

bool TableView::eventFilter(QObject *watched, QEvent *event) {
    auto *cell = qobject_cast<TableViewCell *>(watched);
    // Only cells shown by this table are handled; pooled cells were detached from the content
    // widget in clearRows.
    if (!cell || cell->parentWidget() != widget())
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // A press only records the cell. The tap happens on release over the same cell, so
            // dragging off it cancels the tap.
            pressed = cell;
            // Gives the table the focus so the arrow keys work after a click.
            setFocus(Qt::MouseFocusReason);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && pressed == cell) {
            pressed = nullptr;
            // The release position is in the cell's coordinates, which is why it is checked
            // against the cell's own rect.
            if (cell->rect().contains(mouse->position().toPoint()))
                tapRow(cell->path);
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        // Returning true stops the cell from handling the context menu event itself.
        showRowMenu(cell->path, static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace ui
