#include "PersistedScansViewController.h"

#include "PersistedScansTableViewCell.h"
#include "Persistence.h"
#include "StoryboardInstantiable.h"
#include "TextOptionsViewController.h"
#include "UsageEvents.h"
#include "ui/NavigationController.h"
#include "ui_PersistedScansViewController.h"

namespace {
const QString cellIdentifier = QStringLiteral("PersistedScansTableViewCell");
constexpr int rowHeight = 70;
} // namespace

PersistedScansViewController::PersistedScansViewController(QObject *parent) : ui::ViewController(parent) {}

PersistedScansViewController::~PersistedScansViewController() {
    // The view, and the table in it, outlive this part of the screen: no call may reach it now.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void PersistedScansViewController::loadView() {
    loadLayout(layout);
    tableView = layout->tableView;
}

void PersistedScansViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(QStringLiteral("Saved Scans"));
    tableView->registerCell<PersistedScansTableViewCell>(cellIdentifier);
    tableView->setRowHeight(rowHeight);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
}

void PersistedScansViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    reloadScans();
}

void PersistedScansViewController::reloadScans() {
    scans = Persistence().scans();
    tableView->reloadData();
}

int PersistedScansViewController::numberOfRows(ui::TableView &, int) { return int(scans.size()); }

std::unique_ptr<ui::TableViewCell> PersistedScansViewController::cellForRow(ui::TableView &table,
                                                                            const ui::IndexPath &indexPath) {
    std::unique_ptr<ui::TableViewCell> cell = table.dequeueReusableCell(cellIdentifier);
    auto *scanCell = qobject_cast<PersistedScansTableViewCell *>(cell.get());
    if (!scanCell)
        return std::make_unique<ui::TableViewCell>();
    scanCell->configure(scans.at(indexPath.row));
    return cell;
}

bool PersistedScansViewController::canEditRow(ui::TableView &, const ui::IndexPath &) { return true; }

void PersistedScansViewController::commitEditing(ui::TableView &, ui::EditingStyle style,
                                                 const ui::IndexPath &indexPath) {
    if (style == ui::EditingStyle::Delete)
        deleteScan(indexPath.row);
}

void PersistedScansViewController::deleteScan(int row) {
    if (row < 0 || row >= scans.size())
        return;
    UsageEvents::send(QStringLiteral("deleted_persisted_scan"));
    scans.removeAt(row);
    Persistence().setScans(scans);
    reloadScans();
}

void PersistedScansViewController::didSelectRow(ui::TableView &table, const ui::IndexPath &indexPath) {
    UsageEvents::send(QStringLiteral("loaded_persisted_scan"));
    table.deselectRow(indexPath, true);
    if (indexPath.row >= 0 && indexPath.row < scans.size())
        openScan(scans.at(indexPath.row));
}

void PersistedScansViewController::openScan(const PersistedScan &scan) {
    TextOptionsViewController::push(*this, scan.contents, scan);
}
