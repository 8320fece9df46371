#pragma once

#include "PersistedScan.h"
#include "Services.h"
#include "ui/AlertController.h"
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
// and after every deletion. A deleted row goes at once and comes back, with an alert that says
// why, when the store refuses the deletion. The list view draws only the rows in sight.
class PersistedScansViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit PersistedScansViewController(Services services, QObject *parent = nullptr);
    ~PersistedScansViewController() override;

    // Handed on to the text-options screen a row opens.
    const Services services;

    QPointer<QListView> tableView;
    // What the table shows: the list as last read from the store (through the services' scan
    // store), without the scans whose deletion is under way.
    QList<PersistedScan> scans;

    void reloadScans();
    void openScan(const PersistedScan &scan);
    // Removes the row's scan through the services' scan store, off the main thread.
    void deleteScan(int row);
    // A row chosen by click or Return.
    void didSelectRow(int row);
    // What is said, over whatever the window shows, when the store refuses to delete `scan`.
    // `storePath` as for scanStoreFailureReason.
    static std::unique_ptr<ui::AlertController> deleteFailure(const PersistedScan &scan,
                                                              const Preferences::WriteResult &result,
                                                              const QString &storePath);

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
    // The dates of the scans being deleted: their rows stay away until the store has answered.
    QList<Date> deleting;
};
