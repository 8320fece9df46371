/*
 * Runs the settings screen. The layout's switch writes the usage-data preference, and the static
 * table's rows lead to the translator list, the maker's store page and a feedback mail; a button
 * opens the product page. Mail goes in two steps: the services' canSendMail answers later, then
 * composeFeedback either opens the maker's site or presents a composer whose finish shows a sent
 * or failed alert. Addresses come from MakerAddresses and open through openURLOrExplain with this
 * screen's services. The destructor detaches the composer and the table, since either may outlive
 * the controller.
 */
#include "SettingsViewController.h"

#include "MakerAddresses.h"
#include "TranslationModelsViewController.h"
#include "UsageEvents.h"
#include "UserSettings.h"
#include "openURLOrExplain.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui_SettingsViewController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "lumquist.settings")

SettingsViewController::SettingsViewController(Services services, QObject *parent)
    : ui::ViewController(parent), services(std::move(services)) {}

// Opens an address of the maker's, or says why not.
void SettingsViewController::openAddress(const std::optional<QUrl> &url, const QString &key) {
    // A preference without a usable address is only logged; the user sees nothing happen.
    if (!url) {
        qCWarning(lcSettings) << "the preference" << key << "does not hold a web address";
        return;
    }
    openURLOrExplain(*this, services, *url);
}

SettingsViewController::~SettingsViewController() {
    // The composer holds a raw delegate pointer to this screen, so it is cleared before the screen
    // goes.
    if (mailComposer)
        mailComposer->mailComposeDelegate = nullptr;
    // The view, and the table in it, may outlive this part of the screen: no call may reach it now.
    if (tableView) {
        // The data source is `rows`, which this controller owns and which is freed with it.
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void SettingsViewController::loadView() {
    // The layout creates the widgets, so the outlets and connections can only be set after it has
    // loaded.
    loadLayout(layout);
    usageSwitch = layout->usageSwitch;
    tableView = layout->tableView;
    seeMoreButton = layout->seeMoreButton;
    connect(usageSwitch, &ui::Switch::valueChanged, this, &SettingsViewController::appUsageSwitchChanged);
    connect(seeMoreButton, &QPushButton::clicked, this, &SettingsViewController::seeMoreTapped);
}

void SettingsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // A table of ours draws no empty rows below the last one, so it needs no footer to hide them.
    rows = std::make_unique<ui::StaticTableDataSource>(layout->staticRows);
    // The table reads its rows from `rows`, which lives as long as this controller, and sends its
    // selections here.
    tableView->setDataSource(rows.get());
    tableView->setDelegate(this);
    setTitle(QStringLiteral("Settings"));
}

void SettingsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    const UserSettings &settings = UserSettings::shared();
    // The switch is read again each time the screen appears, so a value changed elsewhere shows;
    // `false` sets it without animation.
    usageSwitch->setOn(settings.userDefaults.boolForKey(settings.sendUsageDataKey), false);
}

void SettingsViewController::appUsageSwitchChanged(bool on) {
    const UserSettings &settings = UserSettings::shared();
    // The switch writes straight to the preference, with no confirmation and no separate save
    // step.
    settings.userDefaults.setBool(settings.sendUsageDataKey, on);
}

void SettingsViewController::didSelectRow(ui::TableView &table, const ui::IndexPath &indexPath) {
    table.deselectRow(indexPath, true);
    // The paths are the fixed positions of the storyboard's static rows; a selection of any other
    // row only clears the highlight.
    if (indexPath == ui::IndexPath{0, 1}) {
        if (ui::NavigationController *navigation = navigationController())
            navigation->pushViewController(std::make_unique<TranslationModelsViewController>(services), true);
    } else if (indexPath == ui::IndexPath{1, 0}) {
        // The event is sent before the address is looked up, so it counts a tap even when no
        // address opens.
        UsageEvents::send(QStringLiteral("developer_tapped"));
        const MakerAddresses &addresses = MakerAddresses::shared();
        openAddress(addresses.storePage(), addresses.storePageKey);
    } else if (indexPath == ui::IndexPath{2, 0}) {
        sendFeedback();
    }
}

void SettingsViewController::sendFeedback() {
    // The desktop may take seconds to say whether it has a mail program: the screen does not wait.
    QPointer<SettingsViewController> self(this);
    // The answer may come after the screen is gone; the QPointer then turns the callback into
    // nothing.
    services.canSendMail([self](bool canSendMail) {
        if (self)
            self->composeFeedback(canSendMail);
    });
}

void SettingsViewController::composeFeedback(bool canSendMail) {
    const MakerAddresses &addresses = MakerAddresses::shared();
    // Without a mail program, feedback falls back to the maker's site.
    if (!canSendMail) {
        openAddress(addresses.makerSite(), addresses.makerSiteKey);
        return;
    }
    auto composer = std::make_unique<ui::MailComposeViewController>();
    composer->setSubject(QStringLiteral("Lumquist Problem"));
    composer->setToRecipients({addresses.supportMailbox()});
    composer->mailComposeDelegate = this;
    // The composer opens links with this set's opener, so a test's opener also catches links from
    // the mail screen.
    composer->openURL = services.openURL;
    // The composer is kept only as a QPointer, for the destructor to clear its delegate.
    mailComposer = composer.get();
    present(std::move(composer), true);
}

void SettingsViewController::mailComposeControllerDidFinish(ui::MailComposeViewController &controller,
                                                            Result result, const std::optional<QString> &) {
    QPointer<SettingsViewController> self(this);
    // The alert waits for the dismissal to finish, because the composer is still on screen until
    // then.
    controller.dismiss(true, [self, result] {
        if (!self)
            return;
        // A cancelled or saved-as-draft mail shows no alert.
        if (result == Result::Sent)
            self->showMailResult(true);
        else if (result == Result::Failed)
            self->showMailResult(false);
    });
}

void SettingsViewController::showMailResult(bool sent) {
    auto alert =
        sent ? std::make_unique<ui::AlertController>(QStringLiteral("Message Sent"),
                                                     QStringLiteral("We will review it and respond shortly"))
             : std::make_unique<ui::AlertController>(QStringLiteral("Error"),
                                                     QStringLiteral("Failed to send email"));
    alert->addAction({QStringLiteral("OK"), ui::AlertController::ActionStyle::Default, {}});
    present(std::move(alert), true);
}

void SettingsViewController::seeMoreTapped() {
    // The button and any other caller reach the product page through the same method.
    openProductPage();
}

void SettingsViewController::openProductPage() {
    const MakerAddresses &addresses = MakerAddresses::shared();
    openAddress(addresses.productPage(), addresses.productPageKey);
}
