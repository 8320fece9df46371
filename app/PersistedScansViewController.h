#pragma once

#include "PersistedScan.h"
#include "Services.h"
#include "ui/ViewController.h"

#include <QList>
#include <QListView>
#include <QPointer>

#include <memory>

namespace Ui {
class PersistedScansViewController;
}
class PersistedScansListModel;

// The saved scans, newest first: a click (or Return) opens one in the text-options screen, Delete
// or the row's context menu removes it. Made in code; it re-reads the store every time it appears
// and after every deletion. The list view draws only the rows in sight.
class PersistedScansViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit PersistedScansViewController(Services services, QObject *parent = nullptr);
    ~PersistedScansViewController() override;

    // Handed on to the text-options screen a row opens.
    const Services services;

    QPointer<QListView> tableView;
    // What the table shows, as last read from the store.
    QList<PersistedScan> scans;

    void reloadScans();
    void openScan(const PersistedScan &scan);
    void deleteScan(int row);
    // A row chosen by click or Return.
    void didSelectRow(int row);

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRowMenu(const QPoint &position);

    std::unique_ptr<Ui::PersistedScansViewController> layout;
    PersistedScansListModel *model = nullptr; // a child of this controller
};
