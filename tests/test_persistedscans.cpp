#include "Analytics.h"
#include "AppServices.h"
#include "Click.h"
#include "DispatchQueue.h"
#include "EventLog.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "PersistedScans.h"
#include "PersistedScansTableViewCell.h"
#include "PersistedScansViewController.h"
#include "Persistence.h"
#include "ScanStore.h"
#include "Services.h"
#include "ShowInNavigationStack.h"
#include "StoreWriteLock.h"
#include "TextOptionsViewController.h"
#include "UserSettings.h"
#include "WidgetPersistence.h"
#include "ui/AlertController.h"
#include "ui/NavigationBar.h"
#include "ui/Storyboard.h"
#include "ui/Window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace {

using Appearance = ui::ViewController::Appearance;

void key(QWidget *widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

PersistedScan scan(int n) {
    return {QStringLiteral("Scan %1").arg(n), QStringLiteral("text %1\n").arg(n),
            Date(800000000.0 - n * 1000.0)};
}

QList<PersistedScan> scans(std::initializer_list<int> numbers) {
    QList<PersistedScan> list;
    for (int n : numbers)
        list.append(scan(n));
    return list;
}

// The list pushed, as the capture screen pushes it, on a navigation stack in a window.
class PersistedScansTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppServices::configure();
        // The text-options screen a row opens counts a run of its own from a new installation's
        // count: what another test counted would bring the rating prompt up over it.
        services.relevantActionRun = std::make_shared<RelevantActionRun>();
        Preferences::standard().removeObjectForKey(relevantActionCountKey);
        window.resize(390, 844);
        stack = showInNavigationStack(window, std::make_unique<ui::ViewController>());
        stack->setNavigationBarHidden(true, false);
    }

    PersistedScansViewController *showList() {
        auto screen = std::make_unique<PersistedScansViewController>(services);
        PersistedScansViewController *shown = screen.get();
        stack->pushViewController(std::move(screen), false);
        EXPECT_TRUE(MainQueue::runUntil([&] { return shown->appearance() == Appearance::Appeared; }));
        return shown;
    }

    static QStringList shownTitles(PersistedScansViewController *list) {
        QStringList titles;
        const QAbstractItemModel *model = list->tableView->model();
        for (int row = 0; row < model->rowCount(); ++row)
            titles.append(model->index(row, 0).data().toString());
        return titles;
    }

    // Whether the app store and the widget mirror come to hold `expected` (a deletion lands off the
    // main thread). Read without Persistence, whose reads rewrite the mirror.
    static bool stored(const QList<PersistedScan> &expected) {
        return MainQueue::runUntil([&] {
            const auto data = Preferences::standard().dataForKey(QStringLiteral("PersistedScans"));
            const auto decoded = data ? PersistedScans::decode(*data) : std::nullopt;
            return decoded && decoded->scans == expected &&
                   WidgetPersistence::shared().loadScans() == expected;
        });
    }

    static int rows(PersistedScansViewController *list) { return list->tableView->model()->rowCount(); }

    // Where a row is drawn, in the list's viewport.
    static QRect rowRect(PersistedScansViewController *list, int row) {
        return list->tableView->visualRect(list->tableView->model()->index(row, 0));
    }

    // The capture screen's, which the list hands on to the text-options screen a row opens.
    Services services;
    ui::Window window;
    MainNavigationController *stack = nullptr;
};

} // namespace

TEST_F(PersistedScansTest, ShowsTheStoredScansNewestFirstInSeventyPointRows) {
    const PersistedScan untitled{"", "no title\n", Date(700000000.0)};
    QList<PersistedScan> stored = scans({1, 2, 3});
    stored.append(untitled);
    Persistence().setScans(stored);
    WidgetPersistence::shared().saveScans({}); // the mirror lags behind
    PersistedScansViewController *list = showList();
    EXPECT_EQ(list->title(), "Saved Scans");
    EXPECT_FALSE(stack->isNavigationBarHidden());
    EXPECT_EQ(list->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_EQ(list->scans, stored);
    EXPECT_EQ(shownTitles(list), QStringList({"Scan 1", "Scan 2", "Scan 3", ""}));
    EXPECT_EQ(rowRect(list, 0).height(), 70);
    EXPECT_EQ(rowRect(list, 3).top(), 3 * 70);
    EXPECT_EQ(WidgetPersistence::shared().loadScans(), stored) << "showing the list refreshes the mirror";
}

TEST_F(PersistedScansTest, NoScansNoRows) {
    Persistence().setScans({});
    PersistedScansViewController *list = showList();
    EXPECT_EQ(rows(list), 0);
    key(list->tableView, Qt::Key_Delete);
    key(list->tableView, Qt::Key_Return);
    EXPECT_TRUE(Persistence().scans().isEmpty());
    EXPECT_EQ(stack->topViewController(), list);
}

// Below the last scan, and in an empty list, the list draws empty rows of the same 70 px with
// their separators, so that an empty list reads as a list and not as a blank page.
TEST_F(PersistedScansTest, EmptyRowsWithSeparatorsFillTheListBelowTheLastScan) {
    for (const int stored : {0, 2}) {
        SCOPED_TRACE(stored);
        Persistence().setScans(stored == 0 ? QList<PersistedScan>{} : scans({1, 2}));
        PersistedScansViewController *list = showList();
        QWidget *viewport = list->tableView->viewport();
        ASSERT_GT(viewport->height(), 5 * 70);
        const QImage picture = viewport->grab().toImage();
        const QColor background = picture.pixelColor(viewport->width() / 2, 35 + stored * 70);
        // Down the middle of the list: a line at the foot of every row, and nothing between.
        for (int y = stored * 70; y < viewport->height(); ++y) {
            const bool separator = y % 70 == 69;
            const QColor seen = picture.pixelColor(viewport->width() / 2, y);
            if (separator)
                EXPECT_LT(seen.lightness(), background.lightness()) << "no separator at y " << y;
            else
                EXPECT_EQ(seen, background) << "something drawn at y " << y;
            if (::testing::Test::HasFailure())
                break;
        }
        // Indented as the scans' own separators are.
        const int foot = stored * 70 + 69;
        EXPECT_EQ(picture.pixelColor(8, foot), background);
        EXPECT_LT(picture.pixelColor(16, foot).lightness(), background.lightness());
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(PersistedScansTest, TheDateLineIsDayMonthYearOfTheLocalDay) {
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    PersistedScansTableViewCell cell;
    const auto utc = [](const char *text) {
        return QDateTime::fromString(text, Qt::ISODate).toSecsSinceEpoch();
    };
    const struct {
        double secondsSince1970;
        const char *line;
    } cases[] = {
        {double(utc("2027-01-02T23:30:00Z")), "Last modified on 03/01/2027"}, // already the 3rd in Berlin
        {double(utc("2026-12-14T12:00:00Z")), "Last modified on 14/12/2026"},
        {double(utc("2027-01-03T23:00:00Z")) - 0.0004,
         "Last modified on 03/01/2027"}, // not rounded into the 4th
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        cell.configure({"Receipt", "x\n", Date::fromTimeIntervalSince1970(c.secondsSince1970)});
        EXPECT_EQ(cell.titleLabel->text(), "Receipt");
        EXPECT_EQ(cell.dateLabel->text(), c.line);
    }
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST_F(PersistedScansTest, DeletingARowStoresTheOthersInTheirOrder) {
    Persistence().setScans(scans({1, 2, 3, 4, 5}));
    PersistedScansViewController *list = showList();
    const int deletions = EventLog::count("deleted_persisted_scan");
    for (int i = 0; i < 3; ++i)
        key(list->tableView, Qt::Key_Down); // the third row, without opening it
    key(list->tableView, Qt::Key_Delete);
    EXPECT_EQ(shownTitles(list), QStringList({"Scan 1", "Scan 2", "Scan 4", "Scan 5"}))
        << "the row goes at once";
    EXPECT_EQ(EventLog::count("deleted_persisted_scan"), deletions + 1);
    ASSERT_TRUE(stored(scans({1, 2, 4, 5})));
    EXPECT_EQ(shownTitles(list), QStringList({"Scan 1", "Scan 2", "Scan 4", "Scan 5"}));

    // The row's context menu, and a store changed behind the list's back: the scan is removed from
    // the list as stored by then, and the scan the list did not show yet is kept.
    Persistence().setScans(scans({1, 2, 4, 5, 6}));
    QWidget *viewport = list->tableView->viewport();
    const QPoint first = rowRect(list, 0).topLeft() + QPoint(40, 12);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, first, viewport->mapToGlobal(first));
    QApplication::sendEvent(viewport, &menuEvent);
    auto *menu = list->tableView->findChild<QMenu *>();
    ASSERT_TRUE(menu) << "every row can be deleted";
    EXPECT_EQ(menu->pos(), viewport->mapToGlobal(first)) << "the menu opens at the pointer";
    menu->actions().front()->trigger();
    menu->close();
    ASSERT_TRUE(stored(scans({2, 4, 5, 6})));
    // The list reads the store again when the store's answer reaches the main queue.
    const QStringList expected{"Scan 2", "Scan 4", "Scan 5", "Scan 6"};
    EXPECT_TRUE(MainQueue::runUntil([&] { return shownTitles(list) == expected; }))
        << shownTitles(list).join(u',').toStdString();
}

// A deletion the store refuses: the row comes back once the store has answered, and an alert says
// that the scan was not deleted, and why; over whatever the window shows when the user has left
// the list meanwhile. The window goes on while the store makes the deletion wait.
TEST_F(PersistedScansTest, ADeletionTheStoreRefusesPutsTheRowBackAndSaysWhy) {
    const auto writer = Preferences::suite("scans-to-delete");
    ASSERT_TRUE(writer);
    const auto reader = Preferences::readOnlySuite("scans-to-delete");
    ASSERT_TRUE(reader);
    const struct {
        const char *refusal;
        std::shared_ptr<Preferences> store;
        bool held;  // another program holds the store's write lock meanwhile
        bool leave; // the user leaves the list before the store answers
        QString message;
    } cases[] = {
        {"busy", writer, true, false,
         QStringLiteral(
             "Another program kept the saved scans busy. \u201CScan 2\u201D is still saved. Try again "
             "in a moment.")},
        {"busy, the list closed meanwhile", writer, true, true,
         QStringLiteral(
             "Another program kept the saved scans busy. \u201CScan 2\u201D is still saved. Try again "
             "in a moment.")},
        {"read-only", reader, false, false,
         "Lumquist may only read the file that keeps the saved scans (" +
             QDir::toNativeSeparators(reader->path()) +
             QStringLiteral("). \u201CScan 2\u201D is still saved.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        ASSERT_TRUE(Persistence(*writer).setScans(scans({1, 2, 3})).written());
        services.scanStore = std::make_shared<ScanStore>(c.store);
        QPointer<PersistedScansViewController> list = showList();
        ASSERT_EQ(shownTitles(list), QStringList({"Scan 1", "Scan 2", "Scan 3"}));
        const auto answer = [&] { return qobject_cast<ui::AlertController *>(window.topViewController()); };
        ui::AlertController *failure = nullptr;
        {
            std::optional<StoreWriteLock> lock;
            if (c.held)
                lock.emplace(writer->path());
            key(list->tableView, Qt::Key_Down);
            key(list->tableView, Qt::Key_Down);
            key(list->tableView, Qt::Key_Delete);
            EXPECT_EQ(shownTitles(list), QStringList({"Scan 1", "Scan 3"}));
            if (c.held) {
                bool ran = false;
                DispatchQueue::main().async([&] { ran = true; });
                ASSERT_TRUE(MainQueue::runUntil([&] { return ran; }));
                EXPECT_FALSE(answer()) << "the deletion answered before the store let it write";
            }
            if (c.leave) {
                stack->popViewController(false);
                ASSERT_TRUE(MainQueue::runUntil([&] { return list.isNull(); }));
            }
            ASSERT_TRUE(MainQueue::runUntil(
                [&] { return (failure = answer()) && failure->appearance() == Appearance::Appeared; },
                std::chrono::seconds(30)));
        }
        EXPECT_EQ(failure->alertTitle(), "Scan Not Deleted");
        EXPECT_EQ(failure->message(), c.message);
        ASSERT_EQ(failure->actions().size(), 1u);
        EXPECT_EQ(failure->actions().front().title, "OK");
        EXPECT_EQ(failure->presentingViewController(), stack);
        if (!c.leave) {
            EXPECT_EQ(shownTitles(list), QStringList({"Scan 1", "Scan 2", "Scan 3"})) << "the row is back";
        }
        EXPECT_EQ(Persistence(*writer).scans(), scans({1, 2, 3}));
        failure->chooseAction("OK");
        ASSERT_TRUE(MainQueue::runUntil([&] { return !answer(); }));
        if (!c.leave)
            stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
}

TEST_F(PersistedScansTest, ARowOpensItsScanAndASaveThereShowsFirstOnReturn) {
    Persistence().setScans(scans({1, 2, 3}));
    PersistedScansViewController *list = showList();
    const int loads = EventLog::count("loaded_persisted_scan");
    click(list->tableView->viewport(), rowRect(list, 1).center());
    EXPECT_EQ(EventLog::count("loaded_persisted_scan"), loads + 1);
    EXPECT_TRUE(list->tableView->selectionModel()->selectedIndexes().isEmpty());
    auto *textOptions = qobject_cast<TextOptionsViewController *>(stack->topViewController());
    ASSERT_TRUE(textOptions);
    EXPECT_EQ(textOptions->text, "text 2\n");
    EXPECT_EQ(textOptions->persistedScan, scan(2));
    ASSERT_TRUE(MainQueue::runUntil([&] { return textOptions->appearance() == Appearance::Appeared; }));
    EXPECT_EQ(textOptions->contentTextView->text(), "text 2");

    stack->navigationBar()->rightButton()->click(); // Save
    ui::AlertController *success = nullptr;
    ASSERT_TRUE(MainQueue::runUntil([&] {
        success = qobject_cast<ui::AlertController *>(window.topViewController());
        return success && success->appearance() == Appearance::Appeared;
    }));
    success->chooseAction("OK");
    ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
    stack->popViewController(false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return list->appearance() == Appearance::Appeared; }));
    EXPECT_EQ(shownTitles(list), QStringList({"Scan 2", "Scan 1", "Scan 3"}));
    EXPECT_EQ(list->scans.front().contents, "text 2\n");
    EXPECT_GT(list->scans.front().date.timeIntervalSinceReferenceDate,
              scan(2).date.timeIntervalSinceReferenceDate);
}

TEST_F(PersistedScansTest, WithoutATextOptionsSceneARowOpensNothing) {
    ui::Storyboard::install("WithoutTextOptions", R"({"initial": "ViewController", "scenes": {
        "ViewController": {"class": "ViewController", "layout": "ViewController.ui"}}})");
    services.storyboard = QStringLiteral("WithoutTextOptions");
    Persistence().setScans(scans({1}));
    PersistedScansViewController *list = showList();
    const int loads = EventLog::count("loaded_persisted_scan");
    click(list->tableView->viewport(), rowRect(list, 0).center());
    MainQueue::runUntilIdle();
    EXPECT_EQ(EventLog::count("loaded_persisted_scan"), loads + 1);
    EXPECT_TRUE(list->tableView->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(stack->topViewController(), list);
}

TEST_F(PersistedScansTest, EventsFollowTheUsageDataSetting) {
    const UserSettings &settings = UserSettings::shared();
    settings.userDefaults.setBool(settings.sendUsageDataKey, false);
    Persistence().setScans(scans({1, 2}));
    PersistedScansViewController *list = showList();
    const int deletions = EventLog::count("deleted_persisted_scan");
    list->deleteScan(0);
    ASSERT_TRUE(stored(scans({2})));
    EXPECT_EQ(EventLog::count("deleted_persisted_scan"), deletions);
    settings.userDefaults.setBool(settings.sendUsageDataKey, true);
}
