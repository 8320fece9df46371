/*
 * Tests the ui layer that the app's screens are built on. This covers view controller life cycles
 * under navigation, presentation and root replacement. It covers keyboard focus and shortcuts
 * under presented layers, and how alerts draw, answer keys and capitalise text. It also covers
 * window placement and storyboards, and behaviour seen only from separate processes through a
 * helper program: single-instance start-up, scaled screens and a lost display. Recorder writes
 * each life-cycle call into a shared list that take drains, and KeyboardScreen counts button
 * presses. Transitions finish later on the main queue, so tests pump it until a condition holds.
 */
#include "DispatchQueue.h"
#include "MainQueue.h"
#include "TestEnvironment.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/PermissionsPage.h"
#include "ui/Storyboard.h"
#include "ui/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Records its life cycle into a shared log.
class Recorder : public ui::ViewController {
    Q_OBJECT
public:
    // The log is held by reference and written again in the destructor, so it must outlive every
    // recorder. Tests declare it before the window for that reason.
    Recorder(QString name, QStringList &log) : name(std::move(name)), log(log) {}
    // The destroyed entry shows when a container has really released the controller, not just
    // hidden it.
    ~Recorder() override { log.append(name + QStringLiteral(".destroyed")); }

protected:
    void viewDidLoad() override { log.append(name + QStringLiteral(".didLoad")); }
    void viewWillAppear(bool) override { log.append(name + QStringLiteral(".willAppear")); }
    void viewDidAppear(bool) override { log.append(name + QStringLiteral(".didAppear")); }
    void viewWillDisappear(bool) override { log.append(name + QStringLiteral(".willDisappear")); }
    void viewDidDisappear(bool) override { log.append(name + QStringLiteral(".didDisappear")); }

private:
    QString name;
    QStringList &log;
};

// A screen that reads its view once it has gone, as screens read their outlets.
class ViewReader : public Recorder {
    Q_OBJECT
public:
    using Recorder::Recorder;

protected:
    // Reading view() after disappearing would load a fresh view, logging didLoad a second time, if
    // the container had dropped the view before the controller.
    void viewDidDisappear(bool animated) override {
        Recorder::viewDidDisappear(animated);
        view();
    }
};

QStringList take(QStringList &log) {
    // This returns the entries so far and leaves the log empty, so each expectation sees only what
    // happened since the previous take.
    return std::exchange(log, {});
}

// Shows `window` with a navigation stack as its root, holding screen "a".
ui::NavigationController *showStack(ui::Window &window, QStringList &log) {
    // Setting a navigation controller as root and making the window visible logs a.didLoad,
    // a.willAppear and a.didAppear straight away, as the first lifecycle test checks.
    auto navigation = std::make_unique<ui::NavigationController>(std::make_unique<Recorder>("a", log));
    ui::NavigationController *stack = navigation.get();
    window.setRootViewController(std::move(navigation));
    window.makeKeyAndVisible();
    return stack;
}

// A screen of a text field and two buttons, which counts the presses of its buttons.
class KeyboardScreen : public ui::ViewController {
    Q_OBJECT
public:
    // This stays null until the view is loaded.
    QLineEdit *field = nullptr;
    QList<QPushButton *> buttons;
    // Buttons of this screen add to this count; the focus tests compare the counts of the layer
    // and the screen beneath.
    int presses = 0;

protected:
    void loadView() override {
        // The widgets are children of this view, so they are freed with it.
        auto *view = new QWidget;
        auto *layout = new QVBoxLayout(view);
        field = new QLineEdit(view);
        layout->addWidget(field);
        for (const char *title : {"First", "Second"}) {
            auto *button = new QPushButton(QString::fromLatin1(title), view);
            // With this as the context, the connection goes away with the screen.
            connect(button, &QPushButton::clicked, this, [this] { ++presses; });
            layout->addWidget(button);
            // The buttons are kept in the order First, Second, so front() is First and back() is
            // Second.
            buttons.append(button);
        }
        setView(view);
    }
};

bool inside(const QWidget *widget, const QWidget *container) {
    // A null widget is never inside; a widget counts as inside itself.
    return widget && (widget == container || container->isAncestorOf(widget));
}

// A key as the user presses it: through the window system to the focused widget, shortcuts first.
void press(ui::Window &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The key goes to the window rather than to a widget, so shortcuts and focus handling act as
    // they would for a real key press.
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

// The text field of `alert` that capitalises each word, its view made.
QLineEdit *wordsField(ui::AlertController &alert) {
    // No configuration callback is given; only the Words capitalisation is set.
    alert.addTextField({}, ui::AlertController::Autocapitalization::Words);
    // Loading the view makes the field exist as a widget before it is returned.
    alert.view();
    return alert.textFields().front();
}

} // namespace

TEST(UiLifecycle, NavigationCallsAppearanceInOrder) {
    QStringList log;
    ui::Window window;
    ui::NavigationController *stack = showStack(window, log);
    EXPECT_EQ(take(log), QStringList({"a.didLoad", "a.willAppear", "a.didAppear"}));

    // An animated push makes only b.didLoad and the two will-calls at once; the did-calls wait for
    // the animation on the main queue.
    stack->pushViewController(std::make_unique<Recorder>("b", log), true);
    EXPECT_EQ(take(log), QStringList({"b.didLoad", "a.willDisappear", "b.willAppear"}));
    MainQueue::runUntilIdle();
    EXPECT_EQ(take(log), QStringList({"a.didDisappear", "b.didAppear"}));
    EXPECT_TRUE(stack->navigationBar()->backButton()->isVisibleTo(stack->view()));

    stack->navigationBar()->backButton()->click();
    EXPECT_EQ(take(log), QStringList({"b.willDisappear", "a.willAppear"}));
    MainQueue::runUntilIdle();
    // b is destroyed only after its didDisappear and a's didAppear.
    EXPECT_EQ(take(log), QStringList({"b.didDisappear", "a.didAppear", "b.destroyed"}));
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    // Popping the last screen leaves the root in place.
    stack->popViewController(false); // the root stays
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST(UiLifecycle, AViewGoesWithItsControllerNeverBefore) {
    QStringList log;
    QPointer<ui::ViewController> popped;
    QPointer<QWidget> poppedView;
    {
        ui::Window window;
        ui::NavigationController *stack = showStack(window, log);
        stack->pushViewController(std::make_unique<ViewReader>("b", log), false);
        MainQueue::runUntilIdle();
        popped = stack->topViewController();
        poppedView = popped->view();
        stack->popViewController(false);
        // The log is cleared here so that a second b.didLoad, logged after the window closes,
        // would stand out.
        take(log);
    } // the window closes while the pop is still under way
    // Right after the window closes, the screen either is gone already or still has its view. It
    // must never be alive without one.
    EXPECT_TRUE(popped.isNull() || popped->isViewLoaded()) << "the popped screen lives on without its view";
    MainQueue::runUntilIdle();
    EXPECT_FALSE(log.contains("b.didLoad")) << "the popped screen loaded its view a second time";
    EXPECT_TRUE(popped.isNull());
    EXPECT_TRUE(poppedView.isNull());
}

// A container can let a controller go in three ways: a pop, a dismissal, and a replaced root. Each
// must destroy the controller's view along with it.
TEST(UiLifecycle, ContainersLeaveNoViewOfAControllerTheyLetGo) {
    QStringList log;
    ui::Window window;
    ui::NavigationController *stack = showStack(window, log);

    stack->pushViewController(std::make_unique<Recorder>("b", log), true);
    MainQueue::runUntilIdle();
    QPointer<QWidget> popped = stack->topViewController()->view();
    stack->popViewController(true);
    ASSERT_TRUE(MainQueue::runUntil([&] { return log.contains("b.destroyed"); }));
    EXPECT_TRUE(popped.isNull()) << "a popped screen's view stays in the stack";

    bool presented = false;
    stack->present(std::make_unique<Recorder>("p", log), false, [&] { presented = true; });
    ASSERT_TRUE(MainQueue::runUntil([&] { return presented; }));
    QPointer<QWidget> layer = stack->presentedViewController()->view();
    stack->dismiss(false);
    // A dismissal without animation destroys the presented screen at once.
    EXPECT_TRUE(log.contains("p.destroyed"));
    EXPECT_TRUE(layer.isNull()) << "a dismissed screen's view stays in the window";

    QPointer<QWidget> oldRoot = stack->view();
    window.setRootViewController(std::make_unique<Recorder>("c", log));
    EXPECT_TRUE(log.contains("a.destroyed"));
    EXPECT_TRUE(oldRoot.isNull()) << "a replaced root's view stays in the window";
    // Only the window's direct children are counted, so the new root's view must be the only layer
    // left.
    const auto layers = window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(layers, QList<QWidget *>{window.rootViewController()->view()});
}

TEST(UiLifecycle, PresentationFullScreenAndOverContext) {
    QStringList log;
    ui::Window window;
    window.setRootViewController(std::make_unique<Recorder>("root", log));
    window.makeKeyAndVisible();
    ui::ViewController *root = window.rootViewController();
    take(log);

    bool presented = false;
    root->present(std::make_unique<Recorder>("full", log), false, [&] { presented = true; });
    // The presented screen loads and starts to appear before the presenter starts to disappear.
    EXPECT_EQ(take(log), QStringList({"full.didLoad", "full.willAppear", "root.willDisappear"}));
    ASSERT_TRUE(MainQueue::runUntil([&] { return presented; }));
    EXPECT_EQ(take(log), QStringList({"full.didAppear", "root.didDisappear"}));
    // The presenter's view is hidden once a full-screen presentation completes.
    EXPECT_FALSE(root->view()->isVisible()) << "a full-screen presentation hides what is beneath";

    // A second presentation from the same context is refused.
    root->present(std::make_unique<Recorder>("refused", log), false);
    // The refused screen is destroyed without ever loading its view, because it logs nothing else.
    EXPECT_EQ(take(log), QStringList({"refused.destroyed"}));

    bool dismissed = false;
    root->presentedViewController()->dismiss(true, [&] { dismissed = true; });
    EXPECT_EQ(take(log), QStringList({"full.willDisappear", "root.willAppear"}));
    ASSERT_TRUE(MainQueue::runUntil([&] { return dismissed; }));
    // The presented screen is destroyed only after both did-calls.
    EXPECT_EQ(take(log), QStringList({"full.didDisappear", "root.didAppear", "full.destroyed"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    auto overlay = std::make_unique<Recorder>("over", log);
    overlay->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    root->present(std::move(overlay), true);
    ASSERT_TRUE(MainQueue::runUntil([&] { return log.contains("over.didAppear"); }));
    // An over-context presentation never sends the presenter willDisappear.
    EXPECT_FALSE(log.contains("root.willDisappear")) << "the presenter stays on screen beneath";
    EXPECT_TRUE(root->view()->isVisible());
}

TEST(UiNavigation, NoWayBackPopsAScreenFromUnderWhatIsPresented) {
    const struct {
        const char *way;
        std::function<void(ui::NavigationController &)> goBack;
    } ways[] = {
        {"Alt+Left",
         [](ui::NavigationController &stack) {
             // Alt+Left goes through the window, where shortcuts are matched.
             QTest::keyClick(stack.view()->window(), Qt::Key_Left, Qt::AltModifier);
         }},
        {"the mouse's back button",
         [](ui::NavigationController &stack) {
             QWidget *screen = stack.topViewController()->view();
             const QPointF at(screen->rect().center());
             // The event is a release of the mouse's back button; no buttons are still held
             // afterwards, hence NoButton.
             QMouseEvent release(QEvent::MouseButtonRelease, at, screen->mapToGlobal(at), Qt::BackButton,
                                 Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(screen, &release);
         }},
        {"the Back button",
         [](ui::NavigationController &stack) { stack.navigationBar()->backButton()->click(); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        QStringList log;
        ui::Window window;
        ui::NavigationController *stack = showStack(window, log);
        // The window is activated so that keys sent to it reach shortcuts.
        window.activateWindow();
        stack->pushViewController(std::make_unique<Recorder>("b", log), false);
        MainQueue::runUntilIdle();
        auto alert = std::make_unique<ui::AlertController>("Text copied", "");
        alert->addAction({"OK", ui::AlertController::ActionStyle::Default, {}});
        ui::AlertController *shown = alert.get();
        stack->topViewController()->present(std::move(alert), false);
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return shown->appearance() == ui::ViewController::Appearance::Appeared; }));

        w.goBack(*stack);
        // A shortcut clicks the button once it has shown it pressed.
        MainQueue::runUntil([&] { return !stack->navigationBar()->backButton()->isDown(); });
        // Letting the queue go idle lets any pop that did start finish before the stack is
        // counted.
        MainQueue::runUntilIdle();
        EXPECT_EQ(stack->viewControllers().size(), 2u) << "the screen under the alert was popped";
        // The alert is still the window's top controller, so it was not dismissed either.
        EXPECT_EQ(window.topViewController(), shown);

        // Once the alert has gone, the same way leads back.
        shown->chooseAction("OK");
        ASSERT_TRUE(MainQueue::runUntil([&] { return !stack->presentedViewController(); }));
        w.goBack(*stack);
        ASSERT_TRUE(MainQueue::runUntil([&] { return log.contains("b.destroyed"); }));
        EXPECT_EQ(stack->viewControllers().size(), 1u);
    }
}

TEST(UiNavigation, TheTitleIsCentredOnTheBarWhicheverButtonsShow) {
    const struct {
        bool back;
        QString right;
    } cases[] = {{true, ""}, {true, "Save"}, {false, "Done"}, {false, ""}};
    for (const auto &c : cases) {
        // The trace names the case, for example "Save with Back".
        SCOPED_TRACE(c.right.toStdString() + (c.back ? " with Back" : " without Back"));
        ui::NavigationBar bar;
        bar.resize(600, 44);
        bar.titleLabel()->setText("Downloaded Translators");
        bar.show();
        // Button visibility is set after show(), as a screen would change it while already on
        // screen.
        bar.backButton()->setVisible(c.back);
        bar.rightButton()->setText(c.right);
        bar.rightButton()->setVisible(!c.right.isEmpty());
        // Posted layout requests are run so that the geometry read next is up to date.
        QCoreApplication::sendPostedEvents();
        const QRect title = bar.titleLabel()->geometry();
        // The bar is 600 wide, so its centre x is 299; the title's centre must be the same
        // whichever buttons show.
        EXPECT_EQ(title.center().x(), bar.rect().center().x());
        for (const QPushButton *button : {bar.backButton(), bar.rightButton()})
            if (button->isVisible()) {
                // Any visible button must lie clear of the title.
                EXPECT_FALSE(title.intersects(button->geometry())) << button->text().toStdString();
            }
    }
}

TEST(UiFocus, APresentedLayerHoldsTheKeyboardAndGivesItBack) {
    ui::Window window;
    // Screens here count their own presses, so a key that reaches the wrong screen shows up in the
    // wrong count.
    auto navigation = std::make_unique<ui::NavigationController>(std::make_unique<KeyboardScreen>());
    ui::NavigationController *stack = navigation.get();
    window.setRootViewController(std::move(navigation));
    window.makeKeyAndVisible();
    window.activateWindow();
    // Waiting for an active window makes focus changes and key events take effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto pushed = std::make_unique<KeyboardScreen>();
    KeyboardScreen *beneath = pushed.get();
    stack->pushViewController(std::move(pushed), false);
    MainQueue::runUntilIdle();
    beneath->field->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), beneath->field);

    auto presented = std::make_unique<KeyboardScreen>();
    presented->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    KeyboardScreen *layer = presented.get();
    beneath->present(std::move(presented), true);
    // Focus moves into the layer as soon as it is presented, before its animation ends.
    EXPECT_TRUE(inside(QApplication::focusWidget(), layer->view())) << "the layer has the keyboard at once";
    ASSERT_TRUE(
        MainQueue::runUntil([&] { return layer->appearance() == ui::ViewController::Appearance::Appeared; }));

    // Tab, Shift+Tab and the arrows go round the layer's own controls, and never beneath.
    QSet<QWidget *> reached;
    // Four Tabs go once round the three controls and back to the start, then Backtab and the
    // arrows go the other way. No key in this sequence may leave the layer.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab,
                              Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
        press(window, key);
        ASSERT_TRUE(inside(QApplication::focusWidget(), layer->view()))
            << "focus went to "
            << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                      : "nothing");
        reached.insert(QApplication::focusWidget());
    }
    // Only the field and the two buttons can take focus, so three distinct widgets are reached.
    EXPECT_EQ(reached.size(), 3) << "the field and both buttons";
    // At most ten Tabs are tried, so a focus cycle that never reaches the button fails the
    // assertion below instead of hanging.
    for (int i = 0; i < 10 && QApplication::focusWidget() != layer->buttons.front(); ++i)
        press(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), layer->buttons.front());
    press(window, Qt::Key_Space);
    EXPECT_EQ(layer->presses, 1) << "Space presses the layer's focused button";
    // A typed letter must not reach the field of the screen beneath.
    press(window, Qt::Key_X);
    EXPECT_EQ(beneath->presses, 0);
    EXPECT_EQ(beneath->field->text(), "");

    // A screen beneath that asks for the keyboard does not get it while the layer is up.
    beneath->buttons.back()->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(inside(QApplication::focusWidget(), layer->view()));

    // No shortcut acts beneath, but Ctrl+Q quits.
    QSignalSpy back(stack->navigationBar()->backButton(), &QPushButton::pressed);
    press(window, Qt::Key_Left, Qt::AltModifier);
    MainQueue::runUntilIdle();
    EXPECT_EQ(back.count(), 0) << "the Back button beneath took its shortcut";
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    QShortcut *quit = nullptr;
    // Ctrl+Q is searched for among the window's shortcuts; if several match, the last one found is
    // used.
    for (QShortcut *shortcut : window.findChildren<QShortcut *>())
        if (shortcut->keys().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)))
            quit = shortcut;
    ASSERT_TRUE(quit);
    QSignalSpy quits(quit, &QShortcut::activated);
    press(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits.count(), 1);

    layer->dismiss(false);
    // Focus goes to the last widget the screen beneath asked for, not to the field that held focus
    // before the layer.
    EXPECT_EQ(QApplication::focusWidget(), beneath->buttons.back())
        << "the keyboard goes where the screen beneath last asked for it";
    press(window, Qt::Key_Space);
    EXPECT_EQ(beneath->presses, 1);

    // Without a layer, Tab goes round the screen as before, and the back shortcut works.
    press(window, Qt::Key_Tab);
    // Tab moves within the navigation stack's view again.
    EXPECT_TRUE(inside(QApplication::focusWidget(), stack->view()));
    press(window, Qt::Key_Left, Qt::AltModifier);
    // Alt+Left now pops, so the stack shrinks back to its root.
    ASSERT_TRUE(MainQueue::runUntil([&] { return stack->viewControllers().size() == 1; }));
}

TEST(UiFocus, FocusComesBackWhereItWasWhenALayerGoes) {
    ui::Window window;
    auto root = std::make_unique<KeyboardScreen>();
    KeyboardScreen *screen = root.get();
    window.setRootViewController(std::move(root));
    window.makeKeyAndVisible();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The second button takes focus first; each alert must give focus back to it.
    screen->buttons.back()->setFocus(Qt::TabFocusReason);
    // Both an over-context and a full-screen presentation are tried on the same screen. The second
    // round starts from the focus that the first round gave back.
    for (const auto style :
         {ui::ModalPresentationStyle::OverCurrentContext, ui::ModalPresentationStyle::FullScreen}) {
        auto alert = std::make_unique<ui::AlertController>("Title", "Message");
        alert->modalPresentationStyle = style;
        alert->addAction({"OK", ui::AlertController::ActionStyle::Default, {}});
        alert->addAction({"Cancel", ui::AlertController::ActionStyle::Cancel, {}});
        ui::AlertController *shown = alert.get();
        screen->present(std::move(alert), true);
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return shown->appearance() == ui::ViewController::Appearance::Appeared; }));
        EXPECT_TRUE(inside(QApplication::focusWidget(), shown->view()));
        // Escape dismisses the alert.
        press(window, Qt::Key_Escape);
        ASSERT_TRUE(MainQueue::runUntil([&] { return !screen->presentedViewController(); }));
        EXPECT_EQ(QApplication::focusWidget(), screen->buttons.back());
    }
}

// Every frame of an alert's coming and going that shows its panel shows its words too: the
// backdrop's dimming tells how far the alert shows, and its title must show as far.
TEST(UiAlert, NoFrameShowsTheAlertAsABlankBox) {
    ui::Window window;
    window.resize(640, 520);
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The image is grabbed from the screen, so it shows what is actually drawn on the window.
    const auto screenFrame = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };
    // The pixel at (5, 5), before any alert, is the baseline for measuring the backdrop's dimming.
    const int beneath = screenFrame().pixelColor(5, 5).lightness();
    auto alert = std::make_unique<ui::AlertController>("Text copied", "Text copied to clipboard");
    alert->addAction({"OK", ui::AlertController::ActionStyle::Default, {}});
    ui::AlertController *shown = alert.get();
    window.rootViewController()->present(std::move(alert), true);
    // The title label is looked up by its object name.
    QLabel *title = shown->view()->findChild<QLabel *>("alertTitle");
    ASSERT_TRUE(title);
    // The title's area is taken once, in window coordinates, before any frame is measured.
    const QRect titleArea(title->mapTo(&window, QPoint()), title->size());
    int frames = 0;
    int shownFrames = 0;
    int blankFrames = 0;
    bool dismissing = false;
    // The loop stops at 200 frames, so an alert that never leaves cannot hang the test.
    while (frames < 200) {
        QTest::qWait(10); // a frame or so
        const QImage frame = screenFrame();
        // Dimming is how much darker the corner pixel has become than the baseline; it grows as
        // the alert shows.
        const int dimming = beneath - frame.pixelColor(5, 5).lightness();
        int darkest = 255;
        int lightest = 0;
        for (int y = titleArea.top(); y <= titleArea.bottom(); ++y)
            for (int x = titleArea.left(); x <= titleArea.right(); ++x) {
                darkest = std::min(darkest, frame.pixelColor(x, y).lightness());
                lightest = std::max(lightest, frame.pixelColor(x, y).lightness());
            }
        ++frames;
        // A frame counts as showing the alert once the corner has darkened by at least 4. It
        // counts as blank when the title's spread of lightness is below the dimming. For example,
        // a dimming of 30 with a spread of 10 means a blank frame.
        if (dimming >= 4) {
            ++shownFrames;
            blankFrames += lightest - darkest < dimming;
        }
        // Dismissal starts once the alert has fully appeared, so frames of both its coming and its
        // going are measured.
        if (!dismissing && shown->appearance() == ui::ViewController::Appearance::Appeared) {
            dismissing = true;
            shown->chooseAction("OK");
        } else if (dismissing && !window.rootViewController()->presentedViewController()) {
            break;
        }
    }
    // More than two measured frames are needed for the check to mean anything.
    EXPECT_GT(shownFrames, 2);
    EXPECT_EQ(blankFrames, 0) << "of " << shownFrames << " frames showing the alert";
}

TEST(UiAlert, KeysChooseTheDefaultAndCancelActionsAfterDismissal) {
    const struct {
        int key;
        const char *chosen;
    } cases[] = {{Qt::Key_Return, "Save"}, {Qt::Key_Enter, "Save"}, {Qt::Key_Escape, "Cancel"}};
    for (const auto &c : cases) {
        ui::Window window;
        window.setRootViewController(std::make_unique<ui::ViewController>());
        window.makeKeyAndVisible();
        QStringList chosen;
        auto alert = std::make_unique<ui::AlertController>("Save scan", "Enter a title");
        // The callback configures the field; here it sets the placeholder checked below.
        alert->addTextField([](QLineEdit &field) { field.setPlaceholderText("Title"); },
                            ui::AlertController::Autocapitalization::Words);
        alert->addAction({"Save", ui::AlertController::ActionStyle::Default, [&] { chosen.append("Save"); }});
        alert->addAction(
            {"Cancel", ui::AlertController::ActionStyle::Cancel, [&] { chosen.append("Cancel"); }});
        ui::AlertController *shown = alert.get();
        window.rootViewController()->present(std::move(alert), true);
        ASSERT_TRUE(MainQueue::runUntil(
            [&] { return shown->appearance() == ui::ViewController::Appearance::Appeared; }));
        QLineEdit *field = shown->textFields().front();
        EXPECT_EQ(field->placeholderText(), "Title");

        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        // The key goes straight to the text field, where the alert must take Return, Enter and
        // Escape.
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &press); // a second key press chooses nothing more
        // The handler has not run yet, so it runs only after the alert's dismissal.
        EXPECT_TRUE(chosen.isEmpty()) << "the handler runs after the dismissal";
        ASSERT_TRUE(MainQueue::runUntil([&] { return !chosen.isEmpty(); }));
        // Exactly one action ran, despite the two presses.
        EXPECT_EQ(chosen, QStringList{c.chosen});
        EXPECT_EQ(window.rootViewController()->presentedViewController(), nullptr);
    }
}

TEST(UiAlert, WordCapitalisationIsASuggestionTheUserCanUndo) {
    // Keys as typed: a letter, or a named key in brackets.
    const struct {
        const char *typed;
        const char *field;
    } cases[] = {
        {"my receipt  x", "My Receipt  X"},
        {"ebay receipt", "Ebay Receipt"},
        {"e[Backspace]eBay receipt", "eBay Receipt"}, // the capital deleted and typed again in lower case
        {"ebay[Home][Shift+Right]e", "ebay"},         // typed over the selected capital
        {"ab[Home][Del]a", "ab"},                     // a capital deleted after the cursor
        {"x[Backspace]y", "Y"},                       // another letter is capitalised again
        {"Ab c", "Ab C"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ui::AlertController alert("t", "m");
        QLineEdit *field = wordsField(alert);
        const QString typed = QString::fromUtf8(c.typed);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // A bracket starts a named key; any other character is typed as a key of its own.
            if (typed[i] != u'[') {
                QTest::keyClick(field, typed[i].toLatin1());
                continue;
            }
            const qsizetype close = typed.indexOf(u']', i);
            // The text between the brackets is read as a key sequence name, for example
            // "Shift+Right".
            const QKeySequence named(typed.mid(i + 1, close - i - 1));
            QTest::keySequence(field, named);
            // i jumps to the closing bracket, so the loop goes on after it.
            i = close;
        }
        EXPECT_EQ(field->text(), QString::fromUtf8(c.field));
    }
}

TEST(UiAlert, UndoAfterAnAutomaticCapitalGivesBackTheLetterAsTyped) {
    ui::AlertController alert("t", "m");
    QLineEdit *field = wordsField(alert);
    QTest::keyClick(field, 'e');
    // The first letter of a word is capitalised as it is typed.
    EXPECT_EQ(field->text(), "E");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    // One undo removes only the automatic capital and keeps the letter as typed.
    EXPECT_EQ(field->text(), "e");
    QTest::keyClicks(field, "Bay r");
    EXPECT_EQ(field->text(), "eBay R");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "eBay r");
    QTest::keyClicks(field, "eceipt");
    EXPECT_EQ(field->text(), "eBay receipt");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    // After the automatic capital's undo, later undos go back as ordinary typing would, removing
    // "eceipt" and leaving "eBay r".
    EXPECT_EQ(field->text(), "eBay r") << "the letters typed after the undo go as typing goes";
}

TEST(UiAlert, AnAutomaticCapitalIsTheLettersTitleCaseOneCharacterForOne) {
    const struct {
        const char *typed;
        const char *field;
    } cases[] = {
        {"ß", "ß"},         // no capital of one character
        {"ǆemal", "ǅemal"}, // the title case, not the upper case "Ǆ"
        {"ǳ", "ǲ"},         {"ĳ", "Ĳ"},
        {"é", "É"},         {"𐐨", "𐐀"}, // beyond the first plane: two code units, one character
        {"ŉ", "ŉ"},                     // its capital would be two characters
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ui::AlertController alert("t", "m");
        QLineEdit *field = wordsField(alert);
        const QString typed = QString::fromUtf8(c.typed);
        // Each code point is sent as one key event. For example, "𐐨" arrives as a single event
        // even though it is two UTF-16 code units.
        for (const char32_t codePoint : typed.toUcs4()) {
            const QString key = QString::fromUcs4(&codePoint, 1);
            // With Key_unknown, only the event's text carries the character, so letters missing
            // from any keyboard layout can be typed.
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, key, Qt::NoModifier);
        }
        EXPECT_EQ(field->text(), QString::fromUtf8(c.field));
    }
}

TEST(UiWindow, OpensWithinTheFreeAreaOfItsScreen) {
    // The frame adds 8 to the width and 40 to the height. For a 1280x720 area this gives a window
    // of 960x680, since 720 - 36 - 4 = 680.
    const QMargins frame(4, 36, 4, 4);
    const struct {
        const char *screen;
        QRect available;
        QSize size;
        QSize minimum;
    } cases[] = {
        {"1920x1080 at a scale of 1.5", QRect(0, 0, 1280, 720), QSize(960, 680), QSize(640, 520)},
        {"1366x768 under a top panel", QRect(0, 27, 1366, 741), QSize(960, 701), QSize(640, 520)},
        {"800x600", QRect(0, 0, 800, 600), QSize(792, 560), QSize(640, 520)},
        {"3840x2160", QRect(0, 0, 3840, 2160), QSize(960, 720), QSize(640, 520)},
        {"a second screen over a bottom panel", QRect(1920, 0, 1280, 690), QSize(960, 650), QSize(640, 520)},
        {"640x480", QRect(0, 0, 640, 480), QSize(632, 440), QSize(632, 440)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        // placementIn is computed from the area and frame alone, so no real screen is needed.
        const ui::Window::Placement placement = ui::Window::placementIn(c.available, frame);
        EXPECT_EQ(placement.geometry.size(), c.size);
        EXPECT_EQ(placement.minimumSize, c.minimum);
        // The window, with its frame added, must stay inside the free area, as in the 800x600
        // case: 792 + 8 = 800 and 560 + 40 = 600.
        EXPECT_TRUE(c.available.contains(placement.geometry.marginsAdded(frame)))
            << "the frame reaches out of the free area";
    }
}

// The window as the app opens it, on a 1920x1080 screen at a scale of 1.5 (1280x720 logical).
TEST(UiWindow, OnAScaledScreenTheWholeWindowIsOnIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile config(folder.filePath("screens.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The offscreen platform reads one 1920x1080 screen from this file.
    config.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                  "logicalDpi": 96, "logicalBaseDpi": 96}]})");
    config.close();
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    // At a scale of 1.5, that screen becomes 1280x720 logical pixels for the helper.
    environment.insert("QT_SCALE_FACTOR", "1.5");
    helper.setProcessEnvironment(environment);
    helper.start(TestEnvironment::helperPath(), {"window-placement"});
    // The helper gets up to 30 seconds.
    ASSERT_TRUE(helper.waitForFinished(30000));
    // The helper prints three lines: the screen area, the window geometry and the minimum size.
    const QStringList lines =
        QString::fromUtf8(helper.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // If the line count is wrong, the helper's stderr is shown.
    ASSERT_EQ(lines.size(), 3) << helper.readAllStandardError().toStdString();
    const auto rect = [&](int line) {
        // The first word of a rect line is its label; mid(1) drops it, leaving x, y, width and
        // height.
        const QStringList numbers = lines[line].split(' ').mid(1);
        return QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
    };
    EXPECT_EQ(rect(0), QRect(0, 0, 1280, 720));
    EXPECT_TRUE(rect(0).contains(rect(1))) << lines[1].toStdString();
    EXPECT_EQ(rect(1).width(), 960);
    // The frame's bottom margin of 4 must still fit above the last logical row, 719.
    EXPECT_LE(rect(1).bottom() + 4, 719) << "no room for the frame's bottom";
    EXPECT_EQ(lines[2], "minimum 640 520");
}

TEST(UiStoryboard, InstantiatesTheBuildersClassesByIdentifier) {
    QStringList asked;
    const ui::Storyboard::Builder build =
        [&](const QString &className) -> std::unique_ptr<ui::ViewController> {
        asked.append(className);
        if (className != "PlainScreen")
            return nullptr;
        return std::make_unique<ui::ViewController>();
    };
    ui::Storyboard::install("Test", R"({"initial": "First", "scenes": {
        "First": {"class": "PlainScreen", "layout": "PlainScreen.ui"},
        "Unregistered": {"class": "NoSuchClass", "layout": "NoSuchClass.ui"}}})");
    const auto storyboard = ui::Storyboard::named("Test");
    ASSERT_TRUE(storyboard);
    EXPECT_TRUE(storyboard->instantiateInitialViewController(build));
    EXPECT_TRUE(storyboard->instantiateViewController("First", build));
    // The scene exists, but the builder returns null for its class.
    EXPECT_FALSE(storyboard->instantiateViewController("Unregistered", build));
    // A scene that the storyboard lacks never reaches the builder, which is why asked holds three
    // names and not four.
    EXPECT_FALSE(storyboard->instantiateViewController("Missing", build));
    EXPECT_EQ(asked, QStringList({"PlainScreen", "PlainScreen", "NoSuchClass"}));
    EXPECT_FALSE(ui::Storyboard::named("NoSuchStoryboard"));
    // Invalid JSON is not installed, so looking up the name finds nothing.
    ui::Storyboard::install("Broken", "{not json");
    EXPECT_FALSE(ui::Storyboard::named("Broken"));
}

#include "test_ui.moc"

TEST(SingleInstance, OfStartsAtTheSameMomentExactlyOneRunsAndTheOthersHandItTheirLinks) {
    constexpr int starts = 4;
    // Five rounds are run, so that a race which happens only sometimes has more chances to show.
    for (int round = 0; round < 5; ++round) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < starts; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProgram(TestEnvironment::helperPath());
            // Each helper gets its own link, numbered by i, and the number of forwards the running
            // one should wait for: 3 when four start.
            process->setArguments({QStringLiteral("single-instance"),
                                   QStringLiteral("lumquist://deeplink/%1").arg(i),
                                   QString::number(starts - 1)});
            // The helpers' stderr goes to the test's console, so stdout carries only their
            // protocol lines.
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            processes.push_back(std::move(process));
        }
        for (auto &process : processes)
            process->start();
        // Started one after another, they would rarely meet; each waits, set up, until all are,
        // and then all are let go at once.
        for (auto &process : processes) {
            // A line may come in pieces, so reading waits until a whole line is there.
            while (!process->canReadLine())
                ASSERT_TRUE(process->waitForReadyRead(10000));
            // "ready" means the helper is set up and now waits for its stdin to close.
            ASSERT_EQ(process->readLine(), "ready\n");
        }
        for (auto &process : processes)
            process->closeWriteChannel();
        int running = 0, forwarded = 0;
        QStringList received;
        for (auto &process : processes) {
            ASSERT_TRUE(process->waitForFinished(30000));
            EXPECT_EQ(process->exitCode(), 0);
            QStringList lines =
                QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            // A helper's first line says whether it ran or forwarded its link. The running one
            // then lists each link it received.
            if (lines.value(0) == QLatin1String("running")) {
                ++running;
                received = lines.mid(1);
            } else if (lines.value(0) == QLatin1String("forwarded")) {
                ++forwarded;
            }
        }
        EXPECT_EQ(running, 1) << "round " << round;
        EXPECT_EQ(forwarded, starts - 1) << "round " << round;
        // The one that ran received a link from each of the other three.
        EXPECT_EQ(received.size(), starts - 1) << received.join(u' ').toStdString();
    }
}

TEST(SingleInstance, AFolderPlantedByAnotherUserInTheTemporaryDirectoryGetsNeitherTheLockNorTheLinks) {
    // Without a runtime directory, the app's folder is in the temporary directory, where another
    // user can make it first, take the lock and listen on the socket.
    const QString temp = TestEnvironment::root() + QStringLiteral("/shared-tmp");
    // The folder is named as the app would name it under this temporary directory for the test's
    // user id.
    const QString planted = temp + QStringLiteral("/lumquist-%1").arg(::getuid());
    ASSERT_TRUE(QDir().mkpath(planted + QStringLiteral("/lumquist")));
    QLockFile held(planted + QStringLiteral("/lumquist/app.lock"));
    // A timeout of 0 means the lock is taken only if it is free right now.
    ASSERT_TRUE(held.tryLock(0));
    QLocalServer listening;
    // The socket is open to every user, as one planted by someone else could be.
    listening.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(listening.listen(planted + QStringLiteral("/lumquist/app.sock")));
    for (const QString &path : {planted + QStringLiteral("/lumquist"), planted})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);

    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With both runtime directory variables removed, the helper falls back to this temporary
    // directory.
    environment.insert(QStringLiteral("TMPDIR"), temp);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("LUMQUIST_RUNTIME_DIR"));
    start.setProcessEnvironment(environment);
    start.start(TestEnvironment::helperPath(),
                {QStringLiteral("single-instance"), QStringLiteral("lumquist://deeplink/secret"),
                 QStringLiteral("0")});
    // Closing stdin at once lets the helper proceed straight past its ready wait.
    start.closeWriteChannel();
    ASSERT_TRUE(start.waitForFinished(30000));
    EXPECT_EQ(start.exitCode(), 0);
    // The helper ran as the only instance, so the planted lock did not stop it.
    EXPECT_EQ(start.readAllStandardOutput(), "ready\nrunning\n") << "the planted lock stopped the start";
    const QString console = QString::fromUtf8(start.readAllStandardError());
    EXPECT_TRUE(console.contains(planted) && console.contains(QStringLiteral("another user")))
        << "the console says why the folder is not used: " << console.toStdString();
    // Pumping the queue lets any connection that was made arrive before the check.
    MainQueue::runUntilIdle();
    EXPECT_FALSE(listening.hasPendingConnections()) << "the link went to the other user";
}

TEST(CameraPrompt, AsksWithoutHoldingTheMainQueueAndQuitsOnCtrlQ) {
    std::optional<bool> answer;
    // ask returns before the user answers; the answer comes later through the callback.
    ui::PermissionsPage::ask([&](bool granted) { answer = granted; });
    QPointer<QMessageBox> prompt;
    // The prompt is found as the active modal widget while the main queue keeps running, so ask
    // did not block it.
    ASSERT_TRUE(MainQueue::runUntil([&] {
        prompt = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        return prompt != nullptr;
    })) << "the question was asked and the main queue came back";
    // Other work goes on while the question waits.
    bool ran = false;
    // Work queued on the main dispatch queue runs while the question is still open.
    DispatchQueue::main().async([&] { ran = true; });
    ASSERT_TRUE(MainQueue::runUntil([&] { return ran; }));
    EXPECT_FALSE(answer.has_value());
    const auto shortcuts = prompt->findChildren<QShortcut *>();
    EXPECT_TRUE(std::any_of(shortcuts.begin(), shortcuts.end(),
                            [](QShortcut *s) { return s->key() == QKeySequence(QKeySequence::Quit); }));

    prompt->button(QMessageBox::No)->click();
    // The wait lasts until the answer has come and the prompt has been deleted.
    ASSERT_TRUE(MainQueue::runUntil([&] { return answer.has_value() && !prompt; }));
    EXPECT_FALSE(*answer);
}

// The window, the privacy page and the camera question name the program as the application
// calls itself, so the same screens serve under another name.
TEST(ProgramName, ComesFromTheApplication) {
    const QString before = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(QStringLiteral("Sample Reader"));
    // The guard restores the display name even when an assertion ends the test early.
    const auto restore = qScopeGuard([&] { QApplication::setApplicationDisplayName(before); });

    EXPECT_EQ(ui::Window().windowTitle(), "Sample Reader");
    QPointer<ui::PermissionsPage> page = new ui::PermissionsPage;
    EXPECT_EQ(page->windowTitle(), "Sample Reader — Privacy");
    EXPECT_EQ(page->findChild<QCheckBox *>("cameraAccess")->text(), "Allow Sample Reader to use the camera");
    // The page is deleted here, before the prompt below is opened.
    delete page;

    // The answer is ignored; this part checks only the prompt's text.
    ui::PermissionsPage::ask([](bool) {});
    QPointer<QMessageBox> prompt;
    ASSERT_TRUE(MainQueue::runUntil([&] {
        prompt = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        return prompt != nullptr;
    }));
    EXPECT_EQ(prompt->text(),
              "“Sample Reader” would like to access the camera.\nSample Reader reads the text that the "
              "camera sees.");
    // Clicking No closes the prompt, so no modal widget is left for later tests.
    prompt->button(QMessageBox::No)->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return !prompt; }));
}

TEST(DisplayLoss, TheBrokenConnectionEndsTheProcessAtOnceWithoutACrash) {
    // With the threadsafe style, the death test runs in a fresh run of the test binary rather than
    // in a forked copy of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child installs the handler, then emits the warning that a lost connection produces. It
    // must end with code 1 before the abort that follows, and its stderr must contain the message.
    EXPECT_EXIT(
        {
            ui::Application::endQuietlyWhenTheDisplayIsLost();
            qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            std::abort(); // what the exit that follows that message would lead to
        },
        ::testing::ExitedWithCode(1), "The X11 connection broke");
}
