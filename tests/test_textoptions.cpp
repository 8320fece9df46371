/*
 * Drives the text-options screen through its real widgets. Each test pushes the screen onto a
 * navigation stack in a window, taps its buttons, answers the alerts and pickers it puts on top,
 * and then checks the widgets, the stored scans, the preferences and the event log. The fixture
 * fills the services with the device idiom, silent speech output and a fake translation kit before
 * any screen is built. It also clears the action count and the stored scans, so each test starts
 * as after installation. Asynchronous steps are awaited with MainQueue::runUntil, whose result is
 * asserted wherever the test cannot go on without it.
 */
#include "Analytics.h"
#include "AppServices.h"
#include "DispatchQueue.h"
#include "EventLog.h"
#include "FakeTranslationKit.h"
#include "LanguageSelectViewController.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "Persistence.h"
#include "ScanStore.h"
#include "ShowInNavigationStack.h"
#include "StoreWriteLock.h"
#include "StoryboardInstantiable.h"
#include "TestEnvironment.h"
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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Appearance = ui::ViewController::Appearance;

// Sends one key press per character, with the character as the event text and no key code,
// straight to the widget. No release events follow, so the widget sees presses only.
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
        // The screens see the idiom below, a run of their own and the fake translation kit.
        services.idiom = [this] { return idiom; };
        // Each test gets a run of its own, so a count taken once per run in one test does not stop
        // the next test from counting.
        services.relevantActionRun = std::make_shared<RelevantActionRun>();
        services.translationKit = kit->provider();
        // As on a machine without sound, wherever the tests run: speech keeps its pace, unheard.
        services.speechOutput = SpeechSynthesizer::Output::NoDevice;
        // As after a new installation: a count left by another test would bring the rating prompt up.
        Preferences::standard().removeObjectForKey(relevantActionCountKey);
        // With no stored scans, every save and every expected ordering starts from an empty list
        // unless a test stores its own.
        Persistence().setScans({});
        // Phone-sized by default; the layout test resizes the window to larger sizes.
        window.resize(390, 844);
        // A plain controller at the bottom of the stack, so popping the screen leaves the stack
        // itself as the window's top controller, which several tests check.
        stack = showInNavigationStack(window, std::make_unique<ui::ViewController>());
        stack->setNavigationBarHidden(true, false); // as the capture screen leaves it
    }

    // Builds the screen from the storyboard with the fixture's services and sets its text and
    // optional scan before the view exists. It then pushes the screen without animation and waits
    // until it has appeared. Returns a raw pointer to the screen, which the stack owns, or null
    // when the storyboard lacks the screen.
    TextOptionsViewController *open(const QString &text, std::optional<PersistedScan> scan = std::nullopt) {
        auto screen = instantiateFromStoryboard<TextOptionsViewController>(services);
        EXPECT_TRUE(screen) << "the storyboard holds the screen";
        if (!screen)
            return nullptr;
        screen->text = text;
        screen->persistedScan = std::move(scan);
        // The pointer is taken before the unique_ptr is moved into the stack, which from then on
        // owns and deletes the screen.
        TextOptionsViewController *shown = screen.get();
        stack->pushViewController(std::move(screen), false);
        EXPECT_TRUE(MainQueue::runUntil([&] { return shown->appearance() == Appearance::Appeared; }));
        return shown;
    }

    // Opens `text`, as open does, and types `typed` at its end with Edit on, as the user amends it.
    TextOptionsViewController *openAndType(const QString &text, const QString &typed,
                                           std::optional<PersistedScan> scan = std::nullopt) {
        TextOptionsViewController *screen = open(text, std::move(scan));
        if (!screen)
            return nullptr;
        screen->editButton->click();
        // Typed keys go in at the cursor, so it is moved past the shown text first.
        screen->contentTextView->moveCursor(QTextCursor::End);
        type(screen->contentTextView, typed);
        return screen;
    }

    // The alert on top, once it has appeared.
    ui::AlertController *shownAlert() {
        ui::AlertController *alert = nullptr;
        // The wait's result is not checked here. On a timeout, the last controller seen is
        // returned, which may be null or an alert not yet appeared, and each caller checks the
        // pointer.
        MainQueue::runUntil([&] {
            alert = qobject_cast<ui::AlertController *>(window.topViewController());
            return alert && alert->appearance() == Appearance::Appeared;
        });
        return alert;
    }

    // Chooses an action on the alert on top and waits until no alert is on top, so the next step
    // sees what the alert left behind. An ASSERT here only returns from the helper; callers that
    // must stop wrap it in ASSERT_NO_FATAL_FAILURE.
    void closeAlert(const QString &action) {
        ui::AlertController *alert = shownAlert();
        ASSERT_TRUE(alert);
        alert->chooseAction(action);
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return !qobject_cast<ui::AlertController *>(window.topViewController()); }));
    }

    // The screen's Save item shows as the right button of the stack's navigation bar, so tapping
    // that button is tapping Save.
    void save() { stack->navigationBar()->rightButton()->click(); }

    // Taps Save on a screen with no scan yet and gives `title` in the alert that asks for one.
    void saveTitled(const QString &title) {
        save();
        ui::AlertController *alert = shownAlert();
        ASSERT_TRUE(alert);
        // Exactly one field, the title; front() below relies on it.
        ASSERT_EQ(alert->textFields().size(), 1);
        alert->textFields().front()->setText(title);
        // Returns without waiting for the answer, because the callers differ in which alert they
        // expect next.
        alert->chooseAction("Save");
    }

    // Taps Save again after a save of a new scan has failed: the alert that asks for the title offers
    // the one typed before, which is kept. Answers the alert that follows, once it has appeared.
    ui::AlertController *saveAgainUnderTheTitleOffered(const QString &title) {
        save();
        ui::AlertController *titleAlert = shownAlert();
        if (!titleAlert || titleAlert->textFields().size() != 1) {
            ADD_FAILURE() << "no alert asks for the title";
            return nullptr;
        }
        EXPECT_EQ(titleAlert->textFields().front()->text(), title);
        titleAlert->chooseAction("Save");
        ui::AlertController *answer = nullptr;
        // Skips the title alert while it is still on top. The answer is the first alert on top
        // whose title is not Save, that is the success or the failure. It is null if none came
        // before the wait ended.
        MainQueue::runUntil([&] { return (answer = shownAlert()) && answer->alertTitle() != "Save"; });
        return answer;
    }

    // Saves a screen with no scan yet under `title`, and closes the success alert.
    void saveNew(const QString &title) {
        // Stops here if saveTitled hit a fatal failure, which would otherwise only have left
        // saveTitled.
        ASSERT_NO_FATAL_FAILURE(saveTitled(title));
        ui::AlertController *success = nullptr;
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return (success = shownAlert()) && success->alertTitle() == "Success"; }));
        closeAlert("OK");
    }

    // Opens the picker with the screen's button, checks what it preselects, and confirms `code`.
    void pick(TextOptionsViewController *screen, QPushButton *button, LanguageSelectMode mode,
              const QString &preselected, const QString &code) {
        button->click();
        LanguageSelectViewController *picker = nullptr;
        ASSERT_TRUE(MainQueue::runUntil([&] {
            picker = qobject_cast<LanguageSelectViewController *>(window.topViewController());
            return picker && picker->appearance() == Appearance::Appeared;
        }));
        // Besides what it preselects, the picker must carry the mode, report back to this screen
        // as its delegate, and be presented over the current context with a cross-dissolve.
        EXPECT_EQ(picker->currentLanguageCode, preselected);
        EXPECT_EQ(picker->selectMode, mode);
        EXPECT_EQ(picker->delegate, screen);
        EXPECT_EQ(picker->modalPresentationStyle, ui::ModalPresentationStyle::OverCurrentContext);
        EXPECT_EQ(picker->modalTransitionStyle, ui::ModalTransitionStyle::CrossDissolve);
        picker->currentLanguageCode = code;
        // The QPointer nulls itself when the picker is deleted, which is how the wait below learns
        // that the picker has closed after the action.
        QPointer<LanguageSelectViewController> gone(picker);
        picker->actionButton->click();
        ASSERT_TRUE(MainQueue::runUntil([&] { return gone.isNull(); }));
    }

    void read(TextOptionsViewController *screen, const QString &preselected, const QString &code) {
        pick(screen, screen->readButton, LanguageSelectMode::speak, preselected, code);
    }
    void translate(TextOptionsViewController *screen, const QString &preselected, const QString &code) {
        pick(screen, screen->translateButton, LanguageSelectMode::translate, preselected, code);
    }

    // The preferences of the shared user settings, where the tests set the speech speed and the
    // last translation target.
    static Preferences &settings() { return UserSettings::shared().userDefaults; }

    // Walks the whole event log and keeps the parameters of the last line with that event name, or
    // nothing when no line has it.
    static std::optional<QJsonObject> lastParameters(const QString &event) {
        std::optional<QJsonObject> found;
        for (const QJsonObject &line : EventLog::lines())
            if (line["event"].toString() == event)
                found = line["parameters"].toObject();
        return found;
    }

    // The services get the kit only through provider(), so a test can script the kit and read back
    // what it was asked to identify or translate.
    const std::shared_ptr<FakeTranslationKit> kit = std::make_shared<FakeTranslationKit>();
    ui::Window window;
    MainNavigationController *stack = nullptr;
    // Read by the idiom lambda on every call, so changing it between cases changes what each newly
    // opened screen sees.
    ui::Device::Idiom idiom = ui::Device::Idiom::Phone;
    Services services;
};

// Sentences long enough for the detected language to be the expected one: the French text gives fr
// and the English text gives en.
const QString french =
    QStringLiteral("Bonjour à tous, nous sommes heureux de vous accueillir dans notre magasin.\n");
const QString english = QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank.\n");

// A stored scan that every save must leave unchanged, after the saved one.
const PersistedScan older{"Older", "kept as it is\n", Date(800000000.0)};

} // namespace

// The screen shows the text less its last user-perceived character, whatever that is: a line
// break, CR LF taken as one, a plain letter, or an e with its combining accent. originalText keeps
// the whole text. For example, "Total 12\nDue\n" shows as "Total 12\nDue", with the inner line
// break kept.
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
        EXPECT_TRUE(screen->view()->findChild<QWidget *>("readButton")->isVisible());
        EXPECT_TRUE(screen->view()->findChild<QWidget *>("translateButton")->isVisible());
        EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);

        // The text is read only when the screen loads, so setting it after the screen has appeared
        // leaves the shown text as it was.
        screen->text = "set too late";
        EXPECT_EQ(screen->contentTextView->text(), c.shown);
        // Each case pops its screen and lets the queue settle, so the next open pushes onto the
        // same plain controller.
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

// Loads the view without showing it. Only the bottom inset may differ from a plain text view's,
// and it must equal the text view's y less the button stack's y as laid out at load.
TEST_F(TextOptionsTest, BottomInsetIsTheOffsetFromTheButtonsToTheTextAsLoaded) {
    const QMargins before = ui::TextView().textContainerInset();
    auto screen = instantiateFromStoryboard<TextOptionsViewController>(services);
    ASSERT_TRUE(screen);
    screen->view();
    const QMargins inset = screen->contentTextView->textContainerInset();
    EXPECT_EQ(inset.top(), before.top());
    EXPECT_EQ(inset.left(), before.left());
    EXPECT_EQ(inset.right(), before.right());
    // A zero y would mean layout had not run, and the formula below would compare frames that were
    // never placed.
    EXPECT_NE(screen->stackView->geometry().y(), 0) << "frames were laid out when the view loaded";
    EXPECT_EQ(inset.bottom(), screen->contentTextView->geometry().y() - screen->stackView->geometry().y());

    TextOptionsViewController *shown = screen.get();
    stack->pushViewController(std::move(screen), false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return shown->appearance() == Appearance::Appeared; }));
    // Showing the screen lays it out again at the window's size, but the inset must keep the value
    // taken at load.
    EXPECT_EQ(shown->contentTextView->textContainerInset(), inset) << "kept when the window lays it out anew";
}

// The stack's view takes the screen's window colour, and that colour differs from a plain
// controller's default, so the first check cannot pass just by both keeping the default.
TEST_F(TextOptionsTest, TheNavigationStackTakesTheScreensBackground) {
    TextOptionsViewController *screen = open("abc\n");
    ASSERT_TRUE(screen);
    EXPECT_EQ(stack->view()->palette().color(QPalette::Window),
              screen->view()->palette().color(QPalette::Window));
    EXPECT_NE(screen->view()->palette().color(QPalette::Window),
              ui::ViewController().view()->palette().color(QPalette::Window));
}

// The count lives in the standard preferences under this key and rises once per run of the app,
// not once per screen. The fixture's removed key and fresh run make the first open count 1, and a
// second open in the same run leaves it at 1.
TEST_F(TextOptionsTest, EveryAppearanceCountsTheRunOnce) {
    const QString key = "RELEVANT_ACTION_COUNT_VAR3";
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
    // Before Edit, typed keys leave the shown text unchanged.
    type(screen->contentTextView, "x");
    EXPECT_EQ(screen->contentTextView->text(), "abc") << "not editable before Edit";
    const int edits = EventLog::count("edited_text");

    screen->editButton->click();
    EXPECT_TRUE(screen->contentTextView->isEditable());
    EXPECT_TRUE(screen->contentTextView->isSelectable());
    // Each Edit tap logs one edited_text event.
    EXPECT_EQ(EventLog::count("edited_text"), edits + 1);
    screen->contentTextView->moveCursor(QTextCursor::End);
    type(screen->contentTextView, "de");
    EXPECT_EQ(screen->contentTextView->text(), "abcde");
    // Until a translation, every edit is copied into originalText, which later translations start
    // from.
    EXPECT_EQ(screen->originalText, "abcde");

    // Set directly, as a finished translation sets it. From then on, edits change only the shown
    // text.
    screen->didTranslate = true;
    type(screen->contentTextView, "f");
    EXPECT_EQ(screen->contentTextView->text(), "abcdef");
    EXPECT_EQ(screen->originalText, "abcde") << "a translation's source stays as it was";
}

TEST_F(TextOptionsTest, CopyPutsTheShownTextOnThePasteboardAndSaysSo) {
    // A text with a closing line break and an empty text. The pasteboard is filled with other text
    // first, so a copy that left it alone would fail the check.
    for (const QString &text : {QString("Total 12\nDue\n"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        ui::Pasteboard::general().setString("something else");
        TextOptionsViewController *screen = open(text);
        ASSERT_TRUE(screen);
        const int copies = EventLog::count("copied_text");
        screen->copyButton->click();
        // Compared with the shown text, which lacks the closing line break, and which is empty for
        // the empty text.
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
    // Runs on a phone and on a tablet. On both, the sheet's popover source is the screen's view.
    // Only on the tablet is there a source rect, of zero size at the view's centre; a view 390
    // wide and 800 high would give QRect(195, 400, 0, 0).
    for (const auto idiom : {ui::Device::Idiom::Phone, ui::Device::Idiom::Pad}) {
        this->idiom = idiom;
        TextOptionsViewController *screen = open("Hello\nworld\n");
        ASSERT_TRUE(screen);
        const int shares = EventLog::count("shared_text");
        screen->shareButton->click();
        auto *sheet = qobject_cast<ui::ShareSheet *>(window.topViewController());
        ASSERT_TRUE(sheet);
        // The event is logged at the tap, before the sheet has appeared.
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
        ASSERT_TRUE(
            MainQueue::runUntil([&] { return !qobject_cast<ui::ShareSheet *>(window.topViewController()); }));
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(TextOptionsTest, SendingByMailWithoutAMailProgramSaysSo) {
    QList<QUrl> opened;
    // Replaced by a stub that records each URL and answers false later on the main queue, as when
    // no program takes the mail link.
    services.openURL = [&opened](const QUrl &url, std::function<void(bool)> done) {
        opened.append(url);
        // As the desktop answers: later, on the main queue.
        DispatchQueue::main().async([done] { done(false); });
    };
    TextOptionsViewController *screen = open("Hello\n");
    ASSERT_TRUE(screen);
    screen->shareButton->click();
    auto *sheet = qobject_cast<ui::ShareSheet *>(window.topViewController());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(MainQueue::runUntil([&] { return sheet->appearance() == Appearance::Appeared; }));
    sheet->sendByEmail();
    ui::AlertController *alert = nullptr;
    ASSERT_TRUE(MainQueue::runUntil([&] {
        alert = qobject_cast<ui::AlertController *>(window.topViewController());
        return alert && alert->appearance() == Appearance::Appeared;
    }));
    // Exactly one URL was opened, the mail URL built from the shown text without its closing line
    // break.
    EXPECT_EQ(opened, QList<QUrl>{ui::ShareSheet::mailURL("Hello")});
    EXPECT_EQ(alert->alertTitle(), "No Mail Program");
    EXPECT_EQ(alert->message(), "This computer has no program for e-mail. Set one up to send mail.");
    alert->chooseAction("OK");
    // After OK, nothing is left over the stack.
    EXPECT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
}

// The first save asks for a title and then confirms. The new scan goes first, older stays second,
// the screen remembers the stored scan, and the widget's copy holds the same list.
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
    // Sent as key presses, as in type(), so the field's capitalisation of words applies to what
    // the user would type.
    for (const QChar c : QString("my receipt")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(titleAlert->textFields().front(), &press);
    }
    EXPECT_EQ(titleAlert->textFields().front()->text(), "My Receipt");
    titleAlert->chooseAction("Save");
    ui::AlertController *success = nullptr;
    ASSERT_TRUE(
        MainQueue::runUntil([&] { return (success = shownAlert()) && success->alertTitle() == "Success"; }));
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

    // Two more saves of the same screen ask for no title and replace the one scan rather than add
    // one, giving it a later date each time.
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
        EXPECT_GT(stored[0].date.timeIntervalSinceReferenceDate,
                  previous.date.timeIntervalSinceReferenceDate);
        EXPECT_EQ(stored[1], older);
        EXPECT_EQ(screen->persistedScan, stored[0]);
        EXPECT_EQ(WidgetPersistence::shared().loadScans(), stored);
    }
    // One saved_persisted_scan event for each of the three saves.
    EXPECT_EQ(EventLog::count("saved_persisted_scan"), saves + 3);
}

TEST_F(TextOptionsTest, TitlesAreStoredAsTyped) {
    // An empty title and one with surrounding spaces are both stored exactly as typed, with no
    // trimming and no default.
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

// Cancel on the title alert stores nothing and leaves no success alert, yet the tap on Save is
// still logged as saved_persisted_scan.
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
    // The guard confirms that the screen has been deleted before Save is chosen on its alert.
    QPointer<TextOptionsViewController> guard(screen);
    save();
    ui::AlertController *alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->textFields().front()->setText("Too late");
    stack->popViewController(false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return guard.isNull(); }));
    // The alert outlived the screen that opened it; choosing Save now must store nothing.
    alert->chooseAction("Save");
    ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
    MainQueue::runUntilIdle();
    EXPECT_TRUE(Persistence().scans().isEmpty());
}

TEST_F(TextOptionsTest, SaveEndsEditingFirst) {
    TextOptionsViewController *screen = open("abc\n");
    ASSERT_TRUE(screen);
    screen->editButton->click();
    // Edit gives the text view focus, possibly a queue turn later, hence the wait.
    ASSERT_TRUE(MainQueue::runUntil([&] { return screen->contentTextView->hasFocus(); }));
    save();
    // Save takes the focus away, which ends the edit, but the view stays editable for further
    // changes.
    EXPECT_FALSE(screen->contentTextView->hasFocus());
    EXPECT_TRUE(screen->contentTextView->isEditable()) << "editing stays on";
    closeAlert("Cancel");
}

TEST_F(TextOptionsTest, SavingAnOpenedScanReplacesEveryVersionWithItsDateAndPutsItFirst) {
    const PersistedScan opened{"Receipt", "Total 12\nDue\n", Date(810000000.0)};
    const PersistedScan twin{"Twin", "same date\n", opened.date};
    const PersistedScan newer{"Newer", "newer\n", Date(820000000.0)};
    // In all three cases the opened scan is saved back. In the first it sits among others. In the
    // second, another scan shares its date and is replaced too, because every scan with the opened
    // scan's date goes. In the third, the store no longer holds it.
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
        // The re-dated scan comes first, followed by the remaining scans in their earlier order.
        ASSERT_EQ(stored.size(), c.othersAfter.size() + 1);
        EXPECT_EQ(stored[0].title, opened.title);
        // What is stored is the whole text the screen was opened with, not the shown text that
        // lacks the closing line break.
        EXPECT_EQ(stored[0].contents, opened.contents) << "unchanged, closing line break included";
        EXPECT_GT(stored[0].date.timeIntervalSinceReferenceDate, opened.date.timeIntervalSinceReferenceDate);
        EXPECT_EQ(stored.mid(1), c.othersAfter);
        EXPECT_EQ(screen->persistedScan, stored[0]);
        EXPECT_EQ(WidgetPersistence::shared().loadScans(), stored);
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(TextOptionsTest, ASaveThatAnotherProgramHoldsUpSaysSoAndKeepsTheTextAndTitle) {
    Persistence().setScans({older});
    TextOptionsViewController *screen = openAndType("Total 12\n", " Due");
    ASSERT_TRUE(screen);
    QPushButton *saveButton = stack->navigationBar()->rightButton();
    // The alert on top unless it is the title alert, else null.
    const auto resultShown = [&] {
        auto *alert = qobject_cast<ui::AlertController *>(window.topViewController());
        return alert && alert->alertTitle() != "Save" ? alert : nullptr;
    };
    {
        // The lock holds the standard preferences file until the end of this block, so the save
        // cannot write while the block runs.
        StoreWriteLock lock(Preferences::standard().path());
        ASSERT_NO_FATAL_FAILURE(saveTitled("My Receipt"));
        // Save waits for the store's answer, and the window goes on meanwhile.
        ASSERT_TRUE(MainQueue::runUntil([&] { return !saveButton->isEnabled(); }));
        // A block queued on the main queue still runs, showing the window is not blocked by the
        // waiting save.
        bool ran = false;
        DispatchQueue::main().async([&] { ran = true; });
        ASSERT_TRUE(MainQueue::runUntil([&] { return ran; }));
        EXPECT_FALSE(resultShown()) << "the save answered before the store let it write";
        EXPECT_FALSE(saveButton->isEnabled());

        // An alert the user opened meanwhile is not pushed aside: the answer waits for it.
        screen->copyButton->click();
        ui::AlertController *copied = shownAlert();
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied->alertTitle(), "Text copied");
        // The long wait lets the save give up on the held store. Save becoming enabled again marks
        // its answer.
        ASSERT_TRUE(MainQueue::runUntil([&] { return saveButton->isEnabled(); }, std::chrono::seconds(30)));
        // The copy alert stays on top; the answer waits behind it until the user closes it.
        EXPECT_EQ(window.topViewController(), copied);
        copied->chooseAction("OK");
        ui::AlertController *failure = nullptr;
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return (failure = resultShown()) && failure->alertTitle() != "Text copied"; }));
        EXPECT_EQ(failure->alertTitle(), "Scan Not Saved");
        EXPECT_EQ(
            failure->message(),
            "Another program kept the saved scans busy. Your text is still here. Try again in a moment.");
        ASSERT_EQ(failure->actions().size(), 1u);
        EXPECT_EQ(failure->actions().front().title, "OK");
        closeAlert("OK");
    }
    // After the failure, the typed text is still shown, the screen has no scan, and both the store
    // and the widget's copy hold only older.
    EXPECT_EQ(screen->contentTextView->text(), "Total 12 Due");
    EXPECT_EQ(screen->persistedScan, std::nullopt);
    EXPECT_EQ(Persistence().scans(), QList<PersistedScan>{older});
    EXPECT_EQ(WidgetPersistence::shared().loadScans(), QList<PersistedScan>{older});
    EXPECT_TRUE(saveButton->isEnabled());

    // Once the store is free, Save offers the title typed before and stores the text.
    ui::AlertController *success = saveAgainUnderTheTitleOffered("My Receipt");
    ASSERT_TRUE(success);
    EXPECT_EQ(success->alertTitle(), "Success");
    EXPECT_EQ(success->message(), "Scan saved successfuly");
    closeAlert("OK");
    const QList<PersistedScan> stored = Persistence().scans();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].title, "My Receipt");
    EXPECT_EQ(stored[0].contents, "Total 12 Due\n");
    EXPECT_EQ(screen->persistedScan, stored[0]);
}

// The user leaves the screen before the store has answered: the failure is said over whatever the
// window shows by then, naming the scan, and the text the screen held can still be copied.
TEST_F(TextOptionsTest, ASaveThatFailsAfterItsScreenIsClosedIsSaidOverWhatTheWindowShows) {
    Persistence().setScans({older});
    TextOptionsViewController *screen = openAndType("Total 12\n", " Due");
    ASSERT_TRUE(screen);
    // Becomes null once the screen has been deleted.
    QPointer<TextOptionsViewController> closed(screen);
    ui::AlertController *failure = nullptr;
    {
        StoreWriteLock lock(Preferences::standard().path());
        ASSERT_NO_FATAL_FAILURE(saveTitled("My Receipt"));
        // Save disabled means the write is pending behind the lock.
        ASSERT_TRUE(MainQueue::runUntil([&] { return !stack->navigationBar()->rightButton()->isEnabled(); }));
        // The screen is popped while its save still waits.
        stack->popViewController(false);
        ASSERT_TRUE(MainQueue::runUntil([&] { return closed.isNull(); }));
        // The failure alert comes over the stack once the held save gives up, hence the long wait.
        ASSERT_TRUE(MainQueue::runUntil(
            [&] {
                failure = qobject_cast<ui::AlertController *>(window.topViewController());
                return failure && failure->appearance() == Appearance::Appeared;
            },
            std::chrono::seconds(30)));
    }
    // With the screen gone, the stack itself presents the failure.
    EXPECT_EQ(failure->presentingViewController(), stack);
    EXPECT_EQ(failure->alertTitle(), "Scan Not Saved");
    EXPECT_EQ(failure->message(),
              QStringLiteral("Another program kept the saved scans busy. \u201CMy Receipt\u201D was "
                             "not saved, and its screen is closed. Copy its text to keep it."));
    // The text is copied from the keyboard: Tab to the button, Space.
    ui::Pasteboard::general().setString("something else");
    // Key clicks go to the active window, so the window is activated first.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QPushButton *copy = failure->buttonForAction("Copy Text");
    ASSERT_TRUE(copy);
    // Tabs at most five times until the Copy Text button has focus, then Space presses it: the
    // alert must work from the keyboard alone.
    for (int i = 0; i < 5 && QApplication::focusWidget() != copy; ++i)
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), copy);
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(MainQueue::runUntil(
        [&] { return !qobject_cast<ui::AlertController *>(window.topViewController()); }));
    // The pasteboard gets the text the closed screen showed, and the store still holds only older.
    EXPECT_EQ(ui::Pasteboard::general().string(), "Total 12 Due");
    EXPECT_EQ(Persistence().scans(), QList<PersistedScan>{older});
}

TEST_F(TextOptionsTest, ASaveIntoAStoreThatCanOnlyBeReadSaysSoAndKeepsTheOpenedVersion) {
    const PersistedScan opened{"Receipt", "Total 12\n", Date(810000000.0)};
    // A writable suite stores opened and older. The screen's store reads the same suite read-only,
    // so its save cannot write.
    const auto writer = Preferences::suite("scans-for-reading");
    ASSERT_TRUE(writer);
    ASSERT_TRUE(Persistence(*writer).setScans({opened, older}).written());
    const auto reader = Preferences::readOnlySuite("scans-for-reading");
    ASSERT_TRUE(reader);
    // Set before open, because screens take their services when they are built.
    services.scanStore = std::make_shared<ScanStore>(reader);
    TextOptionsViewController *screen = openAndType(opened.contents, " Due", opened);
    ASSERT_TRUE(screen);
    save();
    ui::AlertController *failure = nullptr;
    ASSERT_TRUE(MainQueue::runUntil(
        [&] { return (failure = shownAlert()) && failure->alertTitle() == "Scan Not Saved"; }));
    // The message names the read-only file by its path in native separators.
    EXPECT_EQ(failure->message(), "Lumquist may only read the file that keeps the saved scans (" +
                                      QDir::toNativeSeparators(reader->path()) +
                                      "). Your text is still here. Copy or share it to keep it.");
    closeAlert("OK");
    EXPECT_EQ(screen->contentTextView->text(), "Total 12 Due");
    // The screen keeps the scan as stored, and the writable suite still sees the list unchanged.
    EXPECT_EQ(screen->persistedScan, opened) << "still the version that is stored";
    EXPECT_EQ(Persistence(*writer).scans(), (QList<PersistedScan>{opened, older}));
    // Save is enabled again after the failure.
    EXPECT_TRUE(stack->navigationBar()->rightButton()->isEnabled());
}

// A real full disk: the app's data lie in a file system of their own with no room left. The test
// runs again in a process that alone sees that file system (through the helper), and passes when
// that run passes.
TEST_F(TextOptionsTest, ASaveOnAFullDiskSaysSoAndLandsOnceThereIsRoom) {
    // Without the variable this is the parent run. It starts the helper, which gives a child
    // process a file system of its own and reruns only this test there with the variable set. Exit
    // code 75 from that run means no such file system could be made, and the test is skipped.
    const QString folder = qEnvironmentVariable("LUMQUIST_SMALL_FILESYSTEM");
    if (folder.isEmpty()) {
        const QString small = TestEnvironment::root() + QStringLiteral("/small-disk");
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMQUIST_SMALL_FILESYSTEM"), small);
        environment.insert(QStringLiteral("LUMQUIST_DATA_DIR"), small);
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The helper gets a mode, the folder and the size for the file system, this test binary,
        // and a filter naming only this test.
        run.start(TestEnvironment::helperPath(),
                  {QStringLiteral("in-a-small-filesystem"), small, QStringLiteral("2097152"),
                   QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        // waitForFinished takes milliseconds, so the child run gets two minutes.
        ASSERT_TRUE(run.waitForFinished(120000));
        const QByteArray output = run.readAll();
        if (run.exitCode() == 75)
            GTEST_SKIP() << "this system gives a test no file system of its own: " << output.toStdString();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        // Exit code 0 alone would also pass if the filter matched nothing, so the output must
        // report one passed test.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    // In the child run, the preferences must lie in the small file system, or filling it would not
    // touch the store.
    ASSERT_EQ(QFileInfo(Preferences::standard().path()).absolutePath(), folder);
    Persistence().setScans({older});
    TextOptionsViewController *screen = openAndType("Total 12\n", " Due");
    ASSERT_TRUE(screen);

    // Every byte of the file system is taken.
    QFile filler(folder + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // Writes 4096-byte blocks until a write or a flush comes up short, which leaves the file
    // system with no free room.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    ASSERT_NO_FATAL_FAILURE(saveTitled("My Receipt"));
    ui::AlertController *failure = nullptr;
    ASSERT_TRUE(
        MainQueue::runUntil([&] { return (failure = shownAlert()) && failure->alertTitle() != "Save"; }));
    EXPECT_EQ(failure->alertTitle(), "Scan Not Saved");
    EXPECT_EQ(failure->message(),
              "The disk is full. Your text is still here. Make some room and save again.");
    closeAlert("OK");
    EXPECT_EQ(screen->contentTextView->text(), "Total 12 Due");
    EXPECT_EQ(Persistence().scans(), QList<PersistedScan>{older});

    // Removing the filler makes room again, and the retry under the kept title succeeds.
    ASSERT_TRUE(QFile::remove(filler.fileName()));
    ui::AlertController *success = saveAgainUnderTheTitleOffered("My Receipt");
    ASSERT_TRUE(success);
    EXPECT_EQ(success->alertTitle(), "Success");
    closeAlert("OK");
    EXPECT_EQ(Persistence().scans().value(0).contents, "Total 12 Due\n");
}

TEST_F(TextOptionsTest, AStoreThatKeepsNothingBeyondTheRunIsSaidOnceAtTheFirstSave) {
    // The store is an in-memory preferences object built with a reason text. The first save under
    // it says the scans last only until the app quits, and the message quotes that text.
    services.scanStore = std::make_shared<ScanStore>(
        Preferences::inMemory("/home/u/.local/share/lumquist/preferences.sqlite: file is not a database"));
    // Taps Save, gives the title in the title alert, and returns the first alert after it. Returns
    // null when no title alert came.
    const auto saveAs = [&](const QString &title) -> ui::AlertController * {
        save();
        ui::AlertController *alert = shownAlert();
        if (!alert || alert->alertTitle() != "Save")
            return nullptr;
        alert->textFields().front()->setText(title);
        alert->chooseAction("Save");
        ui::AlertController *answer = nullptr;
        MainQueue::runUntil([&] { return (answer = shownAlert()) && answer->alertTitle() != "Save"; });
        return answer;
    };
    TextOptionsViewController *screen = open("abc\n");
    ASSERT_TRUE(screen);
    ui::AlertController *notice = saveAs("First");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->alertTitle(), "Saved Until You Quit");
    EXPECT_EQ(notice->message(),
              "Lumquist cannot use the file that keeps the saved scans (/home/u/.local/share/lumquist/"
              "preferences.sqlite: file is not a database), so the scans saved now are kept only until "
              "Lumquist quits. Copy or share a text to keep it.");
    closeAlert("OK");
    // The notice does not stop the save: the scan is in the in-memory store and the screen holds
    // it.
    EXPECT_EQ(Persistence(services.scanStore->userDefaults()).scans().value(0).title, "First");
    ASSERT_TRUE(screen->persistedScan);

    // A second save of the same screen gets a plain Success.
    save();
    ui::AlertController *again = shownAlert();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->alertTitle(), "Success");
    closeAlert("OK");

    // Another screen of the same run is not told again.
    ASSERT_TRUE(open("def\n"));
    // A second screen in the same run gets a plain Success too, so the notice is given once per
    // run, and both scans sit in the in-memory store.
    ui::AlertController *second = saveAs("Second");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->alertTitle(), "Success");
    closeAlert("OK");
    EXPECT_EQ(Persistence(services.scanStore->userDefaults()).scans().size(), 2);
}

TEST_F(TextOptionsTest, ReadPreselectsTheDetectedLanguageOfTheShownTextOrEnglish) {
    settings().setString(UserSettings::shared().lastLanguageCodeKey, "de"); // never used by Read
    // Read preselects the language detected in the shown text, or en when the text has nothing to
    // detect, such as digits or nothing at all.
    const struct {
        QString text;
        QString preselected;
    } cases[] = {{french, "fr"}, {english, "en"}, {"12 34 56\n", "en"}, {"", "en"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TextOptionsViewController *screen = open(c.text);
        ASSERT_TRUE(screen);
        read(screen, c.preselected, c.preselected);
        // Stopped so the speech does not run into the next case.
        screen->synthesizer->stopSpeaking(SpeechBoundary::Immediate);
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(TextOptionsTest, ReadSpeaksTheShownTextWithTheChosenVoiceAtTheStoredSpeed) {
    const QString german =
        "Guten Tag, wir freuen uns sehr, Sie heute in unserem Geschäft begrüßen zu dürfen.";
    // de speaks with a voice whose language is de, and no speaks with one whose language is nb. xx
    // has no voice and falls back to the default voice. The rate is the stored speed times the
    // default rate; for example, 0.75 gives three quarters of it.
    const struct {
        QString code;
        float speed;
        std::optional<QString> voice;
    } cases[] = {{"de", 1.25f, "de"}, {"no", 0.75f, "nb"}, {"xx", 1.0f, std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        settings().setFloat(UserSettings::shared().speechSpeedKey, c.speed);
        TextOptionsViewController *screen = open(german + "\n");
        ASSERT_TRUE(screen);
        const int reads = EventLog::count("read_text");
        std::optional<SpeechUtterance> started;
        // The utterance is captured the moment speech starts.
        QObject::connect(screen->synthesizer.get(), &SpeechSynthesizer::didStart,
                         [&] { started = screen->synthesizer->currentUtterance(); });
        read(screen, "de", c.code);
        ASSERT_TRUE(MainQueue::runUntil([&] { return started.has_value(); }));
        const SpeechUtterance spoken = *started;
        // The spoken string is the shown text, without the closing line break.
        EXPECT_EQ(spoken.speechString, german);
        EXPECT_EQ(spoken.voice ? std::optional(spoken.voice->language) : std::nullopt, c.voice)
            << "a code without a voice speaks with the default voice";
        EXPECT_FLOAT_EQ(spoken.rate, c.speed * SpeechUtterance::defaultSpeechRate);
        EXPECT_EQ(EventLog::count("read_text"), reads + 1);
        // The event carries the chosen code and the spoken text's length in UTF-16 units, the unit
        // of QString::size.
        EXPECT_EQ(lastParameters("read_text"),
                  QJsonDocument::fromJson(
                      QString(R"({"language":"%1","length":%2})").arg(c.code).arg(german.size()).toUtf8())
                      .object());
        screen->synthesizer->stopSpeaking(SpeechBoundary::Immediate);
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(TextOptionsTest, SpeechStopsAtAWordWhenReadIsTappedAgainOrTheScreenIsCovered) {
    // A long text keeps the speech going long enough for each stop to be seen. didCancel counts
    // every stop.
    const QString longText =
        QString("This sentence keeps the speech engine busy for a while. ").repeated(100) + "\n";
    TextOptionsViewController *screen = open(longText);
    ASSERT_TRUE(screen);
    int cancelled = 0;
    QObject::connect(screen->synthesizer.get(), &SpeechSynthesizer::didCancel, [&] { ++cancelled; });

    read(screen, "en", "en");
    ASSERT_TRUE(screen->synthesizer->isSpeaking());
    // A second tap on Read cancels the speech and opens the picker again, which a background tap
    // then dismisses.
    screen->readButton->click();
    EXPECT_TRUE(MainQueue::runUntil([&] { return cancelled == 1; }));
    ASSERT_TRUE(MainQueue::runUntil(
        [&] { return qobject_cast<LanguageSelectViewController *>(window.topViewController()); }));
    qobject_cast<LanguageSelectViewController *>(window.topViewController())->bgTapped();
    ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));

    screen->translateButton->click(); // stops too, and the picker is then cancelled
    ASSERT_TRUE(MainQueue::runUntil(
        [&] { return qobject_cast<LanguageSelectViewController *>(window.topViewController()); }));
    qobject_cast<LanguageSelectViewController *>(window.topViewController())->bgTapped();
    ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));

    read(screen, "en", "en");
    ASSERT_TRUE(screen->synthesizer->isSpeaking());
    // Covering the screen with another controller cancels the speech too.
    stack->pushViewController(std::make_unique<ui::ViewController>(), false);
    EXPECT_TRUE(MainQueue::runUntil([&] { return cancelled == 2; })) << "leaving the screen stops the speech";
}

TEST_F(TextOptionsTest, ReadingWithoutAnAudioOutputSaysSoOnceOnTheScreen) {
    TextOptionsViewController *screen = open(english);
    ASSERT_TRUE(screen);
    // The fixture's NoDevice output is what makes reading show the silent-output line.
    ASSERT_TRUE(screen->silentOutputLabel);
    EXPECT_FALSE(screen->silentOutputLabel->isVisible()) << "nothing to say before the text is read";
    // Read twice: the line shows each time, on the screen itself, with no alert over it.
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(reading);
        read(screen, "en", "en");
        ASSERT_TRUE(MainQueue::runUntil([&] { return screen->silentOutputLabel->isVisible(); }));
        EXPECT_TRUE(screen->silentOutputLabel->text().contains("no audio output"));
        EXPECT_EQ(window.topViewController(), stack) << "a line on the screen, nothing over it";
        screen->synthesizer->stopSpeaking(SpeechBoundary::Immediate);
    }
}

TEST_F(TextOptionsTest, TheButtonsStayPutWhenTheSilentLineOrTheAttributionAppears) {
    // At two window sizes, the five buttons' places in the window are taken first. They must not
    // move when the no-audio line and then the translation attribution appear, and both must lie
    // wholly inside the screen's view.
    kit->script.identifiedCode = "en";
    for (const QSize size : {QSize(640, 520), QSize(960, 720)}) {
        SCOPED_TRACE(size.width());
        // With no stored target, Translate preselects the en that the kit identifies.
        settings().removeObjectForKey(UserSettings::shared().lastLanguageCodeKey);
        window.resize(size);
        TextOptionsViewController *screen = open("Hello world\n");
        ASSERT_TRUE(screen);
        MainQueue::runUntilIdle();
        const auto places = [&] {
            QList<QRect> rects;
            for (const QPushButton *button :
                 {screen->editButton.data(), screen->copyButton.data(), screen->shareButton.data(),
                  screen->readButton.data(), screen->translateButton.data()})
                rects.append(QRect(button->mapTo(&window, QPoint()), button->size()));
            return rects;
        };
        const QList<QRect> before = places();

        read(screen, "en", "en");
        ASSERT_TRUE(MainQueue::runUntil([&] { return screen->silentOutputLabel->isVisible(); }));
        MainQueue::runUntilIdle();
        EXPECT_EQ(places(), before) << "the no-audio line moved the buttons";
        screen->synthesizer->stopSpeaking(SpeechBoundary::Immediate);

        translate(screen, "en", "es");
        ASSERT_TRUE(MainQueue::runUntil([&] { return !screen->translateAttribution->isHidden(); }));
        MainQueue::runUntilIdle();
        EXPECT_EQ(places(), before) << "the attribution moved the buttons";
        EXPECT_TRUE(screen->silentOutputLabel->isVisible() && screen->translateAttribution->isVisible());
        for (const QWidget *shown : {static_cast<QWidget *>(screen->silentOutputLabel.data()),
                                     static_cast<QWidget *>(screen->translateAttribution.data())})
            EXPECT_TRUE(
                screen->view()->rect().contains(QRect(shown->mapTo(screen->view(), QPoint()), shown->size())))
                << "cut off: " << shown->objectName().toStdString();
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(TextOptionsTest, TranslatePreselectsTheLastTargetElseTheSourcesLanguageElseEnglish) {
    // Translate preselects the stored last target if there is one, else the language detected in
    // the text, else en for a text with no language.
    const struct {
        std::optional<QString> last;
        QString text;
        QString preselected;
    } cases[] = {{"es", french, "es"}, {std::nullopt, french, "fr"}, {std::nullopt, "1234\n", "en"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (c.last)
            settings().setString(UserSettings::shared().lastLanguageCodeKey, *c.last);
        else
            settings().removeObjectForKey(UserSettings::shared().lastLanguageCodeKey);
        TextOptionsViewController *screen = open(c.text);
        ASSERT_TRUE(screen);
        screen->translateButton->click();
        LanguageSelectViewController *picker = nullptr;
        ASSERT_TRUE(MainQueue::runUntil([&] {
            return (picker = qobject_cast<LanguageSelectViewController *>(window.topViewController()));
        }));
        EXPECT_EQ(picker->currentLanguageCode, c.preselected);
        EXPECT_EQ(picker->selectMode, LanguageSelectMode::translate);
        picker->bgTapped();
        ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(TextOptionsTest, TranslationsStartFromTheTextAsItStoodBeforeTheFirstOne) {
    settings().removeObjectForKey(UserSettings::shared().lastLanguageCodeKey);
    kit->script.identifiedCode = "en";
    TextOptionsViewController *screen = open("Hello world\n");
    ASSERT_TRUE(screen);
    // The fake kit returns the text prefixed with the target code in brackets.
    screen->editButton->click();
    screen->contentTextView->moveCursor(QTextCursor::End);
    type(screen->contentTextView, "!");
    const int successes = EventLog::count("offline_translation_success");

    // The first translation sends the edited text and freezes originalText at it.
    translate(screen, "en", "es");
    ASSERT_TRUE(MainQueue::runUntil([&] { return screen->didTranslate; }));
    EXPECT_EQ(screen->contentTextView->text(), "[es] Hello world!")
        << "edits before the first translation count";
    EXPECT_FALSE(screen->translateAttribution->isHidden());
    EXPECT_EQ(EventLog::count("offline_translation_success"), successes + 1);
    EXPECT_EQ(lastParameters("translate_text"), QJsonDocument::fromJson(R"({"language":"es"})").object());
    EXPECT_EQ(settings().stringForKey(UserSettings::shared().lastLanguageCodeKey), "es");

    // Typing after the translation, and the translation itself, both leave originalText as it was,
    // so the second request sends the same text as the first.
    type(screen->contentTextView, " typed after");
    translate(screen, "es", "de");
    ASSERT_TRUE(MainQueue::runUntil([&] { return screen->contentTextView->text().startsWith("[de]"); }));
    EXPECT_EQ(screen->contentTextView->text(), "[de] Hello world!")
        << "not the first translation, nor later edits";
    EXPECT_EQ(kit->translatedTexts(), QStringList({"Hello world!", "Hello world!"}));
    EXPECT_EQ(screen->originalText, "Hello world!");

    // Save stores the translated text.
    saveNew("Translated");
    // Save stores the shown translation with a closing line break added.
    EXPECT_EQ(Persistence().scans().value(0).contents, "[de] Hello world!\n");
}

TEST_F(TextOptionsTest, WithoutEditsTheSecondTranslationStartsFromTheOpenersWholeText) {
    TextOptionsViewController *screen = open("Hello world\n");
    ASSERT_TRUE(screen);
    // Without edits, the first translation sends the shown text without its last character. The
    // second sends originalText, which still holds the opener's whole text with its line break.
    translate(screen, settings().stringForKey(UserSettings::shared().lastLanguageCodeKey).value_or("en"),
              "es");
    ASSERT_TRUE(MainQueue::runUntil([&] { return screen->didTranslate; }));
    translate(screen, "es", "fr");
    ASSERT_TRUE(MainQueue::runUntil([&] { return kit->translatedTexts().size() == 2; }));
    EXPECT_EQ(kit->translatedTexts(), QStringList({"Hello world", "Hello world\n"}));
}

TEST_F(TextOptionsTest, ATranslationShowsProgressWhileItRuns) {
    // The kit reports download progress of 0.25 and then 0.5, and holds the translation until it
    // is released. The progress display shows the latest value and hides once the translation is
    // done.
    kit->script.downloadProgress = {0.25, 0.5};
    kit->script.holdTranslation = true;
    TextOptionsViewController *screen = open("Hello world\n");
    ASSERT_TRUE(screen);
    translate(screen, settings().stringForKey(UserSettings::shared().lastLanguageCodeKey).value_or("en"),
              "es");
    ASSERT_TRUE(screen->progressHUD);
    EXPECT_EQ(screen->progressHUD->title(), "Downloading Translator");
    EXPECT_EQ(screen->progressHUD->detail(), "Please keep the app open");
    EXPECT_TRUE(screen->progressHUD->isVisible());
    ASSERT_TRUE(MainQueue::runUntil([&] { return screen->progressHUD->progress() == 0.5f; }))
        << "the download's progress is shown";
    // releaseTranslation fails until the translation is waiting, so the wait keeps trying it.
    ASSERT_TRUE(MainQueue::runUntil([&] { return kit->releaseTranslation(); }));
    ASSERT_TRUE(MainQueue::runUntil([&] { return screen->didTranslate; }));
    EXPECT_TRUE(MainQueue::runUntil([&] { return !screen->progressHUD->isVisible(); }));
}

TEST_F(TextOptionsTest, AFailedTranslationSaysSoAndChangesNothing) {
    // A failed download shows an alert, logs one failure, hides the progress display and never
    // asks for a translation. Text, source and attribution stay as they were.
    kit->script.downloadError = "the repository does not answer";
    TextOptionsViewController *screen = open("Hello world\n");
    ASSERT_TRUE(screen);
    const int failures = EventLog::count("offline_translation_failure");
    translate(screen, settings().stringForKey(UserSettings::shared().lastLanguageCodeKey).value_or("en"),
              "es");
    ui::AlertController *alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Failed to translate");
    EXPECT_EQ(alert->message(), "It wasnt possible to translate the text. Try again later.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions().front().title, "OK");
    EXPECT_EQ(alert->actions().front().style, ui::AlertController::ActionStyle::Cancel);
    EXPECT_EQ(EventLog::count("offline_translation_failure"), failures + 1);
    EXPECT_TRUE(MainQueue::runUntil([&] { return !screen->progressHUD->isVisible(); }))
        << "the display is hidden";
    EXPECT_EQ(kit->translatedTexts(), QStringList()) << "no translation after a failed download";
    closeAlert("OK");
    EXPECT_EQ(screen->contentTextView->text(), "Hello world");
    EXPECT_EQ(screen->originalText, "Hello world\n");
    EXPECT_FALSE(screen->didTranslate);
    EXPECT_TRUE(screen->translateAttribution->isHidden());

    // After the failure, edits still reach originalText, because no translation froze it.
    screen->editButton->click();
    type(screen->contentTextView, "A");
    EXPECT_EQ(screen->originalText, screen->contentTextView->text()) << "edits still change the source";
}

TEST_F(TextOptionsTest, ACodeTheTranslatorDoesNotKnowIsStoredAndCountedOnly) {
    TextOptionsViewController *screen = open("Hello world\n");
    ASSERT_TRUE(screen);
    const int requests = EventLog::count("translate_text");
    // For a code the translator does not know, the code is still stored as the last target and the
    // request is logged. No identification, progress display or alert follows.
    translate(screen, settings().stringForKey(UserSettings::shared().lastLanguageCodeKey).value_or("en"),
              "la");
    MainQueue::runUntilIdle();
    EXPECT_EQ(settings().stringForKey(UserSettings::shared().lastLanguageCodeKey), "la");
    EXPECT_EQ(EventLog::count("translate_text"), requests + 1);
    EXPECT_FALSE(screen->progressHUD) << "no progress display";
    // Even the kit's language identification is skipped.
    EXPECT_EQ(kit->identifiedTexts(), QStringList());
    EXPECT_EQ(window.topViewController(), stack) << "no alert";
}

TEST_F(TextOptionsTest, ClosingTheScreenDuringATranslationDropsItsResult) {
    // The translation is held, so it is still running when the screen is popped.
    kit->script.holdTranslation = true;
    TextOptionsViewController *screen = open("Hello world\n");
    ASSERT_TRUE(screen);
    QPointer<TextOptionsViewController> guard(screen);
    translate(screen, settings().stringForKey(UserSettings::shared().lastLanguageCodeKey).value_or("en"),
              "es");
    const int successes = EventLog::count("offline_translation_success");
    const int failures = EventLog::count("offline_translation_failure");
    stack->popViewController(false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return guard.isNull(); }));
    // Releasing the translation after the screen is gone logs neither success nor failure and
    // shows no alert.
    ASSERT_TRUE(MainQueue::runUntil([&] { return kit->releaseTranslation(); }));
    MainQueue::runUntilIdle();
    EXPECT_EQ(EventLog::count("offline_translation_success"), successes);
    EXPECT_EQ(EventLog::count("offline_translation_failure"), failures);
    EXPECT_EQ(window.topViewController(), stack) << "no alert";
}

TEST_F(TextOptionsTest, APickerOutlivingItsScreenReportsToNobody) {
    TextOptionsViewController *screen = open("Hello world\n");
    ASSERT_TRUE(screen);
    QPointer<TextOptionsViewController> guard(screen);
    // The picker is opened but not confirmed, so it is still on top when its screen is popped.
    screen->readButton->click();
    LanguageSelectViewController *picker = nullptr;
    ASSERT_TRUE(MainQueue::runUntil(
        [&] { return (picker = qobject_cast<LanguageSelectViewController *>(window.topViewController())); }));
    stack->popViewController(false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return guard.isNull(); }));
    // The screen's deletion clears the picker's delegate.
    EXPECT_EQ(picker->delegate, nullptr);
    const int reads = EventLog::count("read_text");
    QPointer<LanguageSelectViewController> gone(picker);
    // Confirming then closes the picker, but no read is logged.
    picker->actionButton->click();
    EXPECT_TRUE(MainQueue::runUntil([&] { return gone.isNull(); }));
    EXPECT_EQ(EventLog::count("read_text"), reads);
}
