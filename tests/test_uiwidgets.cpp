/*
 * Drives the ui widget layer with synthesised Qt events and checks the behaviour the app relies
 * on: table views, text views, transitions, controls, gesture recognizers, the pasteboard, the
 * share sheet, the device idiom, the progress HUD, the image picker and the image view. The
 * helpers at the top build mouse and key events and deliver them with QApplication::sendEvent, so
 * each handler has run before the test's next assertion. Names serves as both data source and
 * delegate and records selections and deletes. Table connects Names to a TableView in the order
 * the view needs. Animated or presented work is awaited by polling a condition through
 * MainQueue::runUntil, and a false result fails the assertion.
 */
#include "MainQueue.h"
#include "TestEnvironment.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/ImagePicker.h"
#include "ui/ImageView.h"
#include "ui/NavigationBar.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Pasteboard.h"
#include "ui/ProgressHUD.h"
#include "ui/SegmentedControl.h"
#include "ui/ShareSheet.h"
#include "ui/Slider.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextView.h"
#include "ui/Transition.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Mouse and key events as the desktop sends them; global positions follow the widget's.
void mouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
    // Only presses and releases carry a button of their own. A move reports NoButton here, and the
    // held buttons travel in the buttons argument, which is how Qt describes a drag.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The global position is derived from the widget's own mapping, so handlers that read either
    // position see the same point.
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously and does not take ownership, so an event on the stack is
    // enough, and the widget has reacted by the time this returns.
    QApplication::sendEvent(widget, &event);
}

// A click is a press and a release at the same point. The release passes no held buttons because
// the left button is no longer down.
void click(QWidget *widget, QPoint at) {
    mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, at);
}

// Presses at from, moves through each point with the left button held, then releases at the last
// point. With an empty through it releases at from, which gives a click with no movement.
void drag(QWidget *widget, QPoint from, const std::vector<QPoint> &through) {
    mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (QPoint at : through)
        mouse(widget, QEvent::MouseMove, at, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, through.empty() ? from : through.back());
}

// Sends only a KeyPress, no release. The text argument is what an editor inserts, so typing tests
// pass it and navigation keys leave it empty.
void key(QWidget *widget, int code, const QString &text = {}) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// A cell laid out like the app's: one label in the content view.
class NameCell : public ui::TableViewCell {
    Q_OBJECT
public:
    // The label is parented to the content view, so the cell's widget tree owns and deletes it,
    // and the pointer stays valid as long as the cell lives.
    NameCell() : name(new QLabel(contentView())) {}
    QLabel *name;
};

// A list of names in sections, deletable; records what the table asks and tells.
class Names : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Two sections: three rows, then one. Only section 1 has a header title.
    std::vector<QStringList> sections{{"Alpha", "Beta", "Gamma"}, {"Delta"}};
    // Name of the row that gets a checkmark when cellForRow builds its cell.
    QString checked;
    // Returned for every row by canEditRow. Tests set it to false to check that deletes are
    // refused.
    bool editable = true;
    // Every path passed to didSelectRow, in order. Keyboard moves that only highlight a row are
    // expected not to appear here.
    std::vector<ui::IndexPath> selections;
    // One entry per committed delete, written as "delete section.row", so tests can compare the
    // exact calls.
    QStringList log;

    int numberOfSections(ui::TableView &) override { return int(sections.size()); }
    // Indexes sections without a bounds check, so the table may only ask about sections below
    // numberOfSections.
    int numberOfRows(ui::TableView &, int section) override { return int(sections[size_t(section)].size()); }
    // Section 0 gets an empty title. The table test finds exactly one header label, so only
    // section 1 produces a header.
    QString titleForHeader(ui::TableView &, int section) override { return section == 1 ? "More" : ""; }
    // Dequeues a registered NameCell and fills it. If nothing is registered under that identifier,
    // the qobject_cast fails and a plain TableViewCell is returned instead; the unregistered-table
    // test relies on this.
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &table, const ui::IndexPath &path) override {
        auto cell = table.dequeueReusableCell("NameCell");
        auto *named = qobject_cast<NameCell *>(cell.get());
        if (!named)
            return std::make_unique<ui::TableViewCell>();
        // QStringList is indexed by int, so path.row needs no cast. The section is cast because
        // sections is a std::vector.
        const QString &name = sections[size_t(path.section)][path.row];
        named->name->setText(name);
        // There is no else branch, so the accessory is never reset here. A reused cell must
        // therefore come back from dequeue without a checkmark, and the reuse test checks exactly
        // that.
        if (name == checked)
            named->setAccessoryType(ui::TableViewCell::AccessoryType::Checkmark);
        return cell;
    }
    bool canEditRow(ui::TableView &, const ui::IndexPath &) override { return editable; }
    // Only deletion is expected. Any other style fails the test through ASSERT_EQ, which also
    // returns early from this void function.
    void commitEditing(ui::TableView &table, ui::EditingStyle style, const ui::IndexPath &path) override {
        ASSERT_EQ(style, ui::EditingStyle::Delete);
        log.append(QStringLiteral("delete %1.%2").arg(path.section).arg(path.row));
        // The model shrinks before reloadData so the reload sees the shorter section. For path
        // 0.1, Beta is removed, leaving Alpha, Gamma and Delta.
        sections[size_t(path.section)].removeAt(path.row);
        table.reloadData();
    }
    void didSelectRow(ui::TableView &, const ui::IndexPath &path) override { selections.push_back(path); }
};

// Collects the label text of every row the table holds, in section-then-row order, and skips cells
// that are not NameCells. It reads the table's own cells rather than the data source, so it shows
// what the last load actually produced.
QStringList shownNames(ui::TableView &table) {
    QStringList names;
    for (int section = 0; section < table.numberOfSections(); ++section)
        for (int row = 0; row < table.numberOfRows(section); ++row)
            if (auto *cell = qobject_cast<NameCell *>(table.cellForRow({section, row})))
                names.append(cell->name->text());
    return names;
}

// Fixture owning both the data source and the view. names is declared first, so it is destroyed
// after the view and outlives every pointer the view keeps to it.
struct Table {
    Names names;
    ui::TableView view;
    Table() {
        // Registered before the data source is set, so the first load already dequeues NameCells.
        // A table with nothing registered gets plain cells instead.
        view.registerCell<NameCell>("NameCell");
        view.setDataSource(&names);
        view.setDelegate(&names);
        view.resize(300, 400);
        // The rows are expected to be loaded from the data source by the time the view has been
        // shown.
        view.show();
    }
};

} // namespace

// Hovered, a bar button keeps the colour of its title (a dimmed title reads as disabled) and shows
// the hover by its background.
TEST(UiNavigationBar, AHoveredButtonDoesNotLookDisabled) {
    QWidget window;
    window.resize(640, 44);
    auto *bar = new ui::NavigationBar(&window);
    ui::NavigationBarAppearance appearance;
    appearance.backgroundColor = QColor(63, 133, 244);
    bar->setStandardAppearance(appearance);
    bar->setTintColor(Qt::white);
    bar->setGeometry(window.rect());
    QPushButton *save = bar->rightButton();
    save->setText("Save");
    save->show();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Flushes posted events such as layout and polish requests, so the first grab shows the final
    // layout.
    QApplication::sendPostedEvents();
    // Counts near-white pixels (lightness 250 or more), which are the white-tinted title on the
    // blue bar. The hovered count must be at least nine tenths of the normal one: with 40 white
    // pixels normally, at least 36 must remain.
    const auto titlePixels = [](const QImage &image) {
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                white += image.pixelColor(x, y).lightness() >= 250;
        return white;
    };
    const auto picture = [&] {
        return window.grab(QRect(save->mapTo(&window, QPoint()), save->size())).toImage();
    };
    // Parks the pointer at 5,5, away from the button, so the first grab shows the unhovered look.
    QTest::mouseMove(window.windowHandle(), QPoint(5, 5));
    const QImage normal = picture();
    // Moves the pointer through the window handle so Qt produces the enter event that sets
    // underMouse, which the next assertion requires.
    QTest::mouseMove(window.windowHandle(), save->mapTo(&window, save->rect().center()));
    ASSERT_TRUE(save->underMouse());
    const QImage hovered = picture();
    // Requires a visible title in the normal grab, so the dimming comparison cannot pass on an
    // empty picture.
    ASSERT_GT(titlePixels(normal), 20);
    EXPECT_GE(titlePixels(hovered), titlePixels(normal) * 9 / 10) << "the hovered title is dimmed";
    EXPECT_NE(hovered, normal) << "no sign of the hover";
}

TEST(UiTableView, LoadsItsRowsFromTheDataSourceWhenShown) {
    Table table;
    EXPECT_EQ(table.view.numberOfSections(), 2);
    EXPECT_EQ(table.view.numberOfRows(0), 3);
    EXPECT_EQ(table.view.numberOfRows(1), 1);
    // Section 2 does not exist. The table must answer 0 here, although Names would index out of
    // range for it.
    EXPECT_EQ(table.view.numberOfRows(2), 0);
    EXPECT_EQ(shownNames(table.view), QStringList({"Alpha", "Beta", "Gamma", "Delta"}));
    // Row 3 is one past the end of section 0, so no cell is returned.
    EXPECT_EQ(table.view.cellForRow({0, 3}), nullptr);
    EXPECT_EQ(table.view.cellForRow({0, 0})->reuseIdentifier(), "NameCell");
    // 44 is the default row height. setRowHeight then applies to rows already loaded, as row 1.0
    // shows.
    EXPECT_EQ(table.view.cellForRow({0, 0})->height(), 44);
    table.view.setRowHeight(70);
    EXPECT_EQ(table.view.cellForRow({1, 0})->height(), 70);
    // Headers are QLabels named sectionHeader. Only section 1 has a title, and its header shows
    // the title upper-cased.
    const auto headers = table.view.findChildren<QLabel *>("sectionHeader");
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers.front()->text(), "MORE");
}

TEST(UiTableView, RowsHaveOneOwnerSoTheirWidgetTreeMayGoFirst) {
    auto table = std::make_unique<Table>();
    ASSERT_EQ(table->view.numberOfRows(0), 3);
    // A QPointer clears itself when its QObject is destroyed, so it shows whether the cell died
    // with the content widget.
    QPointer<ui::TableViewCell> row = table->view.cellForRow({0, 0});
    // The content widget, and every row and header in it, goes before the table does.
    delete table->view.takeWidget();
    EXPECT_TRUE(row.isNull());
    // The table must notice that its rows are gone and report no cell rather than a dangling
    // pointer.
    EXPECT_EQ(table->view.cellForRow({0, 0}), nullptr);
    // Destroying the fixture last checks that the table can still be torn down after its content
    // widget was deleted.
    table.reset();
}

TEST(UiTableView, DequeueGivesRegisteredCellsAndReusesThemAfterAReload) {
    Table table;
    // Dequeue with an identifier that was never registered gives nullptr.
    EXPECT_EQ(table.view.dequeueReusableCell("Unregistered"), nullptr);

    // Marks Beta, row 0.1, so the first load gives that cell a checkmark.
    table.names.checked = "Beta";
    table.view.reloadData();
    std::vector<ui::TableViewCell *> before;
    // These raw pointers are only compared after the second reload, never dereferenced, because
    // cells that were not reused may have been destroyed.
    before.reserve(3);
    for (int row = 0; row < 3; ++row)
        before.push_back(table.view.cellForRow({0, row}));
    EXPECT_EQ(before[1]->accessoryType(), ui::TableViewCell::AccessoryType::Checkmark);

    // The checkmark moves: a reused cell comes back without the last row's checkmark.
    table.names.checked = "Delta";
    table.view.reloadData();
    std::vector<ui::TableViewCell *> after;
    for (int row = 0; row < 3; ++row) {
        after.push_back(table.view.cellForRow({0, row}));
        EXPECT_EQ(after.back()->accessoryType(), ui::TableViewCell::AccessoryType::None) << row;
        // Besides the enum, the cell's label named checkmark must be hidden relative to the cell,
        // so a reused cell loses the look as well as the state.
        EXPECT_FALSE(after.back()->findChild<QLabel *>("checkmark")->isVisibleTo(after.back())) << row;
    }
    EXPECT_EQ(table.view.cellForRow({1, 0})->accessoryType(), ui::TableViewCell::AccessoryType::Checkmark);
    // set_intersection needs both ranges sorted. Sorting by address is enough to find pointers
    // present in both loads.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::vector<ui::TableViewCell *> reused;
    std::set_intersection(before.begin(), before.end(), after.begin(), after.end(),
                          std::back_inserter(reused));
    EXPECT_FALSE(reused.empty()) << "cells of the last load are reused";
}

TEST(UiTableView, ACellTheDataSourceCannotFillIsAPlainOne) {
    Names names;
    ui::TableView view; // nothing registered
    view.setDataSource(&names);
    ASSERT_EQ(view.numberOfRows(0), 3);
    // With no cell registered, dequeue gives nullptr and Names falls back to a plain
    // TableViewCell. The row exists but is not a NameCell.
    EXPECT_EQ(qobject_cast<NameCell *>(view.cellForRow({0, 0})), nullptr);
    EXPECT_NE(view.cellForRow({0, 0}), nullptr);
}

TEST(UiTableView, AClickSelectsTheRowForTheDelegate) {
    Table table;
    ui::TableViewCell *beta = table.view.cellForRow({0, 1});
    // A click at the cell's centre is what the table turns into a delegate selection.
    click(beta, beta->rect().center());
    ASSERT_EQ(table.names.selections.size(), 1u);
    EXPECT_EQ(table.names.selections.front(), (ui::IndexPath{0, 1}));
    EXPECT_EQ(table.view.indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(beta->isSelected());

    table.view.deselectRow({0, 1}, true);
    EXPECT_EQ(table.view.indexPathForSelectedRow(), std::nullopt)
        << "deselected at once; only the look fades";
    EXPECT_FALSE(beta->isSelected());

    // A press that leaves the row before the release is no click.
    ui::TableViewCell *alpha = table.view.cellForRow({0, 0});
    mouse(alpha, QEvent::MouseButtonPress, alpha->rect().center(), Qt::LeftButton);
    // The release lands 30 pixels below the cell's bottom edge, outside the cell, so no new
    // selection may be recorded.
    mouse(alpha, QEvent::MouseButtonRelease, QPoint(alpha->width() / 2, alpha->height() + 30));
    EXPECT_EQ(table.names.selections.size(), 1u);
}

TEST(UiTableView, ArrowKeysMoveTheSelectionAndReturnSelectsForTheDelegate) {
    Table table;
    // With nothing selected, the first Down selects 0.0 and the second moves to 0.1.
    key(&table.view, Qt::Key_Down);
    key(&table.view, Qt::Key_Down);
    EXPECT_EQ(table.view.indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(table.names.selections.empty()) << "moving is not selecting for the delegate";
    // Two more Downs reach 0.2 and then cross into section 1 at 1.0. The fifth Down has nowhere to
    // go.
    key(&table.view, Qt::Key_Down);
    key(&table.view, Qt::Key_Down);
    key(&table.view, Qt::Key_Down); // stays on the last row
    EXPECT_EQ(table.view.indexPathForSelectedRow(), (ui::IndexPath{1, 0}));
    // Return is the only key here that reaches didSelectRow, and it reports the highlighted row.
    key(&table.view, Qt::Key_Return);
    ASSERT_EQ(table.names.selections.size(), 1u);
    EXPECT_EQ(table.names.selections.front(), (ui::IndexPath{1, 0}));
}

TEST(UiTableView, DeleteKeyAndContextMenuCommitTheDeleteOfTheRow) {
    // Each case is a gesture that should end in commitEditing for row 0.1. Each runs on a fresh
    // Table, so the logs do not mix.
    const struct {
        const char *gesture;
        std::function<void(ui::TableView &, ui::TableViewCell *)> deleteRow;
    } cases[] = {
        {"Delete key",
         [](ui::TableView &view, ui::TableViewCell *cell) {
             // The click selects the row first, because the Delete key acts on the selected row.
             click(cell, cell->rect().center());
             key(&view, Qt::Key_Delete);
         }},
        {"context menu",
         [](ui::TableView &view, ui::TableViewCell *cell) {
             QContextMenuEvent event(QContextMenuEvent::Mouse, cell->rect().center(),
                                     cell->mapToGlobal(cell->rect().center()));
             QApplication::sendEvent(cell, &event);
             // The context menu is looked up as a child of the table after sendEvent returns, so
             // it must be shown without blocking. Its single Delete action is then triggered
             // directly.
             auto *menu = view.findChild<QMenu *>();
             ASSERT_NE(menu, nullptr);
             ASSERT_EQ(menu->actions().size(), 1);
             EXPECT_EQ(menu->actions().front()->text(), "Delete");
             menu->actions().front()->trigger();
             // Closed after the action, so no popup stays open while the table is checked.
             menu->close();
         }},
    };
    for (const auto &c : cases) {
        // SCOPED_TRACE tags any failure in this iteration with the gesture's name.
        SCOPED_TRACE(c.gesture);
        Table table;
        c.deleteRow(table.view, table.view.cellForRow({0, 1}));
        EXPECT_EQ(table.names.log, QStringList{"delete 0.1"});
        EXPECT_EQ(shownNames(table.view), QStringList({"Alpha", "Gamma", "Delta"}));
    }
}

TEST(UiTableView, RowsThatCannotBeEditedAreNotDeleted) {
    Table table;
    table.names.editable = false;
    // Delete with no row selected must do nothing, whatever the editability.
    key(&table.view, Qt::Key_Delete); // nothing selected
    ui::TableViewCell *beta = table.view.cellForRow({0, 1});
    click(beta, beta->rect().center());
    key(&table.view, Qt::Key_Delete);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), beta->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(beta, &event);
    // With canEditRow false the menu would have no actions, so no menu may be created at all.
    EXPECT_EQ(table.view.findChild<QMenu *>(), nullptr) << "no menu with nothing to offer";
    EXPECT_TRUE(table.names.log.isEmpty());
    EXPECT_EQ(table.view.numberOfRows(0), 3);
}

TEST(UiTextView, ReportsTheUsersChangesOnly) {
    ui::TextView view;
    int changes = 0;
    QObject::connect(&view, &ui::TextView::didChange, [&] { ++changes; });
    // A programmatic setText emits no didChange. Only edits made through key events count.
    view.setText("abc");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(view.text(), "abc");

    view.moveCursor(QTextCursor::End);
    // The key event carries the text d, which is what the editor inserts at the end.
    key(&view, Qt::Key_D, "d");
    EXPECT_EQ(view.text(), "abcd");
    EXPECT_EQ(changes, 1);

    view.setEditable(false);
    key(&view, Qt::Key_E, "e");
    EXPECT_EQ(view.text(), "abcd") << "a view that is not editable takes no typing";
    EXPECT_EQ(changes, 1);
    // A read-only view stays selectable by mouse until setSelectable(false) removes every
    // interaction flag.
    EXPECT_TRUE(view.textInteractionFlags() & Qt::TextSelectableByMouse);
    view.setSelectable(false);
    EXPECT_EQ(view.textInteractionFlags(), Qt::NoTextInteraction);
    // With neither editing nor selection allowed, the view refuses focus. Once both are enabled
    // again, it accepts focus.
    EXPECT_FALSE(view.becomeFirstResponder());
    view.setSelectable(true);
    view.setEditable(true);
    EXPECT_TRUE(view.becomeFirstResponder());
}

TEST(UiTextView, GivesBackTheTextItWasGivenUntilTheUserEditsIt) {
    const struct {
        const char *what;
        QString text;
        QString edited; // after the user types "x" at the end
    } cases[] = {
        {"no-break space", QStringLiteral("10\u00a0kg"), QStringLiteral("10\u00a0kgx")},
        {"CR LF", QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\nb\nx")},
        {"lone CR", QStringLiteral("a\rb"), QStringLiteral("a\nbx")},
        {"line separator", QStringLiteral("a\u2028b"), QStringLiteral("a\u2028bx")},
        {"paragraph separator", QStringLiteral("a\u2029b"), QStringLiteral("a\nbx")},
        {"tab and trailing newlines", QStringLiteral("a\tb\n\n"), QStringLiteral("a\tb\n\nx")},
    };
    // setText must store the text exactly, so the no-break space, CR LF, lone CR and both Unicode
    // separators survive unchanged until the user edits.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ui::TextView view;
        view.setText(c.text);
        EXPECT_EQ(view.text(), c.text);
        // Feeding the returned text back in checks that a repeated setText keeps the original.
        view.setText(view.text());
        EXPECT_EQ(view.text(), c.text) << "a second round trip";

        view.moveCursor(QTextCursor::End);
        key(&view, Qt::Key_X, "x");
        // After typing, the editor's form wins: CR LF, lone CR and the paragraph separator become
        // LF, while the no-break space and the line separator stay. For example, a\r\nb\r\n plus x
        // gives a\nb\nx.
        EXPECT_EQ(view.text(), c.edited);
    }
}

TEST(UiTextView, ContainerInsetKeepsItsValueAndDrawsNothingOutside) {
    ui::TextView view;
    view.resize(200, 200);
    // Left 4, top 10, right 6, bottom -30. The getter must return the values as given, the
    // negative bottom included.
    view.setTextContainerInset(QMargins(4, 10, 6, -30));
    EXPECT_EQ(view.textContainerInset(), QMargins(4, 10, 6, -30));
    // The viewport is where text is drawn, so its offset from contentsRect shows the inset
    // actually applied.
    const QRect inner = view.viewport()->geometry();
    EXPECT_EQ(inner.top(), view.contentsRect().top() + 10);
    EXPECT_EQ(inner.left(), view.contentsRect().left() + 4);
    // A bottom inset of -30 would push the viewport 30 pixels past the frame. Instead the viewport
    // must end inside contentsRect.
    EXPECT_LE(inner.bottom(), view.contentsRect().bottom()) << "a negative inset counts as none";
}

TEST(UiTransition, ACrossDissolveStartsFromWhatTheWindowShowed) {
    QWidget window;
    window.setObjectName("host");
    window.setStyleSheet("#host { background: rgb(30, 80, 160); }"); // as the onboarding's gradient
    window.resize(200, 120);
    auto *label = new QLabel("Old", &window);
    label->setStyleSheet("color: white;");
    label->setGeometry(20, 20, 120, 40);
    window.show();

    // The change callback runs before crossDissolve returns, and a QLabel snapshot of the old look
    // is added to the window so it can fade out over the new one.
    ui::Transition::crossDissolve(label, 300, [&] { label->setText("New"); });
    EXPECT_EQ(label->text(), "New");
    QLabel *snapshot = nullptr;
    // The snapshot is taken to be the one QLabel child that is not the label itself.
    for (QLabel *child : window.findChildren<QLabel *>())
        if (child != label)
            snapshot = child;
    ASSERT_TRUE(snapshot);
    const QImage picture = snapshot->pixmap().toImage();
    ASSERT_EQ(picture.size(), label->size());
    // Pixel 2,2 falls outside the label's text. The snapshot must carry the window's background
    // colour 30,80,160 there, not a transparent or default fill.
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(30, 80, 160)) << "the old look is drawn on a box of its own";
    // When the dissolve ends, the snapshot is removed and only the original label remains.
    // runUntil returning false fails the test.
    ASSERT_TRUE(MainQueue::runUntil([&] { return window.findChildren<QLabel *>().size() == 1; }))
        << "the snapshot stays";
}

TEST(UiControls, SwitchReportsTheUsersToggleOnly) {
    ui::Switch toggle;
    std::vector<bool> values;
    QObject::connect(&toggle, &ui::Switch::valueChanged, [&](bool on) { values.push_back(on); });
    // setOn changes the state silently. Only click, the user's path, emits valueChanged with the
    // new value.
    toggle.setOn(true);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(values.empty());
    toggle.click();
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(values, std::vector<bool>{false});
}

TEST(UiControls, SegmentedControlReportsAChoiceOfAnotherSegment) {
    ui::SegmentedControl control;
    control.setSegmentTitles({"Slow", "Normal", "Fast"});
    EXPECT_EQ(control.numberOfSegments(), 3);
    EXPECT_EQ(control.segmentTitles(), QStringList({"Slow", "Normal", "Fast"}));
    // noSegment is the index reported while nothing is chosen.
    EXPECT_EQ(control.selectedSegmentIndex(), ui::SegmentedControl::noSegment);
    std::vector<int> chosen;
    QObject::connect(&control, &ui::SegmentedControl::valueChanged,
                     [&](int index) { chosen.push_back(index); });
    // Selecting programmatically emits nothing.
    control.setSelectedSegmentIndex(1);
    EXPECT_TRUE(chosen.empty());

    // One checkable button per segment. The test takes them in title order, so buttons[2] is Fast.
    const auto buttons = control.findChildren<QAbstractButton *>();
    ASSERT_EQ(buttons.size(), 3);
    buttons[2]->click();
    // A second click on the already selected segment reports nothing, so chosen stays {2}.
    buttons[2]->click(); // the same segment again
    EXPECT_EQ(control.selectedSegmentIndex(), 2);
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_TRUE(buttons[2]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());

    // An index past the three segments, such as 7, falls back to noSegment and unchecks every
    // button.
    control.setSelectedSegmentIndex(7);
    EXPECT_EQ(control.selectedSegmentIndex(), ui::SegmentedControl::noSegment);
    for (QAbstractButton *button : buttons)
        EXPECT_FALSE(button->isChecked());
}

TEST(UiControls, SliderKeepsFloatValuesWithinItsRangeAndReportsUserMoves) {
    ui::Slider slider;
    slider.setUpright(true);
    slider.setMinimumValue(1);
    slider.setMaximumValue(16);
    std::vector<float> moves;
    QObject::connect(&slider, &ui::Slider::valueChanged, [&](float value) { moves.push_back(value); });
    // Values outside 1 to 16 are clamped to the nearer end (0.5 to 1, 20 to 16). In-range floats
    // such as 3.3 are kept exactly, without rounding to the track's integer steps.
    const struct { float set, kept; } cases[] = {{12, 12}, {0.5f, 1}, {20, 16}, {3.3f, 3.3f}};
    for (const auto &c : cases) {
        slider.setValue(c.set);
        EXPECT_EQ(slider.value(), c.kept) << c.set;
    }
    EXPECT_TRUE(moves.empty());

    auto *track = slider.findChild<QSlider *>();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->orientation(), Qt::Vertical);
    // A page step on the inner QSlider counts as a user move. The test expects it to add 1.5,
    // landing near 4.8 from 3.3, with 0.02 of slack for the track's integer resolution.
    track->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves.front(), 3.3f + 1.5f, 0.02f);
    // The reported value and the stored value must be identical.
    EXPECT_EQ(slider.value(), moves.front());
}

TEST(UiGestures, PanReportsTranslationSinceThePress) {
    QWidget view;
    view.resize(200, 200);
    ui::PanGestureRecognizer pan(&view);
    std::vector<std::pair<ui::PanGestureRecognizer::State, QPointF>> seen;
    QObject::connect(&pan, &ui::PanGestureRecognizer::stateChanged,
                     [&](ui::PanGestureRecognizer *recognizer) {
                         EXPECT_EQ(recognizer, &pan);
                         seen.emplace_back(recognizer->state(), recognizer->translation());
                     });
    using State = ui::PanGestureRecognizer::State;

    // The move to 52,51 stays within the drag distance. The pan begins at 70,60 with translation
    // 20,10 from the 50,50 press, reports Changed there and again at 90,40 as 40,-10, then ends
    // there.
    drag(&view, {50, 50}, {{52, 51}, {70, 60}, {90, 40}});
    const std::vector<std::pair<State, QPointF>> expected{{State::Began, {20, 10}},
                                                          {State::Changed, {20, 10}},
                                                          {State::Changed, {40, -10}},
                                                          {State::Ended, {40, -10}}};
    EXPECT_EQ(seen, expected);

    seen.clear();
    // A move of 2 by 1 pixels never passes the threshold, so no state is reported at all.
    drag(&view, {50, 50}, {{52, 51}}); // within the drag distance: a click, no pan
    EXPECT_TRUE(seen.empty());

    mouse(&view, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    mouse(&view, QEvent::MouseMove, {10, 40}, Qt::LeftButton);
    // Showing and then hiding the view mid-drag must cancel the pan begun by the 30-pixel move,
    // reporting a translation of 0,30 at cancel time.
    view.show();
    view.hide();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, State::Cancelled);
    EXPECT_EQ(seen.back().second, QPointF(0, 30));
}

TEST(UiGestures, TapIsAClickWithoutADrag) {
    QWidget view;
    view.resize(100, 100);
    auto *child = new QWidget(&view); // takes no clicks: they reach the view
    child->setGeometry(10, 10, 20, 20);
    ui::TapGestureRecognizer tap(&view);
    int taps = 0;
    QObject::connect(&tap, &ui::TapGestureRecognizer::recognized, [&] { ++taps; });
    // A press and release at one point fire recognized once.
    click(&view, {50, 50});
    EXPECT_EQ(taps, 1);
    drag(&view, {50, 50}, {{80, 80}});
    EXPECT_EQ(taps, 1) << "a drag is no tap";
    mouse(&view, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton);
    // The release at 150,50 is outside the 100-pixel-wide view, so it does not count as a tap.
    mouse(&view, QEvent::MouseButtonRelease, {150, 50});
    EXPECT_EQ(taps, 1) << "released outside the view";
}

TEST(UiPasteboard, RoundTripsAString) {
    // general() is a single shared pasteboard, so each set replaces the previous string. The loop
    // also stores a null QString, which must read back equal.
    for (const QString &text : {QStringLiteral("Total 12,50 €\nThank you"), QString()}) {
        ui::Pasteboard::general().setString(text);
        EXPECT_EQ(ui::Pasteboard::general().string(), text);
    }
}

TEST(UiShareSheet, SavesTheTextAsUtf8) {
    const QString text = QStringLiteral("Grüße aus Köln — 東京\nline two");
    const QString path = TestEnvironment::root() + "/shared.txt";
    // writeTextFile reports success as a bool. The bytes on disk must be exactly the UTF-8
    // encoding, with nothing added in front.
    ASSERT_TRUE(ui::ShareSheet::writeTextFile(text, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text.toUtf8());
    // A directory path and a path under missing folders both give false, so no parent folders are
    // created.
    EXPECT_FALSE(ui::ShareSheet::writeTextFile(text, TestEnvironment::root())) << "a folder is no file";
    EXPECT_FALSE(ui::ShareSheet::writeTextFile(text, TestEnvironment::root() + "/missing/folder/x.txt"));
}

TEST(UiShareSheet, MailUrlCarriesTheTextWhole) {
    const struct {
        QString text;
        QByteArray encoded;
    } cases[] = {
        {"plain", "mailto:?body=plain"},
        {"a b&c=d#e+f?g%", "mailto:?body=a%20b%26c%3Dd%23e%2Bf%3Fg%25"},
        {"one\ntwo\r\nthree", "mailto:?body=one%0D%0Atwo%0D%0Athree"},
        {"Köln", "mailto:?body=K%C3%B6ln"},
        {"", "mailto:?body="},
    };
    // Reserved characters in the body are percent-encoded, with spaces as %20 rather than +. Every
    // line break becomes %0D%0A, whether it was LF or CR LF, and non-ASCII text is UTF-8 encoded.
    for (const auto &c : cases) {
        const QUrl url = ui::ShareSheet::mailURL(c.text);
        EXPECT_TRUE(url.isValid()) << c.text.toStdString();
        EXPECT_EQ(url.scheme(), "mailto");
        EXPECT_EQ(url.toEncoded(), c.encoded) << c.text.toStdString();
        QString body = c.text;
        // Normalises to LF first and then to CR LF, so a\nb and a\r\nb both decode to a\r\nb.
        body.replace("\r\n", "\n").replace("\n", "\r\n");
        EXPECT_EQ(QUrlQuery(url).queryItemValue("body", QUrl::FullyDecoded), body);
    }
}

TEST(UiShareSheet, ActionsRunAfterTheSheetIsDismissed) {
    ui::Window window;
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    std::vector<QUrl> opened;
    const auto record = [&](const QUrl &url) { opened.push_back(url); };

    auto sheet = std::make_unique<ui::ShareSheet>("Hello & goodbye");
    sheet->openURL = record;
    ui::ShareSheet *shown = sheet.get();
    // An animated presentation. The sheet's appearance state is polled until it reports Appeared.
    window.rootViewController()->present(std::move(sheet), true);
    ASSERT_TRUE(
        MainQueue::runUntil([&] { return shown->appearance() == ui::ViewController::Appearance::Appeared; }));
    shown->view()->findChild<QPushButton *>("mailAction")->click();
    // The click starts the dismissal, and openURL is only called after the sheet is gone, so
    // nothing is recorded yet.
    EXPECT_TRUE(opened.empty()) << "the mail opens once the sheet has gone";
    ASSERT_TRUE(MainQueue::runUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QUrl>{ui::ShareSheet::mailURL("Hello & goodbye")});
    EXPECT_EQ(window.rootViewController()->presentedViewController(), nullptr);

    // A sheet that was never presented still runs its action. Of copyText and sendByEmail, only
    // the copy takes effect.
    ui::ShareSheet copying("copied text");
    copying.openURL = record;
    copying.copyText();
    copying.sendByEmail(); // one action per sheet
    ASSERT_TRUE(MainQueue::runUntil([] { return ui::Pasteboard::general().string() == "copied text"; }));
    // Drains the remaining queued work, so a late mail action would be recorded before the count
    // is checked. Only the first sheet's mail URL may appear.
    MainQueue::runUntilIdle();
    EXPECT_EQ(opened.size(), 1u);
}

TEST(UiShareSheet, PopoverStandsOverItsSourcePoint) {
    ui::Window window;
    window.resize(480, 800);
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    ui::ViewController *root = window.rootViewController();
    // Runs once as a phone-style sheet and once with a source rectangle at the root view's centre.
    // pad only decides whether sourceRect is set.
    for (const bool pad : {false, true}) {
        auto sheet = std::make_unique<ui::ShareSheet>("text");
        sheet->popoverPresentationController().sourceView = root->view();
        if (pad)
            sheet->popoverPresentationController().sourceRect = QRect(root->view()->rect().center(), QSize());
        ui::ShareSheet *shown = sheet.get();
        root->present(std::move(sheet), false);
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return shown->appearance() == ui::ViewController::Appearance::Appeared; }));
        const QRect panel = shown->view()->findChild<QWidget *>("sharePanel")->geometry();
        if (pad)
            EXPECT_LE((panel.center() - root->view()->rect().center()).manhattanLength(), 2);
        else
            EXPECT_GT(panel.top(), window.height() / 2) << "a phone's sheet rises from the bottom";
        // cancel dismisses the sheet. The loop waits until nothing is presented before starting
        // the next case.
        shown->cancel();
        ASSERT_TRUE(MainQueue::runUntil([&] { return !root->presentedViewController(); }));
    }
}

TEST(UiDevice, IdiomIsPhoneUnlessConfigured) {
    // idiom must follow the variable between calls, since each call here sees a different setting.
    // The variable is unset at the end so later tests see the default.
    qunsetenv("LUMQUIST_IDIOM");
    EXPECT_EQ(ui::Device::idiom(), ui::Device::Idiom::Phone);
    qputenv("LUMQUIST_IDIOM", "pad");
    EXPECT_EQ(ui::Device::idiom(), ui::Device::Idiom::Pad);
    qunsetenv("LUMQUIST_IDIOM");
}

TEST(UiProgressHUD, ShowsItsLinesOverTheViewUntilDismissed) {
    QWidget screen;
    screen.resize(320, 480);
    screen.show();
    ui::ProgressHUD hud;
    hud.setTitle("Downloading Translator");
    hud.setDetail("Please keep the app open");
    // The HUD becomes a child of the given view and covers its whole rect.
    hud.showIn(&screen, true);
    EXPECT_EQ(hud.parentWidget(), &screen);
    EXPECT_TRUE(hud.isVisible());
    EXPECT_EQ(hud.geometry(), screen.rect());
    EXPECT_EQ(hud.findChild<QLabel *>("hudTitle")->text(), "Downloading Translator");
    EXPECT_TRUE(hud.findChild<QLabel *>("hudDetail")->isVisible());
    auto *bar = hud.findChild<QProgressBar *>("hudProgress");
    EXPECT_FALSE(bar->isVisible()) << "no bar while the progress is unknown";

    // Setting a progress value makes the bar appear, scaled so that 0.25 is a quarter of the bar's
    // maximum.
    hud.setProgress(0.25f);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), bar->maximum() / 4);
    screen.resize(400, 500);
    EXPECT_EQ(hud.geometry(), screen.rect()) << "it keeps covering the view";

    // An animated dismiss keeps the HUD visible until its fade ends, and runUntil waits for it to
    // hide.
    hud.dismiss(true);
    EXPECT_TRUE(hud.isVisible()) << "it fades first";
    ASSERT_TRUE(MainQueue::runUntil([&] { return !hud.isVisible(); }));

    // Shown again while a fade-out runs: the late fade-out leaves it up.
    hud.showIn(&screen, false);
    // showIn without animation, an animated dismiss, then showIn again: the pending fade-out must
    // not hide the HUD when it finishes.
    hud.dismiss(true);
    hud.showIn(&screen, false);
    // Every fade has ended (each takes its animation with it).
    ASSERT_TRUE(MainQueue::runUntil([&] { return hud.findChildren<QPropertyAnimation *>().isEmpty(); }));
    EXPECT_TRUE(hud.isVisible());
}

namespace {

// Four coloured quarters, so that a crop shows where it was taken.
QString writeQuarters(const QString &name) {
    // Red top-left, green top-right, blue bottom-left, yellow bottom-right, each 100 by 50 in a
    // 200 by 100 image. QImage::save picks the file format from the name's suffix.
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 50, Qt::red);
    painter.fillRect(100, 0, 100, 50, Qt::green);
    painter.fillRect(0, 50, 100, 50, Qt::blue);
    painter.fillRect(100, 50, 100, 50, Qt::yellow);
    // The painter is ended before save, so every fill is in the image.
    painter.end();
    const QString path = TestEnvironment::root() + "/" + name;
    image.save(path);
    return path;
}

// Counts cancels and keeps every PickedMedia it receives, so tests can check how often each
// callback fired.
class PickerDelegate : public ui::ImagePickerDelegate {
public:
    int cancels = 0;
    std::vector<ui::PickedMedia> picked;
    void imagePickerDidCancel(ui::ImagePicker &) override { ++cancels; }
    void imagePickerDidFinishPicking(ui::ImagePicker &, const ui::PickedMedia &media) override {
        picked.push_back(media);
    }
};

} // namespace

TEST(UiImagePicker, GivesTheCroppedImageOnce) {
    PickerDelegate delegate;
    ui::ImagePicker picker;
    picker.allowsEditing = true;
    picker.delegate = &delegate;
    // With allowsEditing set, the picked file opens in the crop view instead of going straight to
    // the delegate.
    picker.pickFile(writeQuarters("quarters.png"));
    EXPECT_TRUE(delegate.picked.empty()) << "the crop comes first";
    ui::ImageCropView *crop = picker.cropView();
    EXPECT_EQ(crop->cropRect(), QRect(0, 0, 200, 100)) << "the whole image to begin with";

    // The rectangle at 110,60, sized 50 by 30, lies wholly in the yellow quarter (x 100 to 199, y
    // 50 to 99), so both corner pixels of the result are yellow.
    crop->setCropRect(QRect(110, 60, 50, 30));
    picker.choose();
    // A second choose and a later cancel are ignored once the first choose has delivered.
    picker.choose();
    picker.cancel();
    ASSERT_EQ(delegate.picked.size(), 1u);
    EXPECT_EQ(delegate.cancels, 0);
    const ui::PickedMedia &media = delegate.picked.front();
    ASSERT_TRUE(media.originalImage && media.editedImage);
    EXPECT_EQ(media.originalImage->size(), QSize(200, 100));
    EXPECT_EQ(media.editedImage->size(), QSize(50, 30));
    EXPECT_EQ(media.editedImage->pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(media.editedImage->pixelColor(49, 29), QColor(Qt::yellow));
}

TEST(UiImagePicker, CropRectangleFollowsDragsAndStaysInTheImage) {
    ui::ImageCropView crop;
    crop.resize(400, 200); // the 200 × 100 image at twice its size
    crop.setImage(QImage(200, 100, QImage::Format_RGB32));
    // At double scale, view x 399 is image x 199, the right edge. Moving 100 view pixels left
    // moves the edge 50 image pixels, leaving a width of 150.
    drag(&crop, {399, 100}, {{299, 100}}); // the right edge, 50 image pixels in
    EXPECT_EQ(crop.cropRect(), QRect(0, 0, 150, 100));
    // Dragging the middle by 200,50 view pixels asks for a move of 100,25 image pixels. The 150 by
    // 100 rectangle can go only 50 right and not down at all, giving 50,0.
    drag(&crop, {100, 100}, {{300, 150}}); // the middle: moves, stopped by the image's edge
    EXPECT_EQ(crop.cropRect(), QRect(50, 0, 150, 100));
    // The top edge dragged past the bottom leaves the bottom at 99 and at least one row of height.
    drag(&crop, {100, 0}, {{100, 400}}); // the top edge down past the bottom one
    EXPECT_EQ(crop.cropRect().bottom(), 99);
    EXPECT_GE(crop.cropRect().height(), 1);
    // An oversized rectangle is clipped to the image bounds, 200 by 100.
    crop.setCropRect(QRect(-20, -20, 500, 500));
    EXPECT_EQ(crop.cropRect(), QRect(0, 0, 200, 100));
}

TEST(UiImagePicker, ReportsFilesThatAreNoImagesAndCancels) {
    const QString notImage = TestEnvironment::root() + "/notes.txt";
    QFile file(notImage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();

    PickerDelegate delegate;
    ui::ImagePicker picker;
    picker.allowsEditing = true;
    picker.delegate = &delegate;
    // A file that does not load as an image skips the crop and reports a PickedMedia with neither
    // image set.
    picker.pickFile(notImage);
    ASSERT_EQ(delegate.picked.size(), 1u);
    EXPECT_FALSE(delegate.picked.front().originalImage);
    EXPECT_FALSE(delegate.picked.front().editedImage);

    PickerDelegate cancelling;
    ui::ImagePicker other;
    other.delegate = &cancelling;
    // Only the first cancel reaches the delegate, and a pick after cancelling is ignored.
    other.cancel();
    other.cancel();
    other.pickFile(writeQuarters("late.png"));
    EXPECT_EQ(cancelling.cancels, 1);
    EXPECT_TRUE(cancelling.picked.empty());
}

TEST(UiImagePicker, PresentedItAsksForAFileAndKeepsThePresenterOnScreen) {
    ui::Window window;
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    PickerDelegate delegate;
    auto picker = std::make_unique<ui::ImagePicker>();
    picker->delegate = &delegate;
    ui::ImagePicker *shown = picker.get();
    window.rootViewController()->present(std::move(picker), true);
    ASSERT_TRUE(
        MainQueue::runUntil([&] { return shown->appearance() == ui::ViewController::Appearance::Appeared; }));
    // The presenting controller must stay Appeared while the picker is up.
    EXPECT_EQ(window.rootViewController()->appearance(), ui::ViewController::Appearance::Appeared);
    auto *dialog = window.findChild<QFileDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Rejecting the file dialog counts as cancelling the picker.
    dialog->reject();
    EXPECT_EQ(delegate.cancels, 1);
    shown->dismiss(false);
}

TEST(UiImagePicker, AsksInThePicturesFolderOrElseAtHomeWithNoNameTyped) {
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = TestEnvironment::root() + "/picker-home";
    // Starts from an empty home, so the Pictures folder does not exist yet.
    QDir(home).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(home + "/.config"));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8()); // no user-dirs file: Pictures is the default

    // Presents a picker, waits for its QFileDialog, and checks the folder it opened in. Paths are
    // compared in canonical form, so links in the test root do not matter.
    const auto askedIn = [](const QString &expected) {
        ui::Window window;
        window.setRootViewController(std::make_unique<ui::ViewController>());
        window.makeKeyAndVisible();
        PickerDelegate delegate;
        auto picker = std::make_unique<ui::ImagePicker>();
        picker->delegate = &delegate;
        ui::ImagePicker *shown = picker.get();
        window.rootViewController()->present(std::move(picker), false);
        ASSERT_TRUE(MainQueue::runUntil([&] { return window.findChild<QFileDialog *>() != nullptr; }));
        auto *dialog = window.findChild<QFileDialog *>();
        EXPECT_EQ(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                  QFileInfo(expected).canonicalFilePath());
        // The line edit named fileNameEdit is checked only when the dialog has one.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            EXPECT_EQ(name->text(), QString()) << "no file name typed";
        }
        dialog->reject();
        shown->dismiss(false);
    };
    // Without a Pictures folder the dialog opens at home. Once the folder exists, it opens there.
    askedIn(home);
    ASSERT_TRUE(QDir().mkpath(home + "/Pictures"));
    askedIn(home + "/Pictures");

    // Restores the environment so later tests see the original home and config paths.
    qputenv("HOME", oldHome);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

#include "test_uiwidgets.moc"

TEST(UiImageView, ATintDrawsTheImagesShapeInTheTintColour) {
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // A 10 by 10 opaque red square from 5 to 14 on a transparent 20 by 20 image, leaving a clear
    // margin around the shape.
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            picture.setPixelColor(x, y, Qt::red);
    ui::ImageView view;
    view.resize(20, 20);
    view.setImage(picture);
    // Renders onto white, leaving out the view's own background, so any pixel the image does not
    // cover stays white.
    const auto render = [&] {
        QImage out(20, 20, QImage::Format_ARGB32);
        out.fill(Qt::white);
        view.render(&out, QPoint(), QRegion(), QWidget::DrawChildren); // without the window background
        return out;
    };
    EXPECT_EQ(render().pixelColor(10, 10), QColor(Qt::red));
    // The tint turns the opaque pixels blue while transparent ones stay transparent, so pixel 1,1
    // still shows the white underneath.
    view.setTintColor(Qt::blue);
    const QImage tinted = render();
    EXPECT_EQ(tinted.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(tinted.pixelColor(1, 1), QColor(Qt::white)) << "only the image's shape takes the tint";
}
