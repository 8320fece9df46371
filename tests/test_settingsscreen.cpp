#include "AppServices.h"
#include "Click.h"
#include "EventLog.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "MakerAddresses.h"
#include "SettingsViewController.h"
#include "ShowInNavigationStack.h"
#include "StoryboardInstantiable.h"
#include "StoryboardScenes.h"
#include "TranslationModelsViewController.h"
#include "UserSettings.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/MailComposeViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using Appearance = ui::ViewController::Appearance;
using Result = ui::MailComposeViewControllerDelegate::Result;

// The settings screen pushed, as the capture screen pushes it, in a window; what the desktop is
// asked to open is recorded, and the desktop has a mail program unless a test says otherwise.
class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppServices::configure();
        Services services;
        services.openURL = [this](const QUrl &url) { opened.append(url); };
        registerStoryboardScenes(services);
        const UserSettings &settings = UserSettings::shared();
        settings.userDefaults.removeObjectForKey(settings.sendUsageDataKey); // as after a new installation
        MakerAddresses &addresses = MakerAddresses::shared();
        for (const QString &key : {addresses.supportMailboxKey, addresses.makerSiteKey,
                                   addresses.storePageKey, addresses.productPageKey})
            addresses.userDefaults.removeObjectForKey(key);
        ui::MailComposeViewController::setMailHandlerLookup([this] { return mailHandler; });
        window.resize(800, 700);
        stack = showInNavigationStack(window, std::make_unique<ui::ViewController>());
        MainQueue::runUntilIdle();
    }

    void TearDown() override {
        const UserSettings &settings = UserSettings::shared();
        settings.userDefaults.removeObjectForKey(settings.sendUsageDataKey);
        registerStoryboardScenes(); // the app's own set again
        ui::MailComposeViewController::setMailHandlerLookup({});
    }

    SettingsViewController *open() {
        auto screen = instantiateFromStoryboard<SettingsViewController>();
        EXPECT_TRUE(screen) << "the storyboard holds the screen";
        if (!screen)
            return nullptr;
        SettingsViewController *shown = screen.get();
        stack->pushViewController(std::move(screen), false);
        EXPECT_TRUE(MainQueue::runUntil([&] { return shown->appearance() == Appearance::Appeared; }));
        return shown;
    }

    void close() {
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }

    // The controller on top once it has appeared, if it is a T.
    // The composer once presented; it closes by itself as soon as it has handed the mail over.
    ui::MailComposeViewController *presentedComposer() {
        ui::MailComposeViewController *composer = nullptr;
        MainQueue::runUntil([&] {
            return (composer = qobject_cast<ui::MailComposeViewController *>(window.topViewController()));
        });
        return composer;
    }

    template <class T> T *shown() {
        T *top = nullptr;
        MainQueue::runUntil([&] {
            top = qobject_cast<T *>(window.topViewController());
            return top && top->appearance() == Appearance::Appeared;
        });
        return top;
    }

    void tap(SettingsViewController *screen, ui::IndexPath row) {
        ui::TableViewCell *cell = screen->tableView->cellForRow(row);
        ASSERT_TRUE(cell) << row.section << "," << row.row;
        clickCentre(cell);
    }

    ui::Window window;
    MainNavigationController *stack = nullptr;
    QList<QUrl> opened;
    QString mailHandler = QStringLiteral("mail.desktop");
};

} // namespace

TEST_F(SettingsScreenTest, TheSwitchShowsTheStoredChoiceAtEveryAppearanceAndOffStopsEvents) {
    SettingsViewController *screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Settings");
    EXPECT_FALSE(stack->isNavigationBarHidden());
    EXPECT_TRUE(screen->usageSwitch->isOn()) << "on after a new installation";

    screen->usageSwitch->click();
    const UserSettings &settings = UserSettings::shared();
    EXPECT_FALSE(settings.userDefaults.boolForKey(settings.sendUsageDataKey));
    close();
    screen = open();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->usageSwitch->isOn());

    // Off: the maker's-apps row still opens the store page, without its event.
    const int before = EventLog::count("developer_tapped");
    tap(screen, {1, 0});
    EXPECT_EQ(EventLog::count("developer_tapped"), before);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://brindlework.com/apps")});

    // Changed elsewhere while covered: the switch follows when the screen shows again.
    stack->pushViewController(std::make_unique<ui::ViewController>(), false);
    MainQueue::runUntilIdle();
    settings.userDefaults.setBool(settings.sendUsageDataKey, true);
    close();
    ASSERT_EQ(screen->appearance(), Appearance::Appeared);
    EXPECT_TRUE(screen->usageSwitch->isOn());
}

TEST_F(SettingsScreenTest, EachRowDeselectsAndDoesWhatItsPlaceSays) {
    const struct {
        ui::IndexPath row;
        int developerEvents;
        QList<QUrl> opened;
        bool composer;
        bool models;
    } cases[] = {
        {{0, 0}, 0, {}, false, false}, // the row that holds the switch
        {{0, 1}, 0, {}, false, true},
        {{1, 0}, 1, {QUrl("https://brindlework.com/apps")}, false, false},
        {{2, 0}, 0, {QUrl("mailto:support@lumquist.app?subject=Lumquist%20Problem")}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row.section << "," << c.row.row);
        SettingsViewController *screen = open();
        ASSERT_TRUE(screen);
        opened.clear();
        const bool usage = screen->usageSwitch->isOn();
        const int before = EventLog::count("developer_tapped");
        tap(screen, c.row);
        EXPECT_FALSE(screen->tableView->indexPathForSelectedRow());
        if (c.composer) {
            ASSERT_TRUE(presentedComposer());
        }
        MainQueue::runUntil([&] { return window.topViewController() == stack; });
        EXPECT_EQ(window.topViewController(), stack) << "nothing stays over the screen";
        if (c.models) {
            ASSERT_TRUE(MainQueue::runUntil([&] { return stack->viewControllers().size() == 3; }));
            EXPECT_TRUE(qobject_cast<TranslationModelsViewController *>(stack->topViewController()));
            stack->popViewController(false);
            MainQueue::runUntilIdle();
        }
        EXPECT_EQ(stack->topViewController(), screen);
        EXPECT_EQ(EventLog::count("developer_tapped") - before, c.developerEvents);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(screen->usageSwitch->isOn(), usage);
        close();
    }
}

TEST_F(SettingsScreenTest, FeedbackWritesToTheSupportMailboxOrOpensTheMakersSite) {
    SettingsViewController *screen = open();
    ASSERT_TRUE(screen);
    screen->sendFeedback();
    auto *composer = presentedComposer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->subjectText(), "Lumquist Problem");
    EXPECT_EQ(composer->toRecipients(), QStringList{"support@lumquist.app"});
    EXPECT_EQ(composer->mailComposeDelegate, screen);
    // The desktop cannot say what became of the mail: it closes without a word.
    ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("mailto:support@lumquist.app?subject=Lumquist%20Problem")});

    opened.clear();
    mailHandler.clear();
    screen->sendFeedback();
    MainQueue::runUntilIdle();
    EXPECT_EQ(window.topViewController(), stack) << "no composer, no alert";
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://brindlework.com")});
}

TEST_F(SettingsScreenTest, OnlyASentOrFailedMailIsReported) {
    const struct {
        Result result;
        QString title;
        QString message;
    } cases[] = {
        {Result::Sent, "Message Sent", "We will review it and respond shortly"},
        {Result::Failed, "Error", "Failed to send email"},
        {Result::Cancelled, {}, {}},
        {Result::Saved, {}, {}},
    };
    SettingsViewController *screen = open();
    ASSERT_TRUE(screen);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.result));
        // A composer whose ending the test reports in the platform's place.
        auto made = std::make_unique<ui::MailComposeViewController>();
        ui::MailComposeViewController *composer = made.get();
        screen->present(std::move(made), false);
        ASSERT_EQ(shown<ui::MailComposeViewController>(), composer);
        screen->mailComposeControllerDidFinish(*composer, c.result, QStringLiteral("ignored"));
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return !qobject_cast<ui::MailComposeViewController *>(window.topViewController()); }));
        if (c.title.isEmpty()) {
            MainQueue::runUntilIdle();
            EXPECT_EQ(window.topViewController(), stack);
            continue;
        }
        auto *alert = shown<ui::AlertController>();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions().front().title, "OK");
        EXPECT_EQ(alert->actions().front().style, ui::AlertController::ActionStyle::Default);
        alert->chooseAction("OK");
        ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
    }
}

TEST_F(SettingsScreenTest, AMailThatEndsAfterTheScreenIsGoneShowsNothing) {
    SettingsViewController *screen = open();
    ASSERT_TRUE(screen);
    auto made = std::make_unique<ui::MailComposeViewController>();
    ui::MailComposeViewController *composer = made.get();
    screen->present(std::move(made), false);
    ASSERT_TRUE(shown<ui::MailComposeViewController>());
    screen->mailComposeControllerDidFinish(*composer, Result::Sent, std::nullopt);
    close(); // the screen goes while the composer fades out
    MainQueue::runUntil([&] { return window.topViewController() == stack; });
    MainQueue::runUntilIdle();
    EXPECT_EQ(window.topViewController(), stack);
}

TEST_F(SettingsScreenTest, AddressesThatFormNoURLOpenNothing) {
    MakerAddresses &addresses = MakerAddresses::shared();
    const struct {
        QString key;
        QString value;
        std::function<void(SettingsViewController &)> action;
        QList<QUrl> opened;
    } cases[] = {
        {addresses.productPageKey,
         {},
         [](SettingsViewController &s) { s.seeMoreButton->click(); },
         {QUrl("https://lumquist.app")}},
        {addresses.productPageKey,
         "https://example.org/lumquist",
         [](SettingsViewController &s) { s.seeMoreTapped(); },
         {QUrl("https://example.org/lumquist")}},
        {addresses.productPageKey, "not a url", [](SettingsViewController &s) { s.seeMoreTapped(); }, {}},
        {addresses.productPageKey,
         "http://exa mple.org",
         [](SettingsViewController &s) { s.openProductPage(); },
         {}},
        {addresses.storePageKey,
         "",
         [this](SettingsViewController &s) {
             tap(&s, {1, 0});
         },
         {}},
        {addresses.makerSiteKey,
         "relative/path",
         [this](SettingsViewController &s) {
             mailHandler.clear();
             s.sendFeedback();
         },
         {}},
    };
    SettingsViewController *screen = open();
    ASSERT_TRUE(screen);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " = " + c.value.toStdString());
        if (c.value.isNull())
            addresses.userDefaults.removeObjectForKey(c.key);
        else
            addresses.userDefaults.setString(c.key, c.value);
        opened.clear();
        c.action(*screen);
        MainQueue::runUntilIdle();
        EXPECT_EQ(opened, c.opened);
        addresses.userDefaults.removeObjectForKey(c.key);
    }
}
