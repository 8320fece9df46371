/*
 * Drives the settings screen through a real window and navigation stack, with the desktop faked
 * through Services. Every URL the screen asks to open is recorded in opened, and two flags say
 * whether a mail program and a web browser exist. The fixture pushes a plain root controller, so
 * the settings screen sits second in the stack and anything it pushes sits third. Tests cover the
 * usage-data switch against the stored choice, what each table row does, how feedback falls back
 * from mail to the maker's site, which mail outcomes raise an alert, which stored addresses may
 * open, and the alerts shown when no program can take a link. Waiting goes through MainQueue,
 * since presenting, dismissing and the faked mail look-up finish later on the main queue.
 */
#include "AppServices.h"
#include "Click.h"
#include "DispatchQueue.h"
#include "EventLog.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "MakerAddresses.h"
#include "SettingsViewController.h"
#include "ShowInNavigationStack.h"
#include "StoryboardInstantiable.h"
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
// asked to open is recorded, and the desktop has a mail program and a web browser unless a test
// says otherwise.
class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppServices::configure();
        // Records each request in order, then answers as the desktop would: a mailto link succeeds
        // only if there is a mail program, anything else only if there is a web browser. done may
        // be empty, so it is checked before the call.
        services.openURL = [this](const QUrl &url, const std::function<void(bool)> &done) {
            opened.append(url);
            if (done)
                done(url.scheme() == "mailto" ? mailProgram : webBrowser);
        };
        services.canSendMail = [this](std::function<void(bool)> answer) {
            // The answer is posted to the main queue, never given inside the call, and carries the
            // flag as it was when asked: a test that clears mailProgram right after asking still
            // gets yes, which the mail-fails case relies on.
            DispatchQueue::main().async([answer, has = mailProgram] { answer(has); });
        };
        // UserSettings and MakerAddresses are shared across tests, so their keys are cleared here
        // to start every test from the defaults.
        const UserSettings &settings = UserSettings::shared();
        settings.userDefaults.removeObjectForKey(settings.sendUsageDataKey); // as after a new installation
        MakerAddresses &addresses = MakerAddresses::shared();
        // With all four addresses removed, the built-in defaults apply unless a test stores its
        // own.
        for (const QString &key : {addresses.supportMailboxKey, addresses.makerSiteKey,
                                   addresses.storePageKey, addresses.productPageKey})
            addresses.userDefaults.removeObjectForKey(key);
        window.resize(800, 700);
        // The plain root makes the settings screen the second entry and anything it pushes the
        // third, which the models check counts on.
        stack = showInNavigationStack(window, std::make_unique<ui::ViewController>());
        MainQueue::runUntilIdle();
    }

    void TearDown() override {
        const UserSettings &settings = UserSettings::shared();
        // The usage choice lives in shared preferences, so it is cleared again to keep one test's
        // switch state from reaching the next.
        settings.userDefaults.removeObjectForKey(settings.sendUsageDataKey);
    }

    SettingsViewController *open() {
        // Built with the fixture's services, so the screen uses the fakes as they stand now; a
        // test that replaces one must do so before calling open.
        auto screen = instantiateFromStoryboard<SettingsViewController>(services);
        EXPECT_TRUE(screen) << "the storyboard holds the screen";
        if (!screen)
            return nullptr;
        SettingsViewController *shown = screen.get();
        // The stack takes ownership; the returned raw pointer is only a view of it. Even without
        // animation, appearance happens later, hence the wait.
        stack->pushViewController(std::move(screen), false);
        EXPECT_TRUE(MainQueue::runUntil([&] { return shown->appearance() == Appearance::Appeared; }));
        return shown;
    }

    void close() {
        // Pops whatever is on top, without animation, then drains the main queue so disappearance
        // and any dismissal have finished.
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }

    // The controller on top once it has appeared, if it is a T.
    // The composer once presented; it closes by itself as soon as it has handed the mail over.
    ui::MailComposeViewController *presentedComposer() {
        // Stays null if no composer became topmost before runUntil gave up.
        ui::MailComposeViewController *composer = nullptr;
        MainQueue::runUntil([&] {
            return (composer = qobject_cast<ui::MailComposeViewController *>(window.topViewController()));
        });
        return composer;
    }

    template <class T> T *shown() {
        T *top = nullptr;
        // Unlike presentedComposer, this also waits for the controller to have appeared, so an
        // alert is read only once fully shown.
        MainQueue::runUntil([&] {
            top = qobject_cast<T *>(window.topViewController());
            return top && top->appearance() == Appearance::Appeared;
        });
        return top;
    }

    void tap(SettingsViewController *screen, ui::IndexPath row) {
        ui::TableViewCell *cell = screen->tableView->cellForRow(row);
        // A fatal assertion here returns only from tap, so the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(cell) << row.section << "," << row.row;
        // Clicks the cell's centre as a user would, so the table's selection handling runs as well
        // as the row's action.
        clickCentre(cell);
    }

    Services services;
    ui::Window window;
    MainNavigationController *stack = nullptr;
    // Every URL the desktop was asked to open, in order; tests clear it before the action they
    // check.
    QList<QUrl> opened;
    // Read at each request, so a test may change them between actions.
    bool mailProgram = true;
    bool webBrowser = true;
};

} // namespace

TEST_F(SettingsScreenTest, TheSwitchShowsTheStoredChoiceAtEveryAppearanceAndOffStopsEvents) {
    SettingsViewController *screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Settings");
    EXPECT_FALSE(stack->isNavigationBarHidden());
    EXPECT_TRUE(screen->usageSwitch->isOn()) << "on after a new installation";

    // Clicking the switch stores the choice at once, before the screen goes away.
    screen->usageSwitch->click();
    const UserSettings &settings = UserSettings::shared();
    EXPECT_FALSE(settings.userDefaults.boolForKey(settings.sendUsageDataKey));
    close();
    // A freshly made screen reads the stored false.
    screen = open();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->usageSwitch->isOn());

    // Off: the maker's-apps row still opens the store page, without its event.
    const int before = EventLog::count("developer_tapped");
    // EventLog counts are global, so only the change since before is checked.
    tap(screen, {1, 0});
    EXPECT_EQ(EventLog::count("developer_tapped"), before);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://brindlework.com/apps")});

    // Changed elsewhere while covered: the switch follows when the screen shows again.
    stack->pushViewController(std::make_unique<ui::ViewController>(), false);
    MainQueue::runUntilIdle();
    // Stored while another controller covers the screen, so only the screen's next appearance can
    // bring the switch up to date.
    settings.userDefaults.setBool(settings.sendUsageDataKey, true);
    close();
    // The pop makes the screen top again; it must have appeared before the switch is read.
    ASSERT_EQ(screen->appearance(), Appearance::Appeared);
    EXPECT_TRUE(screen->usageSwitch->isOn());
}

TEST_F(SettingsScreenTest, EachRowDeselectsAndDoesWhatItsPlaceSays) {
    // Per row: the events it should add, the URLs it should open, whether a mail composer shows
    // first, and whether the models screen is pushed.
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
    // Each case gets a fresh screen and closes it at the end, so nothing one row leaves behind
    // affects the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row.section << "," << c.row.row);
        SettingsViewController *screen = open();
        ASSERT_TRUE(screen);
        opened.clear();
        // Tapping any row must leave the switch as it was.
        const bool usage = screen->usageSwitch->isOn();
        const int before = EventLog::count("developer_tapped");
        tap(screen, c.row);
        // Every row is deselected after the tap.
        EXPECT_FALSE(screen->tableView->indexPathForSelectedRow());
        if (c.composer) {
            // The feedback row presents the composer before the wait below can see the stack on
            // top again.
            ASSERT_TRUE(presentedComposer());
        }
        // Not asserted here: for rows that present nothing it already holds, and the next line
        // reports any failure.
        MainQueue::runUntil([&] { return window.topViewController() == stack; });
        EXPECT_EQ(window.topViewController(), stack) << "nothing stays over the screen";
        if (c.models) {
            // Root, settings screen, models screen: three entries.
            ASSERT_TRUE(MainQueue::runUntil([&] { return stack->viewControllers().size() == 3; }));
            EXPECT_TRUE(qobject_cast<TranslationModelsViewController *>(stack->topViewController()));
            // Popping the models screen returns to the settings screen, which the next check
            // expects on top.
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
    // With a mail program the look-up answers yes and the composer shows, addressed and titled
    // from the defaults restored in SetUp.
    screen->sendFeedback();
    auto *composer = presentedComposer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->subjectText(), "Lumquist Problem");
    EXPECT_EQ(composer->toRecipients(), QStringList{"support@lumquist.app"});
    // The screen is the composer's delegate, so it is the one told how the mail ended.
    EXPECT_EQ(composer->mailComposeDelegate, screen);
    // The desktop cannot say what became of the mail: it closes without a word.
    ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
    // The hand-over is a mailto link with the subject percent-encoded, the space as %20.
    EXPECT_EQ(opened, QList<QUrl>{QUrl("mailto:support@lumquist.app?subject=Lumquist%20Problem")});

    opened.clear();
    // With no mail program the look-up answers no, and the screen opens the maker's site instead;
    // there is no alert, since a browser exists.
    mailProgram = false;
    screen->sendFeedback();
    MainQueue::runUntilIdle();
    EXPECT_EQ(window.topViewController(), stack) << "no composer, no alert";
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://brindlework.com")});
}

TEST_F(SettingsScreenTest, OnlyASentOrFailedMailIsReported) {
    // Sent and Failed each raise a one-button alert; an empty title marks an outcome that must
    // show nothing.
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
        // Presented by the screen itself, without animation, as sendFeedback would.
        screen->present(std::move(made), false);
        ASSERT_EQ(shown<ui::MailComposeViewController>(), composer);
        // The third argument never reaches the alert: the expected messages are fixed texts.
        screen->mailComposeControllerDidFinish(*composer, c.result, QStringLiteral("ignored"));
        // The composer is dismissed first; only after that may an alert take the top.
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return !qobject_cast<ui::MailComposeViewController *>(window.topViewController()); }));
        if (c.title.isEmpty()) {
            // Draining the queue lets any late alert show before checking that none did.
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
        // Choosing OK closes the alert, returning the top to the stack before the next case
        // presents again.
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
    // Sent would normally raise an alert once the composer is gone.
    screen->mailComposeControllerDidFinish(*composer, Result::Sent, std::nullopt);
    close(); // the screen goes while the composer fades out
    MainQueue::runUntil([&] { return window.topViewController() == stack; });
    // Drains any work posted for that alert; the window must still show only the stack.
    MainQueue::runUntilIdle();
    EXPECT_EQ(window.topViewController(), stack);
}

TEST_F(SettingsScreenTest, OnlyWebAddressesOpen) {
    MakerAddresses &addresses = MakerAddresses::shared();
    // Each case stores an address, or removes it when the value is null, runs the action that
    // should open it, and lists what must be opened.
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
         "HTTP://example.org/a",
         [](SettingsViewController &s) { s.seeMoreTapped(); },
         {QUrl("http://example.org/a")}},
        {addresses.productPageKey,
         "file:///etc/passwd",
         [](SettingsViewController &s) { s.seeMoreTapped(); },
         {}},
        {addresses.productPageKey,
         "javascript:alert(1)",
         [](SettingsViewController &s) { s.seeMoreTapped(); },
         {}},
        {addresses.productPageKey,
         "https:///no-host",
         [](SettingsViewController &s) { s.seeMoreTapped(); },
         {}},
        {addresses.storePageKey,
         "ftp://example.org/apps",
         [this](SettingsViewController &s) {
             // ftp here, and mailto in the next case, are refused for the store page even though
             // the desktop would open a mailto link.
             tap(&s, {1, 0});
         },
         {}},
        {addresses.storePageKey,
         "mailto:someone@example.org",
         [this](SettingsViewController &s) {
             tap(&s, {1, 0});
         },
         {}},
        {addresses.makerSiteKey,
         "smb://server/share",
         [this](SettingsViewController &s) {
             // Without a mail program, feedback falls back to the maker's site, the address under
             // test.
             mailProgram = false;
             s.sendFeedback();
         },
         {}},
        {addresses.productPageKey,
         "http://exa mple.org",
         [](SettingsViewController &s) { s.openProductPage(); },
         {}},
        {addresses.storePageKey,
         "",
         [this](SettingsViewController &s) {
             // An empty stored address is not replaced by the default store page; it opens
             // nothing.
             tap(&s, {1, 0});
         },
         {}},
        {addresses.makerSiteKey,
         "relative/path",
         [this](SettingsViewController &s) {
             mailProgram = false;
             s.sendFeedback();
         },
         {}},
    };
    SettingsViewController *screen = open();
    ASSERT_TRUE(screen);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " = " + c.value.toStdString());
        // isNull tells a removed key ({}) from a stored empty string ("").
        if (c.value.isNull())
            addresses.userDefaults.removeObjectForKey(c.key);
        else
            addresses.userDefaults.setString(c.key, c.value);
        opened.clear();
        c.action(*screen);
        // Drains the queue so any open request has happened before the list is compared.
        MainQueue::runUntilIdle();
        EXPECT_EQ(opened, c.opened);
        // Removes the key so the next case starts from the default.
        addresses.userDefaults.removeObjectForKey(c.key);
    }
}

// With no program for a link, the user is told what is missing instead of nothing happening.
TEST_F(SettingsScreenTest, WithoutAProgramForALinkAnAlertSaysWhatIsMissing) {
    // Each case sets which programs exist, acts, and expects an alert that names the site's host
    // rather than the full address.
    const struct {
        const char *what;
        bool mailProgram;
        bool webBrowser;
        std::function<void(SettingsViewController &)> action;
        QString title;
        QString message;
    } cases[] = {
        {"see more", true, false, [](SettingsViewController &s) { s.seeMoreTapped(); }, "No Web Browser",
         "This computer has no web browser to open lumquist.app. Set one up to visit the page."},
        {"more apps", true, false,
         [this](SettingsViewController &s) {
             tap(&s, {1, 0});
         },
         "No Web Browser",
         "This computer has no web browser to open brindlework.com. Set one up to visit the page."},
        {"feedback, neither", false, false,
         [this](SettingsViewController &s) {
             // With neither program, feedback falls back to the maker's site, which then fails for
             // want of a browser, so the browser alert names that site.
             tap(&s, {2, 0});
         },
         "No Web Browser",
         "This computer has no web browser to open brindlework.com. Set one up to visit the page."},
        // The desktop named a mail program, but none took the message.
        {"feedback, mail fails", true, true,
         [this](SettingsViewController &s) {
             // The look-up captured mailProgram as true when asked; clearing it afterwards makes
             // the mailto open fail, giving the mail error alert instead.
             s.sendFeedback();
             mailProgram = false; // after the look-up answered yes
         },
         "Error", "Failed to send email"},
    };
    SettingsViewController *screen = open();
    ASSERT_TRUE(screen);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set per case before acting, since the fakes read them at each request.
        mailProgram = c.mailProgram;
        webBrowser = c.webBrowser;
        c.action(*screen);
        auto *alert = shown<ui::AlertController>();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        // Closing the alert lets the next case start with the stack on top.
        alert->chooseAction("OK");
        ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
    }
}

// The desktop may take seconds to say whether it has a mail program; the screen goes on meanwhile.
TEST_F(SettingsScreenTest, FeedbackDoesNotWaitForTheMailLookUp) {
    std::function<void(bool)> pending;
    // Keeps the answer instead of giving it, so the look-up stays pending until the test calls it;
    // set before open() so the screen is made with this version.
    services.canSendMail = [&pending](std::function<void(bool)> answer) { pending = std::move(answer); };
    SettingsViewController *screen = open();
    ASSERT_TRUE(screen);
    // sendFeedback must return with the question asked and nothing presented.
    screen->sendFeedback();
    ASSERT_TRUE(pending) << "asked";
    MainQueue::runUntilIdle();
    EXPECT_EQ(window.topViewController(), stack) << "nothing shown before the answer";
    // The stored callback is called from the test itself; a late yes must still present the
    // composer.
    pending(true);
    EXPECT_TRUE(presentedComposer());
    ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
}
