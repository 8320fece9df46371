#include "EventLog.h"
#include "AppServices.h"
#include "Analytics.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "Persistence.h"
#include "StoryboardInstantiable.h"
#include "StoryboardScenes.h"
#include "TextOptionsViewController.h"
#include "UserSettings.h"
#include "WidgetPersistence.h"
#include "ui/AlertController.h"
#include "ui/Device.h"
#include "ui/NavigationBar.h"
#include "ui/Pasteboard.h"
#include "ui/ShareSheet.h"
#include "ui/Window.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using Appearance = ui::ViewController::Appearance;


void type(QWidget *widget, const QString &text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// The text-options screen pushed, as its openers push it, on a navigation stack in a window.
class TextOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppServices::configure();
        // The screens see the idiom below, and a run of their own.
        Services services;
        services.idiom = [this] { return idiom; };
        services.relevantActionRun = std::make_shared<RelevantActionRun>();
        registerStoryboardScenes(services);
        Persistence().setScans({});
        window.resize(390, 844);
        auto navigation = std::make_unique<MainNavigationController>(std::make_unique<ui::ViewController>());
        stack = navigation.get();
        window.setRootViewController(std::move(navigation));
        window.makeKeyAndVisible();
        stack->setNavigationBarHidden(true, false); // as the capture screen leaves it
    }

    // The screens' services capture this fixture: later tests get the app's again.
    void TearDown() override { registerStoryboardScenes(); }

    TextOptionsViewController *open(const QString &text, std::optional<PersistedScan> scan = std::nullopt) {
        auto screen = instantiateFromStoryboard<TextOptionsViewController>();
        EXPECT_TRUE(screen) << "the storyboard holds the screen";
        if (!screen)
            return nullptr;
        screen->text = text;
        screen->persistedScan = std::move(scan);
        TextOptionsViewController *shown = screen.get();
        stack->pushViewController(std::move(screen), false);
        EXPECT_TRUE(MainQueue::runUntil([&] { return shown->appearance() == Appearance::Appeared; }));
        return shown;
    }

    // The alert on top, once it has appeared.
    ui::AlertController *shownAlert() {
        ui::AlertController *alert = nullptr;
        MainQueue::runUntil([&] {
            alert = qobject_cast<ui::AlertController *>(window.topViewController());
            return alert && alert->appearance() == Appearance::Appeared;
        });
        return alert;
    }

    void closeAlert(const QString &action) {
        ui::AlertController *alert = shownAlert();
        ASSERT_TRUE(alert);
        alert->chooseAction(action);
        ASSERT_TRUE(MainQueue::runUntil([&] { return !qobject_cast<ui::AlertController *>(window.topViewController()); }));
    }

    void save() { stack->navigationBar()->rightButton()->click(); }

    // Saves a screen with no scan yet under `title`, and closes the success alert.
    void saveNew(const QString &title) {
        save();
        ui::AlertController *alert = shownAlert();
        ASSERT_TRUE(alert);
        ASSERT_EQ(alert->textFields().size(), 1);
        alert->textFields().front()->setText(title);
        alert->chooseAction("Save");
        ui::AlertController *success = nullptr;
        ASSERT_TRUE(MainQueue::runUntil([&] { return (success = shownAlert()) && success->alertTitle() == "Success"; }));
        closeAlert("OK");
    }

    ui::Window window;
    MainNavigationController *stack = nullptr;
    ui::Device::Idiom idiom = ui::Device::Idiom::Phone;
};

const PersistedScan older{"Older", "kept as it is\n", Date(800000000.0)};

} // namespace

TEST_F(TextOptionsTest, ShowsTheTextWithoutItsLastCharacterAndKeepsTheWholeAsOriginal) {
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"abc\n", "abc"},
        {"abc", "ab"},
        {"", ""},
        {"abc\r\n", "abc"},
        {"caf" + QString("e\u0301"), "caf"}, // a letter and its combining accent are one character
        {"Total 12\nDue\n", "Total 12\nDue"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TextOptionsViewController *screen = open(c.text);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->contentTextView->text(), c.shown);
        EXPECT_EQ(screen->originalText, c.text);
        EXPECT_EQ(screen->title(), "Text Options");
        ASSERT_TRUE(screen->navigationItem().rightBarButtonItem);
        EXPECT_EQ(screen->navigationItem().rightBarButtonItem->title, "Save");
        EXPECT_FALSE(stack->isNavigationBarHidden());
        EXPECT_TRUE(screen->translateAttribution->isHidden());
        EXPECT_FALSE(screen->contentTextView->isEditable());
        EXPECT_FALSE(screen->view()->findChild<QWidget *>("readButton")->isVisible());
        EXPECT_FALSE(screen->view()->findChild<QWidget *>("translateButton")->isVisible());
        EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);

        screen->text = "set too late";
        EXPECT_EQ(screen->contentTextView->text(), c.shown);
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(TextOptionsTest, BottomInsetIsTheOffsetFromTheButtonsToTheTextAsLoaded) {
    const QMargins before = ui::TextView().textContainerInset();
    auto screen = instantiateFromStoryboard<TextOptionsViewController>();
    ASSERT_TRUE(screen);
    screen->view();
    const QMargins inset = screen->contentTextView->textContainerInset();
    EXPECT_EQ(inset.top(), before.top());
    EXPECT_EQ(inset.left(), before.left());
    EXPECT_EQ(inset.right(), before.right());
    EXPECT_NE(screen->stackView->geometry().y(), 0) << "frames were laid out when the view loaded";
    EXPECT_EQ(inset.bottom(), screen->contentTextView->geometry().y() - screen->stackView->geometry().y());

    TextOptionsViewController *shown = screen.get();
    stack->pushViewController(std::move(screen), false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return shown->appearance() == Appearance::Appeared; }));
    EXPECT_EQ(shown->contentTextView->textContainerInset(), inset) << "kept when the window lays it out anew";
}

TEST_F(TextOptionsTest, TheNavigationStackTakesTheScreensBackground) {
    TextOptionsViewController *screen = open("abc\n");
    ASSERT_TRUE(screen);
    EXPECT_EQ(stack->view()->palette().color(QPalette::Window), screen->view()->palette().color(QPalette::Window));
    EXPECT_NE(screen->view()->palette().color(QPalette::Window), ui::ViewController().view()->palette().color(QPalette::Window));
}

TEST_F(TextOptionsTest, EveryAppearanceCountsTheRunOnce) {
    const QString key = "RELEVANT_ACTION_COUNT_VAR3";
    Preferences::standard().removeObjectForKey(key);
    TextOptionsViewController *screen = open("abc\n");
    ASSERT_TRUE(screen);
    EXPECT_EQ(Preferences::standard().integerForKey(key), 1);
    stack->popViewController(false);
    MainQueue::runUntilIdle();
    ASSERT_TRUE(open("abc\n"));
    EXPECT_EQ(Preferences::standard().integerForKey(key), 1) << "one count per run of the app";
}

TEST_F(TextOptionsTest, EditMakesTheTextEditableAndKeepsTheOriginalInStepUntilATranslation) {
    TextOptionsViewController *screen = open("abc\n");
    ASSERT_TRUE(screen);
    type(screen->contentTextView, "x");
    EXPECT_EQ(screen->contentTextView->text(), "abc") << "not editable before Edit";
    const int edits = EventLog::count("edited_text");

    screen->editButton->click();
    EXPECT_TRUE(screen->contentTextView->isEditable());
    EXPECT_TRUE(screen->contentTextView->isSelectable());
    EXPECT_EQ(EventLog::count("edited_text"), edits + 1);
    screen->contentTextView->moveCursor(QTextCursor::End);
    type(screen->contentTextView, "de");
    EXPECT_EQ(screen->contentTextView->text(), "abcde");
    EXPECT_EQ(screen->originalText, "abcde");

    screen->didTranslate = true;
    type(screen->contentTextView, "f");
    EXPECT_EQ(screen->contentTextView->text(), "abcdef");
    EXPECT_EQ(screen->originalText, "abcde") << "a translation's source stays as it was";
}

TEST_F(TextOptionsTest, CopyPutsTheShownTextOnThePasteboardAndSaysSo) {
    for (const QString &text : {QString("Total 12\nDue\n"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        ui::Pasteboard::general().setString("something else");
        TextOptionsViewController *screen = open(text);
        ASSERT_TRUE(screen);
        const int copies = EventLog::count("copied_text");
        screen->copyButton->click();
        EXPECT_EQ(ui::Pasteboard::general().string(), screen->contentTextView->text());
        EXPECT_EQ(EventLog::count("copied_text"), copies + 1);
        ui::AlertController *alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Text copied");
        EXPECT_EQ(alert->message(), "Text copied to clipboard");
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions().front().title, "OK");
        EXPECT_EQ(alert->actions().front().style, ui::AlertController::ActionStyle::Default);
        closeAlert("OK");
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(TextOptionsTest, ShareOffersTheShownTextAndOnATabletPointsAtTheCentre) {
    for (const auto idiom : {ui::Device::Idiom::Phone, ui::Device::Idiom::Pad}) {
        this->idiom = idiom;
        TextOptionsViewController *screen = open("Hello\nworld\n");
        ASSERT_TRUE(screen);
        const int shares = EventLog::count("shared_text");
        screen->shareButton->click();
        auto *sheet = qobject_cast<ui::ShareSheet *>(window.topViewController());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(EventLog::count("shared_text"), shares + 1) << "sent when the sheet is shown";
        EXPECT_EQ(sheet->text(), "Hello\nworld");
        EXPECT_EQ(sheet->popoverPresentationController().sourceView, screen->view());
        const QRect bounds = screen->view()->rect();
        if (idiom == ui::Device::Idiom::Pad)
            EXPECT_EQ(sheet->popoverPresentationController().sourceRect,
                      QRect(bounds.width() / 2, bounds.height() / 2, 0, 0));
        else
            EXPECT_EQ(sheet->popoverPresentationController().sourceRect, std::nullopt);
        ASSERT_TRUE(MainQueue::runUntil([&] { return sheet->appearance() == Appearance::Appeared; }));
        sheet->cancel();
        ASSERT_TRUE(MainQueue::runUntil([&] { return !qobject_cast<ui::ShareSheet *>(window.topViewController()); }));
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(TextOptionsTest, SavingAFreshTextAsksATitleOnceAndKeepsOneScanForIt) {
    Persistence().setScans({older});
    TextOptionsViewController *screen = open("Total 12\nDue\n");
    ASSERT_TRUE(screen);
    const int saves = EventLog::count("saved_persisted_scan");

    save();
    ui::AlertController *titleAlert = shownAlert();
    ASSERT_TRUE(titleAlert);
    EXPECT_EQ(titleAlert->alertTitle(), "Save");
    EXPECT_EQ(titleAlert->message(), "Give a title to your scan");
    ASSERT_EQ(titleAlert->textFields().size(), 1);
    EXPECT_EQ(titleAlert->textFields().front()->placeholderText(), "Title");
    EXPECT_EQ(titleAlert->textFields().front()->text(), "");
    ASSERT_EQ(titleAlert->actions().size(), 2u);
    EXPECT_EQ(titleAlert->actions()[0].title, "Save");
    EXPECT_EQ(titleAlert->actions()[0].style, ui::AlertController::ActionStyle::Default);
    EXPECT_EQ(titleAlert->actions()[1].title, "Cancel");
    EXPECT_EQ(titleAlert->actions()[1].style, ui::AlertController::ActionStyle::Cancel);
    // Words are capitalised as they are typed.
    titleAlert->textFields().front()->setFocus();
    for (const QChar c : QString("my receipt")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(titleAlert->textFields().front(), &press);
    }
    EXPECT_EQ(titleAlert->textFields().front()->text(), "My Receipt");
    titleAlert->chooseAction("Save");
    ui::AlertController *success = nullptr;
    ASSERT_TRUE(MainQueue::runUntil([&] { return (success = shownAlert()) && success->alertTitle() == "Success"; }));
    EXPECT_EQ(success->message(), "Scan saved successfuly");
    ASSERT_EQ(success->actions().size(), 1u);
    EXPECT_EQ(success->actions().front().title, "OK");
    EXPECT_EQ(success->actions().front().style, ui::AlertController::ActionStyle::Default);
    closeAlert("OK");

    QList<PersistedScan> stored = Persistence().scans();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].title, "My Receipt");
    EXPECT_EQ(stored[0].contents, "Total 12\nDue\n");
    EXPECT_EQ(stored[1], older);
    EXPECT_EQ(screen->persistedScan, stored[0]);
    EXPECT_EQ(WidgetPersistence::shared().loadScans(), stored);

    for (int again = 0; again < 2; ++again) {
        const PersistedScan previous = stored[0];
        save();
        ui::AlertController *alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Success") << "no title is asked again";
        closeAlert("OK");
        stored = Persistence().scans();
        ASSERT_EQ(stored.size(), 2);
        EXPECT_EQ(stored[0].title, "My Receipt");
        EXPECT_EQ(stored[0].contents, "Total 12\nDue\n");
        EXPECT_GT(stored[0].date.timeIntervalSinceReferenceDate, previous.date.timeIntervalSinceReferenceDate);
        EXPECT_EQ(stored[1], older);
        EXPECT_EQ(screen->persistedScan, stored[0]);
        EXPECT_EQ(WidgetPersistence::shared().loadScans(), stored);
    }
    EXPECT_EQ(EventLog::count("saved_persisted_scan"), saves + 3);
}

TEST_F(TextOptionsTest, TitlesAreStoredAsTyped) {
    for (const QString &title : {QString(""), QString("  Padded title  ")}) {
        SCOPED_TRACE(title.toStdString());
        Persistence().setScans({});
        ASSERT_TRUE(open("abc\n"));
        saveNew(title);
        const QList<PersistedScan> stored = Persistence().scans();
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].title, title);
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(TextOptionsTest, CancelStoresNothingButCountsTheTap) {
    TextOptionsViewController *screen = open("abc\n");
    ASSERT_TRUE(screen);
    const int saves = EventLog::count("saved_persisted_scan");
    save();
    closeAlert("Cancel");
    MainQueue::runUntilIdle();
    EXPECT_TRUE(Persistence().scans().isEmpty());
    EXPECT_EQ(screen->persistedScan, std::nullopt);
    EXPECT_EQ(EventLog::count("saved_persisted_scan"), saves + 1);
    EXPECT_EQ(window.topViewController(), stack) << "no success alert";
}

TEST_F(TextOptionsTest, TheTitleAlertStoresNothingOnceTheScreenIsGone) {
    TextOptionsViewController *screen = open("abc\n");
    ASSERT_TRUE(screen);
    QPointer<TextOptionsViewController> guard(screen);
    save();
    ui::AlertController *alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->textFields().front()->setText("Too late");
    stack->popViewController(false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return guard.isNull(); }));
    alert->chooseAction("Save");
    ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
    MainQueue::runUntilIdle();
    EXPECT_TRUE(Persistence().scans().isEmpty());
}

TEST_F(TextOptionsTest, SaveEndsEditingFirst) {
    TextOptionsViewController *screen = open("abc\n");
    ASSERT_TRUE(screen);
    screen->editButton->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return screen->contentTextView->hasFocus(); }));
    save();
    EXPECT_FALSE(screen->contentTextView->hasFocus());
    EXPECT_TRUE(screen->contentTextView->isEditable()) << "editing stays on";
    closeAlert("Cancel");
}

TEST_F(TextOptionsTest, SavingAnOpenedScanReplacesEveryVersionWithItsDateAndPutsItFirst) {
    const PersistedScan opened{"Receipt", "Total 12\nDue\n", Date(810000000.0)};
    const PersistedScan twin{"Twin", "same date\n", opened.date};
    const PersistedScan newer{"Newer", "newer\n", Date(820000000.0)};
    const struct {
        const char *name;
        QList<PersistedScan> before;
        QList<PersistedScan> othersAfter;
    } cases[] = {
        {"in the middle", {newer, opened, older}, {newer, older}},
        {"two with its date", {twin, newer, opened, older}, {newer, older}},
        {"deleted meanwhile", {newer, older}, {newer, older}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Persistence().setScans(c.before);
        TextOptionsViewController *screen = open(opened.contents, opened);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->contentTextView->text(), "Total 12\nDue");
        save();
        ui::AlertController *alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Success");
        closeAlert("OK");
        const QList<PersistedScan> stored = Persistence().scans();
        ASSERT_EQ(stored.size(), c.othersAfter.size() + 1);
        EXPECT_EQ(stored[0].title, opened.title);
        EXPECT_EQ(stored[0].contents, opened.contents) << "unchanged, closing line break included";
        EXPECT_GT(stored[0].date.timeIntervalSinceReferenceDate, opened.date.timeIntervalSinceReferenceDate);
        EXPECT_EQ(stored.mid(1), c.othersAfter);
        EXPECT_EQ(screen->persistedScan, stored[0]);
        EXPECT_EQ(WidgetPersistence::shared().loadScans(), stored);
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}
