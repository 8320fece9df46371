/*
 * Tests the screen that lists downloaded translation models. It runs over a fake kit whose script
 * each test sets: the downloaded codes, a deletion error, or held deletions. Each test pushes the
 * screen through showScreen and reads its rows from the table's cells. Deletion is driven through
 * commitEditing or the Delete key. Deletion answers arrive later, so tests pump the main queue
 * until the rows change instead of checking straight after a press.
 */
#include "AppServices.h"
#include "Click.h"
#include "FakeTranslationKit.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "Services.h"
#include "ShowInNavigationStack.h"
#include "TranslateLanguageTableViewCell.h"
#include "TranslationModelsViewController.h"
#include "ui/Window.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using Appearance = ui::ViewController::Appearance;

// The screen pushed, as the settings screen pushes it, on a navigation stack in a window, over a
// fake kit whose models the test sets.
class TranslationModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Services are configured before any window or screen is made, so every screen built here
        // finds them set up.
        AppServices::configure();
        window.resize(390, 844);
        // The plain root controller stays at the bottom of the stack, so popping a tested screen
        // always leaves something to return to.
        stack = showInNavigationStack(window, std::make_unique<ui::ViewController>());
    }

    TranslationModelsViewController *showScreen() {
        // Only the translation kit is set in these services, and it is the fake's provider, so the
        // screen's models come from the test's script.
        Services services;
        services.translationKit = kit->provider();
        auto screen = std::make_unique<TranslationModelsViewController>(services);
        TranslationModelsViewController *shown = screen.get();
        // The stack owns the screen from here on; the returned raw pointer is valid only until the
        // screen is popped and destroyed.
        stack->pushViewController(std::move(screen), false);
        // Waiting for Appeared lets the screen's loading and appearance work finish before a test
        // reads its table.
        EXPECT_TRUE(MainQueue::runUntil([&] { return shown->appearance() == Appearance::Appeared; }));
        return shown;
    }

    static QStringList rows(TranslationModelsViewController *screen) {
        QStringList names;
        // Only section 0 is read, since the screen has a single section.
        for (int row = 0; row < screen->tableView->numberOfRows(0); ++row) {
            auto *cell =
                qobject_cast<TranslateLanguageTableViewCell *>(screen->tableView->cellForRow({0, row}));
            // A cell of any other class shows as "<plain>", so an unexpected cell type fails the
            // comparison instead of dereferencing null.
            names.append(cell ? cell->languageLabel->text() : QStringLiteral("<plain>"));
        }
        return names;
    }

    static bool showsEmptyState(TranslationModelsViewController *screen) {
        // The table and the empty state must never both show or both hide; a mismatch here is
        // reported before the answer is returned.
        EXPECT_NE(screen->emptystateView->isHidden(), screen->tableView->isHidden());
        return screen->tableView->isHidden();
    }

    static void pressDelete(TranslationModelsViewController *screen, int row) {
        // This calls the editing commit as a swipe-to-delete would, without driving the editing
        // interface.
        screen->commitEditing(*screen->tableView, ui::EditingStyle::Delete, {0, row});
    }

    // The kit is shared, so the test keeps changing its script after the screen holds the
    // provider, and the screen sees those changes.
    const std::shared_ptr<FakeTranslationKit> kit = std::make_shared<FakeTranslationKit>();
    ui::Window window;
    MainNavigationController *stack = nullptr;
};

} // namespace

TEST_F(TranslationModelsTest, ListsTheDownloadedLanguagesButEnglish) {
    const struct {
        QStringList codes;
        QStringList rows;
    } cases[] = {
        {{}, {}},
        {{"en"}, {}},
        {{"en", "fr"}, {"French"}},
        {{"xx"}, {"xx"}}, // a language the table lacks shows its code
    };
    // Each case pops its screen, so the next case pushes a fresh screen that reads the new codes.
    // For {"en", "fr"}, English is dropped and the only row is "French".
    for (const auto &c : cases) {
        kit->script.downloadedCodes = c.codes;
        TranslationModelsViewController *screen = showScreen();
        EXPECT_EQ(screen->title(), "Downloaded Translators");
        EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
        EXPECT_EQ(screen->tableView->rowHeight(), 44);
        EXPECT_EQ(screen->tableView->numberOfSections(), 1);
        // On failure, the message names the codes of the failing case.
        EXPECT_EQ(rows(screen), c.rows) << c.codes.join(u' ').toStdString();
        EXPECT_EQ(showsEmptyState(screen), c.rows.isEmpty());
        stack->popViewController(false);
    }
}

// The rows follow the set's order, which the test does not fix, so they are sorted before the
// comparison.
TEST_F(TranslationModelsTest, SeveralLanguagesInTheSetsOrder) {
    kit->script.downloadedCodes = {"fr", "es", "de", "it"};
    TranslationModelsViewController *screen = showScreen();
    QStringList sorted = rows(screen);
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({"French", "German", "Italian", "Spanish"}));
}

TEST_F(TranslationModelsTest, DeletingRemovesTheRowWhetherOrNotTheDeletionWorks) {
    kit->script.downloadedCodes = {"fr", "es"};
    // With an error scripted, every deletion fails until it is reset.
    kit->script.deletionError = QStringLiteral("read-only folder");
    TranslationModelsViewController *screen = showScreen();
    const QString first = rows(screen).first();
    // Stdout is captured before the press because the error is printed when the deletion answers,
    // which happens later on the main queue.
    testing::internal::CaptureStdout();
    pressDelete(screen, 0);
    ASSERT_TRUE(MainQueue::runUntil([&] { return rows(screen).size() == 1; }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: read-only folder\n");
    EXPECT_FALSE(rows(screen).contains(first));
    EXPECT_FALSE(showsEmptyState(screen));

    // Clearing the error lets the second deletion succeed, which empties the list.
    kit->script.deletionError.reset();
    pressDelete(screen, 0);
    ASSERT_TRUE(MainQueue::runUntil([&] { return rows(screen).isEmpty(); }));
    EXPECT_TRUE(showsEmptyState(screen));

    // The failed one is still on the device, and a new visit lists it again.
    stack->popViewController(false);
    // The kit's list keeps only the code whose deletion failed.
    EXPECT_EQ(kit->script.downloadedCodes.size(), 1);
    // A fresh screen reads the kit again, so the failed language comes back as a row.
    EXPECT_EQ(rows(showScreen()).size(), 1);
}

TEST_F(TranslationModelsTest, AClickedRowIsDeletedByTheDeleteKey) {
    kit->script.downloadedCodes = {"fr", "es"};
    TranslationModelsViewController *screen = showScreen();
    const QStringList before = rows(screen);
    ui::TableViewCell *second = screen->tableView->cellForRow({0, 1});
    // Clicking the second cell and then pressing Delete should remove that second row, leaving the
    // first row as the one that remains.
    clickCentre(second);
    MainQueue::runUntilIdle(); // the click's highlight fades
    // The row is no longer selected after the click, yet Delete still acts on the clicked row.
    EXPECT_EQ(screen->tableView->indexPathForSelectedRow(), std::nullopt);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(screen->tableView, &press);
    ASSERT_TRUE(MainQueue::runUntil([&] { return rows(screen).size() == 1; }));
    EXPECT_EQ(rows(screen), QStringList{before.at(0)});
}

TEST_F(TranslationModelsTest, LanguageNoLongerDownloadedKeepsItsRow) {
    kit->script.downloadedCodes = {"fr"};
    TranslationModelsViewController *screen = showScreen();
    // With no code left, the screen's deletion finds no model, so it neither asks the kit nor
    // removes the row.
    kit->script.downloadedCodes.clear(); // gone behind the screen's back: no model, no answer
    pressDelete(screen, 0);
    // A commit with style None must change nothing.
    screen->commitEditing(*screen->tableView, ui::EditingStyle::None, {0, 0});
    MainQueue::runUntilIdle();
    EXPECT_EQ(rows(screen), QStringList{"French"});
    EXPECT_TRUE(kit->deletedCodes().isEmpty());
}

TEST_F(TranslationModelsTest, TwoDeletionsUnderWayRemoveTheirOwnRows) {
    kit->script.downloadedCodes = {"fr", "es", "it"};
    // Held deletions wait until releaseDeletion answers them one at a time.
    kit->script.holdDeletion = true;
    TranslationModelsViewController *screen = showScreen();
    const QStringList before = rows(screen);
    pressDelete(screen, 0);
    // Rows 0 and 2 are pressed while the first deletion is still held. If rows were tracked by
    // their index at press time, row 2 would shift once row 0 went; the expected survivor,
    // before.at(1), shows that each answer removes its own row.
    pressDelete(screen, 2);
    // A true result means a held deletion was waiting to be answered.
    ASSERT_TRUE(kit->releaseDeletion());
    ASSERT_TRUE(MainQueue::runUntil([&] { return rows(screen).size() == 2; }));
    ASSERT_TRUE(kit->releaseDeletion());
    ASSERT_TRUE(MainQueue::runUntil([&] { return rows(screen).size() == 1; }));
    EXPECT_EQ(rows(screen), QStringList{before.at(1)});
}

TEST_F(TranslationModelsTest, ComingBackDoesNotReload) {
    kit->script.downloadedCodes = {"fr"};
    TranslationModelsViewController *screen = showScreen();
    // The kit now lists two codes, but the screen must keep its first load.
    kit->script.downloadedCodes = {"fr", "es"};
    // Pushing and popping a plain controller makes the screen disappear and appear again without
    // being rebuilt.
    stack->pushViewController(std::make_unique<ui::ViewController>(), false);
    stack->popViewController(false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return screen->appearance() == Appearance::Appeared; }));
    EXPECT_EQ(rows(screen), QStringList{"French"});
}

TEST_F(TranslationModelsTest, ScreenClosedBeforeTheDeletionAnswers) {
    kit->script.downloadedCodes = {"fr"};
    kit->script.holdDeletion = true;
    // The QPointer becomes null once the popped screen is destroyed, so the test can wait for
    // that.
    QPointer<TranslationModelsViewController> screen = showScreen();
    pressDelete(screen, 0);
    stack->popViewController(false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return screen.isNull(); }));
    // The held answer is released only after the screen is gone, so it must reach nothing that was
    // freed.
    ASSERT_TRUE(kit->releaseDeletion());
    MainQueue::runUntilIdle();
    // The deletion still completes on the kit even though no screen is left to show the result.
    EXPECT_EQ(kit->deletedCodes(), QStringList{"fr"});
}
