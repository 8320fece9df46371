#include "PersistedScansViewController.h"

#include "PersistedScansItemDelegate.h"
#include "PersistedScansListModel.h"
#include "Persistence.h"
#include "StoryboardInstantiable.h"
#include "TextOptionsViewController.h"
#include "UsageEvents.h"
#include "presentWhenFree.h"
#include "scanStoreFailureReason.h"
#include "ui/AlertController.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "ui_PersistedScansViewController.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPalette>

namespace {
constexpr int rowHeight = 70;
} // namespace

PersistedScansViewController::PersistedScansViewController(Services services, QObject *parent)
    : ui::ViewController(parent), services(std::move(services)), model(new PersistedScansListModel(this)) {}

PersistedScansViewController::~PersistedScansViewController() {
    // The view, and the list in it, may outlive this part of the screen: it lets go of the model
    // and of its events first.
    if (tableView) {
        tableView->removeEventFilter(this);
        tableView->setModel(nullptr);
    }
}

void PersistedScansViewController::loadView() {
    loadLayout(layout);
    tableView = layout->tableView;
}

void PersistedScansViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(QStringLiteral("Saved Scans"));
    tableView->setUniformItemSizes(true); // rows of one height: nothing is measured row by row
    tableView->setItemDelegate(new PersistedScansItemDelegate(rowHeight, tableView));
    layout->tableView->setFillerRowHeight(rowHeight);
    tableView->setModel(model);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    // A light highlight, as the app's other tables have: the row's dark title and grey date line
    // stay readable on it, where the style's strong one swallows the grey.
    QPalette palette = tableView->palette();
    palette.setColor(QPalette::Highlight, QColor(220, 235, 255));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    tableView->setPalette(palette);
    tableView->installEventFilter(this);
    connect(tableView, &QListView::clicked, this,
            [this](const QModelIndex &index) { didSelectRow(index.row()); });
    connect(tableView, &QListView::customContextMenuRequested, this,
            &PersistedScansViewController::showRowMenu);
}

void PersistedScansViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    reloadScans();
}

void PersistedScansViewController::reloadScans() {
    scans = Persistence(services.scanStore->userDefaults()).scans();
    scans.removeIf([this](const PersistedScan &scan) { return deleting.contains(scan.date); });
    model->setScans(scans);
}

void PersistedScansViewController::deleteScan(int row) {
    if (row < 0 || row >= scans.size())
        return;
    // Counts what the user did, as Save counts its tap, whatever the store answers.
    UsageEvents::send(QStringLiteral("deleted_persisted_scan"));
    const PersistedScan scan = scans.takeAt(row);
    deleting.append(scan.date);
    model->setScans(scans);
    QPointer<PersistedScansViewController> self(this);
    // The window outlives the list: a failure that comes after the user has left is said there.
    QPointer<ui::Window> host(window());
    const QString storePath = services.scanStore->userDefaults().path();
    services.scanStore->remove(scan, [self, host, storePath, scan](const Preferences::WriteResult &result) {
        if (self) {
            self->deleting.removeOne(scan.date);
            self->reloadScans(); // the row is back when the scan is still stored
        }
        if (!result.written() && host && host->rootViewController())
            presentWhenFree(*host->rootViewController(), deleteFailure(scan, result, storePath));
    });
}

std::unique_ptr<ui::AlertController>
PersistedScansViewController::deleteFailure(const PersistedScan &scan, const Preferences::WriteResult &result,
                                            const QString &storePath) {
    using Status = Preferences::WriteResult::Status;
    QString message = QStringLiteral("%1 \u201C%2\u201D is still saved.")
                          .arg(scanStoreFailureReason(result, storePath), scan.title);
    if (result.status == Status::Busy)
        message += QStringLiteral(" Try again in a moment.");
    else if (result.status == Status::Full)
        message += QStringLiteral(" Make some room and try again.");
    auto alert = std::make_unique<ui::AlertController>(QStringLiteral("Scan Not Deleted"), message);
    alert->addAction({QStringLiteral("OK"), ui::AlertController::ActionStyle::Default, {}});
    return alert;
}

void PersistedScansViewController::didSelectRow(int row) {
    UsageEvents::send(QStringLiteral("loaded_persisted_scan"));
    if (tableView)
        tableView->clearSelection();
    if (row >= 0 && row < scans.size())
        openScan(scans.at(row));
}

void PersistedScansViewController::openScan(const PersistedScan &scan) {
    TextOptionsViewController::push(*this, services, scan.contents, scan);
}

void PersistedScansViewController::showRowMenu(const QPoint &position) {
    QModelIndex index = tableView->indexAt(position);
    // A right-click opens the menu at the pointer; the keyboard's menu key, at the current row.
    QPoint at = position;
    if (!index.isValid()) {
        index = tableView->currentIndex();
        at = tableView->visualRect(index).center();
    }
    if (!index.isValid())
        return;
    auto *menu = new QMenu(tableView);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int row = index.row();
    connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this,
            [this, row] { deleteScan(row); });
    menu->popup(tableView->viewport()->mapToGlobal(at));
}

bool PersistedScansViewController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == tableView && event->type() == QEvent::KeyPress) {
        const QModelIndex current = tableView->currentIndex();
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Delete:
            if (current.isValid())
                deleteScan(current.row());
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current.isValid())
                didSelectRow(current.row());
            return true;
        default:
            break;
        }
    }
    return ui::ViewController::eventFilter(watched, event);
}
