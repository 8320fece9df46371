#pragma once

#include "PersistedScan.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace Ui {
class PersistedScansViewController;
}

// The saved scans, newest first: a click opens one in the text-options screen, Delete removes it.
// Made in code; it re-reads the store every time it appears and after every deletion.
class PersistedScansViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit PersistedScansViewController(QObject *parent = nullptr);
    ~PersistedScansViewController() override;

    QPointer<ui::TableView> tableView;
    // What the table shows, as last read from the store.
    QList<PersistedScan> scans;

    void reloadScans();
    void openScan(const PersistedScan &scan);
    void deleteScan(int row);

    int numberOfRows(ui::TableView &table, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &table, const ui::IndexPath &indexPath) override;
    bool canEditRow(ui::TableView &table, const ui::IndexPath &indexPath) override;
    void commitEditing(ui::TableView &table, ui::EditingStyle style, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &table, const ui::IndexPath &indexPath) override;

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::unique_ptr<Ui::PersistedScansViewController> layout;
};
