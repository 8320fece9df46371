// The widget host with the real extension plug-in: placing, moving, configuring and removing
// widgets, the autostart entry, reloads on the app's signal, clicks, and the command line.
#include "AppLinkOpener.h"
#include "AutostartEntry.h"
#include "DeepLink.h"
#include "MainQueue.h"
#include "PersistedScan.h"
#include "TestEnvironment.h"
#include "ViewLayout.h"
#include "WidgetCenter.h"
#include "WidgetExtension.h"
#include "WidgetHost.h"
#include "WidgetPersistence.h"
#include "WidgetPlacement.h"
#include "ui/SingleInstance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace widgetkit;

namespace {

// Loads the extension plug-in on the first call only and keeps it in a function-local static, so
// every test in the program shares one loaded widget configuration. A load failure is recorded as
// a test failure carrying the loader's message.
const WidgetConfiguration &extensionWidget() {
    static const std::optional<WidgetExtension> extension = [] {
        QString error;
        auto loaded = WidgetExtension::load(QStringLiteral(LUMQUIST_WIDGET_EXTENSION), &error);
        if (!loaded)
            ADD_FAILURE() << error.toStdString();
        return loaded;
    }();
    return *extension->widget();
}

// Writes the scans as the encoded array the widget content reads from the shared store under its
// access key. The app's saving goes through the same store.
void storeScans(const QList<PersistedScan> &scans) {
    WidgetPersistence::shared().userDefaults->setData(WidgetPersistence::shared().accessKey,
                                                      *PersistedScan::encodeArray(scans));
}

// Returns the widget's texts in layout order, or an empty list while the window has no layout yet,
// so it can be polled before the first timeline arrives.
QStringList textsOf(const WidgetWindow *window) {
    QStringList texts;
    if (window->layout())
        for (const Placement &placement : window->layout()->placements())
            if (placement.kind == ViewKind::text)
                texts.append(placement.lines.join(QLatin1Char('\n')));
    return texts;
}

// Frames of the link placements, one per row. Unlike textsOf, it needs the window to have a layout
// already.
std::vector<QRectF> linkFrames(const WidgetWindow *window) {
    std::vector<QRectF> frames;
    for (const Placement &placement : window->layout()->placements())
        if (placement.kind == ViewKind::link)
            frames.push_back(placement.frame);
    return frames;
}

// Sends a left press and release at the same point straight to the widget, outside the event loop.
// The release reports no buttons held, as a real release does.
void click(QWidget *widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Press, one move by `by`, then release back at the press point in widget coordinates. Example:
// press at (20, 20), move to (60, 50) for by (40, 30); if the window followed the move, the
// pointer is again over (20, 20) of the widget.
void drag(QWidget *widget, QPointF from, QPoint by) {
    QMouseEvent press(QEvent::MouseButtonPress, from, widget->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    const QPointF to = from + by;
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    // The window has moved under the pointer: it is back where it was pressed.
    QMouseEvent release(QEvent::MouseButtonRelease, from, widget->mapToGlobal(from), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Depth-first search of a menu and its submenus for the first action whose text matches exactly.
// Returns null when none does, so callers assert on it before triggering.
QAction *findAction(QMenu *menu, const QString &text) {
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction *found = findAction(action->menu(), text))
                return found;
    }
    return nullptr;
}

class WidgetHostTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder for the settings and autostart files and starts with
    // no stored scans, so widgets open in the empty state.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        WidgetPersistence::shared().userDefaults->removeObjectForKey(WidgetPersistence::shared().accessKey);
    }

    // Hosts made by one test share one settings file, which lets a second host read what the first
    // saved. The program path contains a space, which the autostart test checks comes out quoted.
    std::unique_ptr<WidgetHost> makeHost() {
        return std::make_unique<WidgetHost>(
            extensionWidget(), WidgetHostSettings(settingsPath()),
            AutostartEntry(autostartPath(), QStringLiteral("/opt/my apps/lumquist-widgets")));
    }
    QString settingsPath() const { return folder.filePath(QStringLiteral("widgets.conf")); }
    QString autostartPath() const {
        return folder.filePath(QStringLiteral("autostart/lumquist-widgets.desktop"));
    }

    QTemporaryDir folder;
};

} // namespace

// The plug-in declares a widget of kind LumquistWidget. A path that does not exist fails to load
// and fills in a non-empty error message.
TEST(WidgetExtension, TheHostFindsTheOneEntryAndTheDeclaration) {
    const WidgetConfiguration &widget = extensionWidget();
    EXPECT_EQ(widget.kind, QStringLiteral("LumquistWidget"));

    QString error;
    EXPECT_FALSE(WidgetExtension::load(QStringLiteral("/nonexistent/extension.so"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(WidgetHostTest, PlacedWidgetsComeBackWithTheirSizeStyleAndPosition) {
    // Holds the widgets as the first host left them. The block below destroys that host before the
    // second one reads the same settings file.
    QList<PlacedWidget> before;
    {
        auto host = makeHost();
        host->start();
        EXPECT_TRUE(host->windows().empty());
        // On a host with no widgets, placeFirstWidget adds one medium widget.
        host->placeFirstWidget();
        ASSERT_EQ(host->windows().size(), 1u);
        EXPECT_EQ(host->windows().front()->placedWidget().family, WidgetFamily::systemMedium);
        WidgetWindow *small = host->place(WidgetFamily::systemSmall);
        EXPECT_EQ(small->size(), QSize(170, 170));
        EXPECT_NE(small->pos(), host->windows().front()->pos()) << "not hidden under the first";
        EXPECT_TRUE(small->windowFlags() & Qt::WindowStaysOnBottomHint);
        EXPECT_TRUE(small->windowFlags() & Qt::FramelessWindowHint);

        // Dragging moves the window by exactly the drag offset, here (40, 30).
        const QPoint start = small->pos();
        drag(small, QPointF(20, 20), QPoint(40, 30));
        EXPECT_EQ(small->pos(), start + QPoint(40, 30));

        // Choosing "Without margins" stores style 2 in the widget's configuration and rebuilds its
        // view with no shape placements.
        auto menu = host->contextMenu(small);
        QAction *without = findAction(menu.get(), QStringLiteral("Without margins"));
        ASSERT_TRUE(without);
        without->trigger();
        EXPECT_EQ(small->placedWidget().configuration.value(QStringLiteral("style")).toLongLong(), 2);
        for (const Placement &placement : small->layout()->placements())
            EXPECT_NE(placement.kind, ViewKind::shape) << "the new timeline draws no margins";
        for (WidgetWindow *window : host->windows())
            before.append(window->placedWidget());
    }
    // A new host on the same settings restores both widgets with equal family, configuration and
    // position, in the same order.
    auto again = makeHost();
    again->start();
    again->placeFirstWidget(); // places nothing: widgets are there
    QList<PlacedWidget> after;
    for (WidgetWindow *window : again->windows())
        after.append(window->placedWidget());
    EXPECT_EQ(after, before);
    ASSERT_EQ(after.size(), 2);
    // The restored window is actually moved to its saved position, not just given it as data.
    EXPECT_EQ(again->windows()[1]->pos(), *after[1].position);
}

// Removing one of two widgets leaves the other and rewrites the settings file at once. Only
// removing the last widget emits lastWidgetRemoved and leaves the saved list empty.
TEST_F(WidgetHostTest, RemovingTheLastWidgetFromItsMenuSaysSo) {
    auto host = makeHost();
    host->start();
    WidgetWindow *large = host->place(WidgetFamily::systemLarge);
    WidgetWindow *small = host->place(WidgetFamily::systemSmall);
    bool lastRemoved = false;
    QObject::connect(host.get(), &WidgetHost::lastWidgetRemoved, [&] { lastRemoved = true; });

    findAction(host->contextMenu(large).get(), QStringLiteral("Remove Widget"))->trigger();
    ASSERT_EQ(host->windows().size(), 1u);
    EXPECT_EQ(host->windows().front(), small);
    EXPECT_EQ(WidgetHostSettings(settingsPath()).placedWidgets().size(), 1);
    EXPECT_FALSE(lastRemoved);

    findAction(host->contextMenu(small).get(), QStringLiteral("Remove Widget"))->trigger();
    EXPECT_TRUE(host->windows().empty());
    EXPECT_TRUE(lastRemoved);
    EXPECT_TRUE(WidgetHostSettings(settingsPath()).placedWidgets().isEmpty());
}

// The menu item starts unchecked. Triggering it writes a desktop entry of Type Application whose
// Exec line is the program path in double quotes, space kept inside.
TEST_F(WidgetHostTest, StartAtLoginWritesAndRemovesTheAutostartEntry) {
    auto host = makeHost();
    host->start();
    WidgetWindow *window = host->place(WidgetFamily::systemSmall);
    auto menu = host->contextMenu(window);
    QAction *login = findAction(menu.get(), QStringLiteral("Start at login"));
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->isChecked());
    login->trigger();
    ASSERT_TRUE(QFile::exists(autostartPath()));
    QSettings entry(autostartPath(), QSettings::IniFormat);
    EXPECT_EQ(entry.value(QStringLiteral("Desktop Entry/Type")).toString(), QStringLiteral("Application"));
    QFile file(autostartPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\nExec=\"/opt/my apps/lumquist-widgets\"\n"));

    // A fresh menu reads the state again, so its check mark reflects the written file; triggering
    // it once more deletes the file.
    menu = host->contextMenu(window);
    login = findAction(menu.get(), QStringLiteral("Start at login"));
    EXPECT_TRUE(login->isChecked());
    login->trigger();
    EXPECT_FALSE(QFile::exists(autostartPath()));
}

TEST(AutostartEntry, TheProgramIsOneQuotedArgumentWhateverItsCharacters) {
    const struct {
        const char *program;
        const char *exec;
    } cases[] = {
        {"/usr/bin/lumquist-widgets", R"("/usr/bin/lumquist-widgets")"},
        {"/home/a b/w", R"("/home/a b/w")"},
        {R"x(/x/"$(rm -rf ~)"`id`/w)x", R"x("/x/\\"\\$(rm -rf ~)\\"\\`id\\`/w")x"},
        {"/x/100%/w\\", R"("/x/100%%/w\\\\")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AutostartEntry::execArgument(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec))
            << c.program;
}

TEST_F(WidgetHostTest, TheAppsReloadRebuildsEveryWidgetAndAClickOpensTheRowOrTheWidget) {
    auto host = makeHost();
    std::vector<QUrl> opened;
    host->setURLOpener([&](const QUrl &url) { opened.push_back(url); });
    host->start();
    WidgetWindow *medium = host->place(WidgetFamily::systemMedium);
    WidgetWindow *small = host->place(WidgetFamily::systemSmall);
    EXPECT_EQ(textsOf(medium), QStringList({QStringLiteral("No Scans"), QStringLiteral("Open the app")}));
    // In the empty state no link exists, so a click on the small widget's centre reaches the
    // opener with nothing.
    click(small, QPointF(85, 85));
    EXPECT_TRUE(opened.empty()) << "the empty state opens nothing";

    const QList<PersistedScan> scans{{QStringLiteral("Newest"), QStringLiteral("n\n"), Date(700000000.125)},
                                     {QStringLiteral("Older"), QStringLiteral("o\n"), Date(690000000.5)}};
    storeScans(scans);
    // The app-side reload request reaches the host's listener; both widgets rebuild from the
    // stored scans, medium with both rows and small with the newest.
    WidgetCenter::shared().reloadAllTimelines();
    ASSERT_TRUE(MainQueue::runUntil([&] { return textsOf(medium).contains(QStringLiteral("Older")); }));
    ASSERT_TRUE(MainQueue::runUntil([&] { return textsOf(small).contains(QStringLiteral("Newest")); }));
    EXPECT_EQ(medium->timeline().entries.size(), 5u);

    // A click on the second row opens that row's scan. A click anywhere on the small widget, here
    // near its lower left, opens its widget-wide link to the newest scan. The opener receives them
    // in click order.
    const auto rows = linkFrames(medium);
    ASSERT_EQ(rows.size(), 2u);
    click(medium, rows[1].center());
    click(small, QPointF(10, 160));
    EXPECT_EQ(opened, std::vector<QUrl>({DeepLink::url(scans[1].date), DeepLink::url(scans[0].date)}));
}

TEST_F(WidgetHostTest, ReloadsAskedForBeforeOneRunsAreAnsweredByIt) {
    WidgetConfiguration counting = extensionWidget();
    int timelines = 0;
    // Wraps the plug-in's timeline provider with a counter and still calls the original, so
    // widgets get real timelines.
    counting.timeline = [&, timeline = counting.timeline](
                            const QVariantHash &parameters, const TimelineProviderContext &context,
                            std::function<void(Timeline<AnyTimelineEntry>)> done) {
        ++timelines;
        timeline(parameters, context, std::move(done));
    };
    WidgetHost host(counting, WidgetHostSettings(settingsPath()),
                    AutostartEntry(autostartPath(), QStringLiteral("lumquist-widgets")));
    host.start();
    for (const WidgetFamily family :
         {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge})
        host.place(family);
    // Placing the widgets has already asked for timelines; only the requests that follow are
    // counted.
    timelines = 0;
    for (int i = 0; i < 10; ++i)
        host.reloadAllTimelines();
    EXPECT_TRUE(MainQueue::runUntilIdle());
    // Ten reload requests in a row lead, once the queue is idle, to exactly one timeline per
    // widget, so pending requests are merged into a single reload.
    EXPECT_EQ(timelines, 3) << "one reload for the ten requests, one timeline per widget";
}

TEST_F(WidgetHostTest, AddedWidgetsCoverNoneWhileTheScreenHasRoomAndStillComeWhenItIsFull) {
    auto host = makeHost();
    host->start();
    WidgetWindow *first = host->place(WidgetFamily::systemMedium);
    // The first widget is moved to the top left corner of the screen's available area. Each later
    // medium and small widget must lie on that area and intersect no widget placed before it.
    const QRect screen = first->screen()->availableGeometry();
    first->move(screen.topLeft());
    std::vector<QRect> taken{first->geometry()};
    for (const WidgetFamily family : {WidgetFamily::systemMedium, WidgetFamily::systemSmall}) {
        const QRect added = host->place(family)->geometry();
        EXPECT_TRUE(screen.contains(added));
        for (const QRect &other : taken)
            EXPECT_FALSE(added.intersects(other)) << "a new widget covers another";
        taken.push_back(added);
    }
    // Placing continues up to 12 widgets, all large; place must keep returning a window even when
    // no free spot remains.
    while (host->windows().size() < 12)
        ASSERT_TRUE(host->place(WidgetFamily::systemLarge));
}

// The first widget stands the same 16 px from the screen's edges as the ones added after it.
TEST_F(WidgetHostTest, TheFirstWidgetKeepsTheMarginOfAddedOnes) {
    auto host = makeHost();
    host->start();
    host->placeFirstWidget();
    ASSERT_EQ(host->windows().size(), 1u);
    const WidgetWindow *first = host->windows().front();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected top left is the available area's origin plus 16 on both axes. The position is
    // saved as set, not left empty.
    EXPECT_EQ(first->pos(), screen.topLeft() + QPoint(16, 16));
    EXPECT_EQ(first->placedWidget().position, first->pos()) << "kept where it was placed";
}

// A widget saved on a screen that is gone (an unplugged monitor) comes back onto a screen there
// is; one that lies wholly on the screens stays where it was.
TEST(WidgetPlacement, ASavedPlaceOffEveryScreenComesBackOntoTheNearest) {
    // A rect lying within the screens' full geometries is kept, even under a panel or spanning two
    // screens. One that sticks out moves onto the nearest screen's available area, 16 in from the
    // edge it crossed, keeping each coordinate that already fits. Example: saved at x 2500 with
    // only the first screen left, x becomes 1920 - 16 - 170 = 1734 and y 400 stays. With no
    // screens known, the saved place comes back unchanged.
    const QSize size(170, 170);
    // Two screens side by side, each with a 30 px panel at its top.
    const std::vector<ScreenArea> two{{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)},
                                      {QRect(1920, 0, 1280, 1024), QRect(1920, 30, 1280, 994)}};
    const std::vector<ScreenArea> one{two.front()};
    const struct {
        const char *name;
        QPoint saved;
        std::vector<ScreenArea> screens;
        QPoint shown;
    } cases[] = {
        {"on the first screen", {100, 200}, one, {100, 200}},
        {"under the panel, still on the screen", {100, 0}, one, {100, 0}},
        {"across both screens", {1850, 300}, two, {1850, 300}},
        {"on the second screen, now unplugged", {2500, 400}, one, {1920 - 16 - 170, 400}},
        {"below the second screen's foot", {2000, 1030}, two, {2000, 1024 - 16 - 170}},
        {"far up and left of everything", {-5000, -3000}, two, {16, 30 + 16}},
        {"half off the right edge", {1830, 500}, one, {1920 - 16 - 170, 500}},
        {"no screens known", {2500, 400}, {}, {2500, 400}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleWidgetPlace(QRect(c.saved, size), c.screens, 16), c.shown);
    }
}

// Without a compositor the window is cut to its rounded shape and the desktop shows each of its
// pixels without their transparency: a pixel inside the shape that is not opaque shows dark.
TEST(WidgetWindow, WithoutACompositorEveryPixelInsideTheRoundedShapeIsOpaque) {
    const WidgetConfiguration &widget = extensionWidget();
    for (const WidgetFamily family : widget.families) {
        SCOPED_TRACE(widgetFamily::name(family).toStdString());
        // The window of each family is grabbed once its layout exists. Its mask must be non-empty
        // and differ from the full rectangle, so the corners are cut. Every pixel inside the mask
        // whose alpha is not 255 is counted.
        WidgetWindow window(widget, PlacedWidget{QStringLiteral("w"), family, {}, {}}, false);
        window.reloadTimeline();
        ASSERT_TRUE(MainQueue::runUntil([&] { return window.layout() != nullptr; }));
        const QRegion shape = window.mask();
        ASSERT_FALSE(shape.isEmpty()) << "cut to its shape";
        EXPECT_NE(shape, QRegion(window.rect())) << "the corners are cut off";
        const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), window.size());
        int seeThrough = 0;
        // QRect's bottom() and right() are inclusive, so the loops use <= to cover each
        // rectangle's last row and column.
        for (const QRect &part : shape)
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x)
                    seeThrough += qAlpha(picture.pixel(x, y)) != 255;
        EXPECT_EQ(seeThrough, 0) << "pixels inside the shape that show dark";
    }
}

namespace {
using XcbConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// Interns the atom by name, creating it if the server lacks it (only_if_exists is 0), and blocks
// for the reply. xcb allocates replies with malloc, hence the free deleter; no reply gives
// XCB_ATOM_NONE.
xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A window property as 32-bit values (atoms, cardinals); empty when unset.
std::vector<std::uint32_t> property32(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type) {
    // Asks for at most 64 32-bit units from the start of the property. No reply, or a format other
    // than 32, gives an empty list; an unset property reports format 0.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 64),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so it is divided by 4 to count 32-bit values.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// The shown top-level windows whose class is `name`.
std::vector<xcb_window_t> shownWindowsOf(xcb_connection_t *connection, const QByteArray &name) {
    // Without a window manager nothing reparents client windows, so the root's direct children are
    // the top-level windows themselves.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    std::vector<xcb_window_t> found;
    if (!tree)
        return found;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]),
                                            nullptr),
            &std::free);
        // Only windows mapped and viewable count as shown; unmapped and unviewable ones are
        // skipped.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> wmClass(
            xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                nullptr),
            &std::free);
        // WM_CLASS holds the instance name and the class name, each followed by a NUL. Matching
        // name plus NUL at the start selects windows whose instance name equals name exactly, not
        // ones that merely begin with it.
        if (wmClass && QByteArray(static_cast<const char *>(xcb_get_property_value(wmClass.get())),
                                  xcb_get_property_value_length(wmClass.get()))
                           .startsWith(name + '\0'))
            found.push_back(children[i]);
    }
    return found;
}
} // namespace

// On an X server of its own (Xvfb, no window manager), the host shows its first widget in a window
// that asks to be left out of the taskbar and the pager and to be on every workspace.
TEST(WidgetHostProgram, OnX11TheWidgetsSkipTheTaskbarAndPagerAndShowOnEveryWorkspace) {
    // Skipped when no Xvfb is installed.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "no Xvfb to show the widgets on";
    QProcess server;
    // The server picks a free display and writes its number.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted());
    QByteArray number;
    // With -displayfd 1 the server prints its display number and a newline on standard output once
    // it is ready. Output is gathered until a newline arrives, waiting up to 10 s for each read.
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    ASSERT_TRUE(number.contains('\n')) << "the X server gave no display";
    // An X display name is a colon followed by that number.
    const QByteArray display = ':' + number.trimmed();

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The host runs on that display through xcb, with its configuration, runtime, data and state
    // folders inside a temporary home, so it starts with no saved widgets.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("LUMQUIST_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("LUMQUIST_DATA_DIR"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("LUMQUIST_STATE_DIR"), home.filePath(QStringLiteral("state")));
    QProcess host;
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QStringLiteral(LUMQUIST_WIDGET_HOST),
               {QStringLiteral("--extension"), QStringLiteral(LUMQUIST_WIDGET_EXTENSION)});
    ASSERT_TRUE(host.waitForStarted());

    const XcbConnection connection(xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(connection.get()));
    std::vector<xcb_window_t> windows;
    QDeadlineTimer deadline(20000);
    // Looks for a shown window of the host's class for up to 20 s, stopping early if the host
    // exits; waitForFinished(50) doubles as a 50 ms pause between looks.
    while (windows.empty() && !deadline.hasExpired() && host.state() == QProcess::Running) {
        windows = shownWindowsOf(connection.get(), "lumquist-widgets");
        if (windows.empty())
            host.waitForFinished(50); // looks again shortly, unless the host ended
    }
    ASSERT_EQ(windows.size(), 1u) << "the first widget is shown";
    // _NET_WM_STATE must hold the skip-taskbar, skip-pager and below atoms.
    const auto states = property32(connection.get(), windows.front(),
                                   atomNamed(connection.get(), "_NET_WM_STATE"), XCB_ATOM_ATOM);
    for (const char *state :
         {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_BELOW"})
        EXPECT_NE(std::find(states.begin(), states.end(), atomNamed(connection.get(), state)), states.end())
            << state;
    // _NET_WM_DESKTOP must be exactly 0xFFFFFFFF, the EWMH value for a window shown on all
    // desktops.
    EXPECT_EQ(property32(connection.get(), windows.front(), atomNamed(connection.get(), "_NET_WM_DESKTOP"),
                         XCB_ATOM_CARDINAL),
              std::vector<std::uint32_t>{0xFFFFFFFF})
        << "on every workspace";

    // Both processes are ended and waited for before their QProcess objects are destroyed.
    host.kill();
    host.waitForFinished();
    server.terminate();
    server.waitForFinished();
}

TEST_F(WidgetHostTest, ASettingsFileClaimingHugeNumbersOfWidgetsIsReadOnlyToTheLimit) {
    WidgetHostSettings settings(settingsPath());
    const PlacedWidget widget{QStringLiteral("w"), WidgetFamily::systemSmall, {}, {}};
    // Saves one more widget than the limit, then overwrites the array's size key in the same file
    // with 100 000 000.
    settings.setPlacedWidgets(QList<PlacedWidget>(WidgetHostSettings::maxPlacedWidgets + 1, widget));
    QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("widgets/size"), 100'000'000);
    // Reading back yields exactly maxPlacedWidgets, so however large the stored count is, the list
    // is capped at the limit.
    EXPECT_EQ(settings.placedWidgets().size(), WidgetHostSettings::maxPlacedWidgets);
}

// --list prints four fixed lines describing the declaration and exits with 0.
TEST(WidgetHostProgram, ListsTheDeclarationAndRendersEveryFamilyAndStyle) {
    QProcess list;
    list.start(QStringLiteral(LUMQUIST_WIDGET_HOST), {QStringLiteral("--list")});
    ASSERT_TRUE(list.waitForFinished(30000));
    EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
    EXPECT_EQ(list.readAllStandardOutput(), "kind: LumquistWidget\ndisplay name: Lumquist\n"
                                            "description: Quick access to your saved scans\n"
                                            "families: small, medium, large\n");

    QTemporaryDir out;
    const struct {
        const char *family;
        QSize size;
    } families[] = {{"small", {340, 340}}, {"medium", {728, 340}}, {"large", {728, 764}}};
    // --render writes one PNG for each family and style. The small picture is 340 by 340, twice
    // the 170 by 170 small window.
    for (const auto &family : families)
        for (const char *style : {"1", "2"}) {
            const QString file = out.filePath(QStringLiteral("%1-%2.png").arg(family.family, style));
            QProcess render;
            render.start(QStringLiteral(LUMQUIST_WIDGET_HOST),
                         {QStringLiteral("--render"), QString::fromLatin1(family.family),
                          QStringLiteral("--style"), QString::fromLatin1(style), file});
            ASSERT_TRUE(render.waitForFinished(30000));
            EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
            EXPECT_EQ(QImage(file).size(), family.size) << family.family;
        }

    // An unknown family name fails with a nonzero exit code and leaves no output file behind.
    QProcess wrong;
    wrong.start(QStringLiteral(LUMQUIST_WIDGET_HOST),
                {QStringLiteral("--render"), QStringLiteral("huge"), out.filePath(QStringLiteral("x.png"))});
    ASSERT_TRUE(wrong.waitForFinished(30000));
    EXPECT_NE(wrong.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("x.png"))));
}

// The provider answers with two entries, dated now and 0.2 s later, and asks for reload at the
// end. reloadTimeline builds the first entry's view before returning.
TEST(WidgetWindow, AnEntryFallingDueRebuildsTheViewAndTheLastOneAsksForANewTimeline) {
    int timelines = 0;
    std::vector<int> built;
    WidgetConfiguration widget;
    widget.families = {WidgetFamily::systemSmall};
    widget.placeholder = [](const TimelineProviderContext &) {
        return AnyTimelineEntry{Date::now(), std::make_shared<const int>(-1)};
    };
    widget.timeline = [&](const QVariantHash &, const TimelineProviderContext &,
                          std::function<void(Timeline<AnyTimelineEntry>)> completion) {
        ++timelines;
        const double now = Date::now().timeIntervalSinceReferenceDate;
        completion(
            {{{Date(now), std::make_shared<const int>(0)}, {Date(now + 0.2), std::make_shared<const int>(1)}},
             TimelineReloadPolicy::atEnd});
    };
    widget.content = [&](const AnyTimelineEntry &entry, WidgetFamily) {
        built.push_back(*std::static_pointer_cast<const int>(entry.value));
        return Text(QString::number(built.back()));
    };
    WidgetWindow window(widget, PlacedWidget{QStringLiteral("w"), WidgetFamily::systemSmall, {}, {}});
    window.reloadTimeline();
    EXPECT_EQ(timelines, 1);
    EXPECT_EQ(built, std::vector<int>({0}));

    // When the second entry falls due its view is built. After that last entry the atEnd policy
    // asks for a second timeline, whose first entry is built at once, giving 0, 1, 0.
    ASSERT_TRUE(MainQueue::runUntil([&] { return timelines == 2; }));
    EXPECT_EQ(built, std::vector<int>({0, 1, 0})) << "the second entry, then the new timeline's first";
}

TEST(WidgetWindow, ATimelineAnsweredOnAnotherThreadIsTakenOnTheWindowsOwnAndOnlyWhileItLives) {
    std::vector<std::function<void(Timeline<AnyTimelineEntry>)>> asked;
    std::vector<std::thread::id> builtOn;
    WidgetConfiguration widget;
    widget.families = {WidgetFamily::systemSmall};
    widget.placeholder = [](const TimelineProviderContext &) { return AnyTimelineEntry{Date::now(), {}}; };
    // The provider keeps each completion without calling it, so the test decides when and on which
    // thread timelines arrive.
    widget.timeline = [&](const QVariantHash &, const TimelineProviderContext &,
                          std::function<void(Timeline<AnyTimelineEntry>)> completion) {
        asked.push_back(std::move(completion));
    };
    widget.content = [&](const AnyTimelineEntry &, WidgetFamily) {
        builtOn.push_back(std::this_thread::get_id());
        return Text(QStringLiteral("entry"));
    };
    const PlacedWidget placed{QStringLiteral("w"), WidgetFamily::systemSmall, {}, {}};
    auto kept = std::make_unique<WidgetWindow>(widget, placed);
    auto removed = std::make_unique<WidgetWindow>(widget, placed);
    kept->reloadTimeline();
    removed->reloadTimeline();
    // The second window is destroyed while its request is still open; its completion is called
    // afterwards all the same.
    removed.reset();
    // Both completions run on another thread. Only the living window builds a view, exactly once,
    // on the test's main thread, and takes the one-entry timeline.
    std::thread([&] {
        for (auto &answer : asked)
            answer({{{Date::now(), {}}}});
    }).join();
    EXPECT_TRUE(MainQueue::runUntil([&] { return !builtOn.empty(); }));
    EXPECT_TRUE(MainQueue::runUntilIdle());
    EXPECT_EQ(builtOn, std::vector<std::thread::id>({std::this_thread::get_id()}));
    EXPECT_EQ(kept->timeline().entries.size(), 1u);
}

// For an app link, open returns true at once and reports the outcome later through finished. Here
// starting the nonexistent program fails, giving (link, false).
TEST(AppLinkOpener, OnlyTheAppsOwnLinksGoToTheAppAndNothingWaitsForIt) {
    // No app runs in this process's folders, and the program to start does not exist: a link of
    // the app is tried, in the event loop, and fails; any other link is refused before anything
    // is tried.
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("started"));
    AppLinkOpener opener(QStringLiteral("/nonexistent/lumquist"));
    std::vector<std::pair<QUrl, bool>> finished;
    QObject::connect(&opener, &AppLinkOpener::finished,
                     [&](const QUrl &url, bool opened) { finished.emplace_back(url, opened); });
    const QUrl link(QStringLiteral("lumquist://deeplink/700000000.5"));
    EXPECT_TRUE(opener.open(link));
    EXPECT_TRUE(finished.empty()) << "the click waited for the app";
    EXPECT_TRUE(MainQueue::runUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, (std::vector<std::pair<QUrl, bool>>{{link, false}}));

    // Links of other schemes make open return false at once; no further finished signal follows,
    // and nothing is started, as the absent marker file shows.
    EXPECT_FALSE(opener.open(QUrl(QStringLiteral("file:///bin/sh"))));
    EXPECT_FALSE(opener.open(QUrl(QStringLiteral("https://example.com/;touch ") + marker)));
    EXPECT_TRUE(MainQueue::runUntilIdle());
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_FALSE(QFile::exists(marker));
}

// With a single-instance app listening in this process, the link is delivered through received and
// finished reports true, even though the program path does not exist.
TEST(AppLinkOpener, HandsTheLinkToTheRunningApp) {
    ui::SingleInstance app;
    ASSERT_EQ(app.start(QUrl()), ui::SingleInstance::Start::Running);
    std::vector<QUrl> received;
    QObject::connect(&app, &ui::SingleInstance::received, [&](const QUrl &url) { received.push_back(url); });
    AppLinkOpener opener(QStringLiteral("/nonexistent/lumquist"));
    bool opened = false;
    QObject::connect(&opener, &AppLinkOpener::finished, [&](const QUrl &, bool ok) { opened = ok; });
    const QUrl link(QStringLiteral("lumquist://deeplink/700000000.5"));
    ASSERT_TRUE(opener.open(link));
    EXPECT_TRUE(MainQueue::runUntil([&] { return opened && !received.empty(); }));
    EXPECT_EQ(received, std::vector<QUrl>({link}));
}
