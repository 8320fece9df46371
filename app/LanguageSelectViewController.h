#pragma once

#include "LanguageSelectDelegate.h"
#include "LanguageSelectMode.h"
#include "ui/SegmentedControl.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>
#include <optional>

namespace Ui {
class LanguageSelectViewController;
}

// A popup over the text-options screen in which the user picks the language to read the text in
// (with the speech speed) or to translate it to. The action button reports the choice to the
// delegate and closes the popup; a click beside the popup closes it without a choice. The opener
// sets `currentLanguageCode`, `selectMode` and `delegate` before presenting it.
class LanguageSelectViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit LanguageSelectViewController(QObject *parent = nullptr);
    ~LanguageSelectViewController() override;

    QPointer<QPushButton> actionButton;
    QPointer<QFrame> popupView;
    QPointer<QLabel> titleLabel;
    QPointer<ui::TableView> tableView;
    QPointer<QWidget> speechSpeedOptionsView;
    QPointer<ui::SegmentedControl> speechSpeedSegmentedControl;

    // Weak: the opener outlives the popup it presents.
    LanguageSelectDelegate *delegate = nullptr;
    std::optional<QString> currentLanguageCode;
    // The rows: (code, English name), in row order.
    QList<QPair<QString, QString>> languagesDict;
    LanguageSelectMode selectMode = LanguageSelectMode::speak;

    void readTapped();
    void speechSpeedSelected(int segment);
    void bgTapped();

    int numberOfRows(ui::TableView &table, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &table,
                                                  const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &table, const ui::IndexPath &indexPath) override;

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

    // Whether the desktop shows a dark interface: its colour scheme where Qt knows it, else the
    // lightness of the window colour.
    static bool isDarkInterface();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpLanguageTable();
    void updatePopupBorder();
    void selectSpeechSpeedSegment();
    void previewSpeechSpeed(const QString &sampleText, float speed);
    void moveCurrentLanguageFirst();

    std::unique_ptr<Ui::LanguageSelectViewController> layout;
};
