/*
 * Drives LanguageSelectViewController as a popup presented over an Opener root in a real window.
 * The picker comes from the storyboard, gets its current code, mode and delegate, then is
 * presented and waited on until it has appeared. Tests read the rows and checkmarks from the
 * table, tap rows, press the action button, click beside the popup or press Escape, and watch what
 * the Opener is told and what UserSettings holds. Speed tests also find the SpeechSynthesizer the
 * picker makes for its sample. SetUp clears the stored language and speed, so each test starts
 * from the defaults.
 */
#include "AppServices.h"
#include "Click.h"
#include "LanguageSelectViewController.h"
#include "LanguageTableViewCell.h"
#include "MainQueue.h"
#include "SpeechSynthesizer.h"
#include "StoryboardInstantiable.h"
#include "UserSettings.h"
#include "ui/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Appearance = ui::ViewController::Appearance;

// The 27 names in alphabetical order; rows show this order when no known current language is moved
// to the top.
const QStringList namesInOrder = {"Arabic",    "Chinese",    "Czech",    "Danish",   "Dutch",  "English",
                                  "Finnish",   "French",     "German",   "Greek",    "Hebrew", "Hindi",
                                  "Hungarian", "Indonesian", "Italian",  "Japanese", "Korean", "Norwegian",
                                  "Polish",    "Portuguese", "Romanian", "Russian",  "Slovak", "Spanish",
                                  "Swedish",   "Thai",       "Turkish"};

// The screen that opens the picker: records what the picker reports, and what was stored by then.
class Opener : public ui::ViewController, public LanguageSelectDelegate {
public:
    // A snapshot taken when the delegate is called: storedCode shows whether the picker wrote
    // settings before telling the delegate, and pickerStillShown whether it dismissed itself
    // before or after.
    struct Report {
        QString code;
        LanguageSelectMode mode;
        std::optional<QString> storedCode;
        bool pickerStillShown;
    };
    // Reads the stored code and the presentation at call time, so later changes cannot alter the
    // report.
    void languageSelected(const QString &languageCode, LanguageSelectMode mode) override {
        const UserSettings &settings = UserSettings::shared();
        reports.push_back({languageCode, mode,
                           settings.userDefaults.stringForKey(settings.lastLanguageCodeKey),
                           presentedViewController() != nullptr});
    }
    std::vector<Report> reports;
};

class LanguageSelectTest : public ::testing::Test {
protected:
    // Configures app services and clears the language and speed keys so stored values from other
    // tests cannot pick a row or a segment.
    void SetUp() override {
        AppServices::configure();
        settings().removeObjectForKey(UserSettings::shared().lastLanguageCodeKey);
        settings().removeObjectForKey(UserSettings::shared().speechSpeedKey);
        // A fixed window size, so click positions used by the tests land in the same place each
        // run.
        window.resize(390, 844);
        auto root = std::make_unique<Opener>();
        // The window owns the Opener; this raw pointer stays valid while the window keeps it as
        // root.
        opener = root.get();
        window.setRootViewController(std::move(root));
        window.makeKeyAndVisible();
    }

    static Preferences &settings() { return UserSettings::shared().userDefaults; }

    // Returns a non-owning pointer to the presented picker, or null when the storyboard cannot
    // make one. The code, mode and delegate are set before presenting, so they are in place when
    // the view loads and builds its rows.
    LanguageSelectViewController *open(std::optional<QString> code, LanguageSelectMode mode,
                                       bool withDelegate = true) {
        auto picker = instantiateFromStoryboard<LanguageSelectViewController>(Services());
        EXPECT_TRUE(picker) << "the storyboard holds the picker";
        if (!picker)
            return nullptr;
        picker->currentLanguageCode = std::move(code);
        picker->selectMode = mode;
        picker->delegate = withDelegate ? opener : nullptr;
        LanguageSelectViewController *shown = picker.get();
        opener->present(std::move(picker), false);
        // Presentation is not animated but appearance still completes through the main queue, so
        // the queue runs until the picker reports Appeared.
        EXPECT_TRUE(MainQueue::runUntil([&] { return shown->appearance() == Appearance::Appeared; }));
        return shown;
    }

    // Runs the main queue until the Opener has nothing presented; false if that never happens
    // within runUntil's limit.
    bool dismissed() {
        return MainQueue::runUntil([&] { return opener->presentedViewController() == nullptr; });
    }

    // Reads each row's language label in section 0; a cell of another class adds an empty string,
    // so the list length still equals the row count.
    static QStringList rowNames(LanguageSelectViewController *picker) {
        QStringList names;
        for (int row = 0; row < picker->tableView->numberOfRows(0); ++row) {
            auto *cell = qobject_cast<LanguageTableViewCell *>(picker->tableView->cellForRow({0, row}));
            names.append(cell ? cell->languageLabel->text() : QString());
        }
        return names;
    }

    // Collects the rows whose cell shows a checkmark; an empty list means no row is checked.
    static QList<int> checkedRows(LanguageSelectViewController *picker) {
        QList<int> rows;
        for (int row = 0; row < picker->tableView->numberOfRows(0); ++row) {
            if (picker->tableView->cellForRow({0, row})->accessoryType() ==
                ui::TableViewCell::AccessoryType::Checkmark)
                rows.append(row);
        }
        return rows;
    }

    ui::Window window;
    Opener *opener = nullptr;
};

} // namespace

// A known code moves its language to row 0 and checks it; unknown, differently cased or absent
// codes leave plain name order and no checkmark.
TEST_F(LanguageSelectTest, TheCurrentLanguageComesFirstWithTheCheckmarkAndTheRestByName) {
    const struct {
        std::optional<QString> code;
        QString first;
        QList<int> checked;
    } cases[] = {
        {"fr", "French", {0}},        {"en", "English", {0}},
        {"la", "Arabic", {}}, // not in the table: the list stays in name order
        {"FR", "Arabic", {}}, // codes compare exactly
        {std::nullopt, "Arabic", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.value_or("none").toStdString());
        LanguageSelectViewController *picker = open(c.code, LanguageSelectMode::translate);
        ASSERT_TRUE(picker);
        const QStringList names = rowNames(picker);
        ASSERT_EQ(names.size(), 27);
        EXPECT_EQ(names.front(), c.first);
        QStringList others = namesInOrder;
        others.removeOne(c.first);
        // For "fr", row 0 is French and rows 1 to 26 are namesInOrder without French; for an
        // Arabic-first case the list is namesInOrder itself, since Arabic already leads.
        EXPECT_EQ(names.mid(1), c.first == "Arabic" ? namesInOrder.mid(1) : others);
        EXPECT_EQ(checkedRows(picker), c.checked);
        // Closing the picker between cases means each case opens a fresh one.
        picker->bgTapped();
        ASSERT_TRUE(dismissed());
    }
}

TEST_F(LanguageSelectTest, TappingRowsMovesOnlyTheCheckmark) {
    LanguageSelectViewController *picker = open("fr", LanguageSelectMode::translate);
    ASSERT_TRUE(picker);
    for (const int row : {6, 12, 0}) {
        // Tapping calls the table delegate method directly; the checkmark moves but the row order
        // built at load does not.
        picker->didSelectRow(*picker->tableView, {0, row});
        EXPECT_EQ(checkedRows(picker), QList<int>{row});
        EXPECT_EQ(rowNames(picker).front(), "French") << "the order set at load stays";
    }
    // With French at row 0 and the rest by name, row 6 names the language the code check below
    // expects.
    picker->didSelectRow(*picker->tableView, {0, 6});
    EXPECT_EQ(picker->currentLanguageCode, "en"); // French, then Arabic to Dutch, then English
    // The action button reports the last tapped code, not the one the picker opened with.
    picker->actionButton->click();
    ASSERT_EQ(opener->reports.size(), 1u);
    EXPECT_EQ(opener->reports[0].code, "en");
}

// In translate mode confirming stores the code before the delegate is told; in speak mode nothing
// is stored.
TEST_F(LanguageSelectTest, ConfirmingStoresATranslationTargetBeforeTellingTheDelegateThenCloses) {
    const struct {
        LanguageSelectMode mode;
        QString code;
        std::optional<QString> stored;
    } cases[] = {
        {LanguageSelectMode::translate, "de", "de"},
        {LanguageSelectMode::translate, "la", "la"}, // reported and stored unchanged
        {LanguageSelectMode::speak, "de", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Cleared each case, because a translate case writes the key and would hide a missing
        // write in the next case.
        settings().removeObjectForKey(UserSettings::shared().lastLanguageCodeKey);
        opener->reports.clear();
        LanguageSelectViewController *picker = open(c.code, c.mode);
        ASSERT_TRUE(picker);
        picker->actionButton->click();
        ASSERT_EQ(opener->reports.size(), 1u);
        EXPECT_EQ(opener->reports[0].code, c.code);
        EXPECT_EQ(opener->reports[0].mode, c.mode);
        EXPECT_EQ(opener->reports[0].storedCode, c.stored) << "stored before the delegate is told";
        EXPECT_TRUE(opener->reports[0].pickerStillShown) << "dismissed after the delegate returned";
        EXPECT_TRUE(dismissed());
    }
}

// With no delegate the button still closes the picker, and nothing is stored.
TEST_F(LanguageSelectTest, WithoutADelegateConfirmingOnlyCloses) {
    LanguageSelectViewController *picker = open("de", LanguageSelectMode::translate, false);
    ASSERT_TRUE(picker);
    picker->actionButton->click();
    EXPECT_TRUE(dismissed());
    EXPECT_FALSE(settings().stringForKey(UserSettings::shared().lastLanguageCodeKey));
}

TEST_F(LanguageSelectTest, AClickBesideThePopupClosesItWithoutAChoiceButAChosenSpeedStays) {
    settings().setString(UserSettings::shared().lastLanguageCodeKey, "it");
    LanguageSelectViewController *picker = open("de", LanguageSelectMode::speak);
    ASSERT_TRUE(picker);
    // Setting the index alone is not relied on; calling the handler is what stores the speed, and
    // segment 2 stores 1.25.
    picker->speechSpeedSegmentedControl->setSelectedSegmentIndex(2);
    picker->speechSpeedSelected(2);
    // A point inside the popup view must not count as a click beside it.
    click(picker->popupView, QPoint(5, 5));
    EXPECT_EQ(opener->presentedViewController(), picker) << "a click on the popup is not beside it";
    // A point near the corner of the picker's whole view lies outside the popup, so it closes
    // without a choice.
    click(picker->view(), QPoint(3, 3));
    EXPECT_TRUE(dismissed());
    EXPECT_TRUE(opener->reports.empty());
    EXPECT_EQ(settings().stringForKey(UserSettings::shared().lastLanguageCodeKey), "it");
    // The speed chosen before closing stays stored though no language was confirmed.
    EXPECT_EQ(settings().floatForKey(UserSettings::shared().speechSpeedKey), 1.25f);
}

TEST_F(LanguageSelectTest, EscapeClosesThePopupAsAClickBesideItDoes) {
    settings().setString(UserSettings::shared().lastLanguageCodeKey, "it");
    // Key clicks reach the focus widget only in the active window, so activation is awaited first.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const LanguageSelectMode mode : {LanguageSelectMode::speak, LanguageSelectMode::translate}) {
        LanguageSelectViewController *picker = open("de", mode);
        ASSERT_TRUE(picker);
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && picker->view()->isAncestorOf(focus)) << "the popup has the keyboard";
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab); // wherever focus is in the popup
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(dismissed());
        EXPECT_TRUE(opener->reports.empty());
        // Escape, like a click beside the popup, leaves the stored language untouched.
        EXPECT_EQ(settings().stringForKey(UserSettings::shared().lastLanguageCodeKey), "it");
    }
}

TEST_F(LanguageSelectTest, TheStoredSpeedSelectsASegment) {
    const struct {
        std::optional<float> stored;
        int segment;
    } cases[] = {{0.75f, 0}, {1.25f, 2}, {1.0f, 1}, {0.8f, 1}, {std::nullopt, 1}};
    for (const auto &c : cases) {
        // -1 labels the case with no stored speed.
        SCOPED_TRACE(c.stored.value_or(-1));
        if (c.stored)
            settings().setFloat(UserSettings::shared().speechSpeedKey, *c.stored);
        else
            settings().removeObjectForKey(UserSettings::shared().speechSpeedKey);
        LanguageSelectViewController *picker = open("en", LanguageSelectMode::speak);
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->speechSpeedSegmentedControl->selectedSegmentIndex(), c.segment);
        EXPECT_EQ(settings().floatForKey(UserSettings::shared().speechSpeedKey), c.stored.value_or(1.0f))
            << "only a chosen segment changes it";
        picker->bgTapped();
        ASSERT_TRUE(dismissed());
    }
}

TEST_F(LanguageSelectTest, ChoosingASpeedStoresItAndSpeaksASampleInAmericanEnglish) {
    LanguageSelectViewController *picker = open("fr", LanguageSelectMode::speak);
    ASSERT_TRUE(picker);
    const struct {
        int segment;
        float speed;
        QString sample;
    } cases[] = {{0, 0.75f, "Slow speed"}, {2, 1.25f, "Fast speed"}, {1, 1.0f, "Normal speed"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.segment);
        // Direct children of the application that are synthesizers before the choice, so the one
        // made for the sample is the child not in this list.
        const auto before = qApp->findChildren<SpeechSynthesizer *>(Qt::FindDirectChildrenOnly);
        picker->speechSpeedSegmentedControl->setSelectedSegmentIndex(c.segment);
        picker->speechSpeedSelected(c.segment);
        EXPECT_EQ(settings().floatForKey(UserSettings::shared().speechSpeedKey), c.speed);
        SpeechSynthesizer *sample = nullptr;
        // The last synthesizer not seen before is taken as the sample's.
        for (SpeechSynthesizer *synthesizer :
             qApp->findChildren<SpeechSynthesizer *>(Qt::FindDirectChildrenOnly))
            if (!before.contains(synthesizer))
                sample = synthesizer;
        ASSERT_TRUE(sample) << "a synthesizer of its own speaks the sample";
        ASSERT_TRUE(sample->currentUtterance());
        EXPECT_EQ(sample->currentUtterance()->speechString, c.sample);
        ASSERT_TRUE(sample->currentUtterance()->voice);
        EXPECT_EQ(sample->currentUtterance()->voice->language, "en-us") << "whatever language is checked";
        // The rate is the chosen speed times the default rate, e.g. segment 0 gives 0.75 times the
        // default.
        EXPECT_FLOAT_EQ(sample->currentUtterance()->rate, c.speed * SpeechUtterance::defaultSpeechRate);
        // QPointer turns null when the synthesizer is deleted, which shows it removes itself after
        // speaking.
        QPointer<SpeechSynthesizer> guard(sample);
        EXPECT_TRUE(MainQueue::runUntil([&] { return guard.isNull(); }))
            << "it goes once the sample is spoken";
    }
}

// Title, button text and whether the speed control shows depend only on the mode.
TEST_F(LanguageSelectTest, TextsAndTheSpeedControlFollowTheMode) {
    const struct {
        LanguageSelectMode mode;
        QString title, action;
        bool speedShown;
    } cases[] = {{LanguageSelectMode::speak, "Read text in", "Read", true},
                 {LanguageSelectMode::translate, "Translate to", "Translate", false}};
    for (const auto &c : cases) {
        LanguageSelectViewController *picker = open("en", c.mode);
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->titleLabel->text(), c.title);
        EXPECT_EQ(picker->actionButton->text(), c.action);
        EXPECT_EQ(picker->speechSpeedOptionsView->isVisible(), c.speedShown);
        // Both modes ask for a light status bar.
        EXPECT_EQ(picker->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
        picker->bgTapped();
        ASSERT_TRUE(dismissed());
    }
}

// The popup's stylesheet carries a light translucent border only while the interface is dark, and
// it follows palette changes while the popup is open.
TEST_F(LanguageSelectTest, ThePopupHasABorderOnlyInADarkInterface) {
    const QPalette original = QApplication::palette();
    LanguageSelectViewController *picker = open("en", LanguageSelectMode::speak);
    ASSERT_TRUE(picker);
    const bool darkAtStart = LanguageSelectViewController::isDarkInterface();
    // The start state is whatever the running palette gives, so the check compares against
    // isDarkInterface rather than a fixed answer.
    EXPECT_EQ(picker->popupView->styleSheet().contains("rgba(255, 255, 255, 0.3)"), darkAtStart);

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // Without a colour scheme, the window colour tells; switching it while the popup is open.
    QPalette dark = original;
    // A dark Window colour makes the interface count as dark; the light palette below does the
    // opposite.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QApplication::setPalette(dark);
    // Lets the palette change reach the popup so it rebuilds its stylesheet before the check.
    MainQueue::runUntilIdle();
    EXPECT_TRUE(picker->popupView->styleSheet().contains("border: 1px solid rgba(255, 255, 255, 0.3)"));
    QApplication::setPalette(light);
    MainQueue::runUntilIdle();
    EXPECT_TRUE(picker->popupView->styleSheet().contains("border: 0px"));
    // The application palette is global, so it is put back for later tests.
    QApplication::setPalette(original);
#endif
}
