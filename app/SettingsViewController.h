#pragma once

#include "Services.h"
#include "ui/MailComposeViewController.h"
#include "ui/MailComposeViewControllerDelegate.h"
#include "ui/StaticTableDataSource.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QPushButton>

#include <memory>
#include <optional>

namespace Ui {
class SettingsViewController;
}

// The settings: the usage-data switch, the downloaded translators, the maker's other apps and
// feedback by mail, in a static table laid out in the storyboard's scene; and a button to the
// product's page.
class SettingsViewController : public ui::ViewController,
                               public ui::TableViewDelegate,
                               public ui::MailComposeViewControllerDelegate {
    Q_OBJECT
public:
    explicit SettingsViewController(Services services, QObject *parent = nullptr);
    ~SettingsViewController() override;

    QPointer<ui::Switch> usageSwitch;
    QPointer<ui::TableView> tableView;
    QPointer<QPushButton> seeMoreButton;

    void sendFeedback();
    void showMailResult(bool sent);
    void openProductPage();

    void appUsageSwitchChanged(bool on);
    void seeMoreTapped();
    void didSelectRow(ui::TableView &table, const ui::IndexPath &indexPath) override;
    void mailComposeControllerDidFinish(ui::MailComposeViewController &controller, Result result,
                                        const std::optional<QString> &error) override;

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void openAddress(const std::optional<QUrl> &url, const QString &key);
    void composeFeedback(bool canSendMail);

    Services services;
    std::unique_ptr<Ui::SettingsViewController> layout;
    std::unique_ptr<ui::StaticTableDataSource> rows;
    // The composer on screen, told to forget this screen should it go first.
    QPointer<ui::MailComposeViewController> mailComposer;
};
