#pragma once

#include "Services.h"
#include "TranslateLanguage.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace Ui {
class TranslationModelsViewController;
}

// The languages whose translation models are on this device (English, built in, never shows);
// Delete removes one. Made in code; the list is read once, when the view loads, in the order the
// model manager's set gives.
class TranslationModelsViewController : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit TranslationModelsViewController(Services services, QObject *parent = nullptr);
    ~TranslationModelsViewController() override;

    QPointer<ui::TableView> tableView;
    QPointer<QWidget> emptystateView;
    QList<TranslateLanguage> languages;

    int numberOfSections(ui::TableView &table) override;
    int numberOfRows(ui::TableView &table, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &table,
                                                  const ui::IndexPath &indexPath) override;
    bool canEditRow(ui::TableView &table, const ui::IndexPath &indexPath) override;
    void commitEditing(ui::TableView &table, ui::EditingStyle style, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &table, const ui::IndexPath &indexPath) override;

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void loadLanguages();
    void setUpModelTable();
    // A deletion's completion, failed or not: the row goes. When another deletion has shortened
    // the list meanwhile, the row's language is looked for instead, so that no other row goes.
    void removeLanguageRow(int row, const TranslateLanguage &language);
    void showListOrEmptyState();

    const Services services;
    std::unique_ptr<Ui::TranslationModelsViewController> layout;
};
