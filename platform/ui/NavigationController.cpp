/*
 * Keeps an owned stack of child controllers in a stacked widget under a NavigationBar, shows only
 * the top one, and mirrors its title and right button in the bar. Pushes and pops move ownership
 * in and out of `stack`. A popped controller waits in `leaving`, its view still in `content`,
 * until its appearance transition has ended on the main queue; then letGo releases it. showTop
 * alone picks the visible page and rewires the bar's signals to the new top, so each change to a
 * loaded stack is followed by it. Appearance callbacks from the parent are passed to the top
 * controller only.
 */
#include "NavigationController.h"

#include "DispatchQueue.h"
#include "Transition.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {
constexpr int pushMs = 300;
}

NavigationController::NavigationController(std::unique_ptr<ViewController> root, QObject *parent)
    : ViewController(parent) {
    // A null root leaves the stack empty; topViewController then returns null and the bar shows no
    // title.
    if (root) {
        adoptChild(root.get());
        stack.push_back(std::move(root));
    }
}

NavigationController::~NavigationController() {
    // Each child takes its view out of ours and goes with it.
    for (auto *controllers : {&leaving, &stack}) {
        for (const auto &controller : *controllers)
            releaseView(*controller);
        // Cleared one vector at a time, so the unique_ptrs destroy each controller here, after its
        // view has been released.
        controllers->clear();
    }
}

void NavigationController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("navigationView"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar = new NavigationBar(view);
    content = new QStackedWidget(view);
    layout->addWidget(bar);
    layout->addWidget(content, 1);
    connect(bar->backButton(), &QPushButton::clicked, this, &NavigationController::goBack);
    // The mouse's back button reaches whichever widget is under the pointer, which may take it.
    qApp->installEventFilter(this);
    // The item is looked up again at click time, so the action run is that of whichever controller
    // is on top then; a missing item or an empty action does nothing.
    connect(bar->rightButton(), &QPushButton::clicked, this, [this] {
        if (ViewController *top = topViewController(); top && top->navigationItem().rightBarButtonItem)
            if (const auto &action = top->navigationItem().rightBarButtonItem->action)
                action();
    });
    setView(view);
    bar->setVisible(!barHidden);
    // Controllers pushed before the view existed get their pages only now; showTop then selects
    // the top one and fills the bar.
    for (const auto &controller : stack)
        content->addWidget(controller->view());
    showTop();
}

NavigationBar *NavigationController::navigationBar() {
    // The result of view() is dropped; it is called for the loading of the view, which is where
    // `bar` is created.
    view();
    return bar;
}

ViewController *NavigationController::topViewController() const {
    return stack.empty() ? nullptr : stack.back().get();
}

std::vector<ViewController *> NavigationController::viewControllers() const {
    std::vector<ViewController *> controllers;
    for (const auto &controller : stack)
        controllers.push_back(controller.get());
    return controllers;
}

bool NavigationController::isOnScreen() const {
    return appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
}

void NavigationController::pushViewController(std::unique_ptr<ViewController> controller, bool animated) {
    ViewController *previous = topViewController();
    ViewController *next = controller.get();
    // The child is adopted and stored even before the view is loaded; loadView adds its page
    // later.
    adoptChild(next);
    stack.push_back(std::move(controller));
    if (!isViewLoaded())
        return;
    content->addWidget(next->view());
    // Transitions are begun only while this controller is itself appearing or appeared; off
    // screen, the top child hears of it later through viewWillAppear and the rest.
    const bool onScreen = isOnScreen();
    if (onScreen) {
        if (previous)
            previous->beginAppearanceTransition(false, animated);
        next->beginAppearanceTransition(true, animated);
    }
    showTop();
    if (animated)
        Transition::fadeIn(next->view(), pushMs, {});
    // The transitions end on a later turn of the main queue, after the fade has started, and the
    // guards skip a controller destroyed meanwhile. `finish` is queued only when onScreen,
    // matching the begin calls above.
    QPointer<ViewController> previousGuard(previous), nextGuard(next);
    auto finish = [previousGuard, nextGuard] {
        if (previousGuard)
            previousGuard->endAppearanceTransition();
        if (nextGuard)
            nextGuard->endAppearanceTransition();
    };
    if (onScreen)
        DispatchQueue::main().async(std::move(finish));
}

void NavigationController::popViewController(bool animated) {
    // The root stays: with one controller or none, nothing happens.
    if (stack.size() < 2)
        return;
    std::unique_ptr<ViewController> popped = std::move(stack.back());
    stack.pop_back();
    ViewController *gone = popped.get();
    ViewController *revealed = topViewController();
    // Before loading, `popped` goes out of scope here and the controller is destroyed with it,
    // with no transition.
    if (!isViewLoaded())
        return;
    const bool onScreen = isOnScreen();
    if (onScreen) {
        gone->beginAppearanceTransition(false, animated);
        revealed->beginAppearanceTransition(true, animated);
    }
    disconnect(gone, nullptr, this, nullptr); // the bar follows the new top alone
    // Kept alive in `leaving` so that its page stays in `content` through the transition, while
    // showTop switches to the revealed page.
    leaving.push_back(std::move(popped));
    showTop();
    // Should this controller go first, the popped one has gone with it.
    QPointer<NavigationController> self(this);
    QPointer<ViewController> goneGuard(gone), revealedGuard(revealed);
    // Runs after the current events. It ends both transitions, then hands the popped controller to
    // letGo; off screen, only the release happens.
    DispatchQueue::main().async([self, goneGuard, revealedGuard, onScreen] {
        if (onScreen) {
            if (goneGuard)
                goneGuard->endAppearanceTransition();
            if (revealedGuard)
                revealedGuard->endAppearanceTransition();
        }
        if (self && goneGuard)
            self->letGo(goneGuard);
    });
}

void NavigationController::goBack() {
    // Something presented over the stack, at any level, blocks the user's back action.
    if (!presentsSomething())
        popViewController(true);
}

bool NavigationController::presentsSomething() const {
    // Walks from this controller up through its parents, then checks the top child, since a
    // presentation at either level covers the stack.
    for (const ViewController *c = this; c; c = c->parentViewController())
        if (c->presentedViewController())
            return true;
    const ViewController *top = topViewController();
    return top && top->presentedViewController();
}

bool NavigationController::eventFilter(QObject *watched, QEvent *event) {
    // The filter sees events for every object in the application. It acts only on a back-button
    // release aimed at this view, or at a widget inside it, while the view is visible, and then
    // consumes the event.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::BackButton && isViewLoaded()) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && view()->isVisible() && (widget == view() || view()->isAncestorOf(widget))) {
            goBack();
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void NavigationController::letGo(ViewController *popped) {
    // Matched by pointer; a controller that is not in `leaving` is left alone.
    const auto found = std::find_if(leaving.begin(), leaving.end(),
                                    [popped](const auto &controller) { return controller.get() == popped; });
    if (found == leaving.end())
        return;
    // Moved out before erasing, so the controller outlives releaseView and is destroyed at the end
    // of this function.
    std::unique_ptr<ViewController> gone = std::move(*found);
    leaving.erase(found);
    releaseView(*gone);
}

void NavigationController::showTop() {
    // There is nothing to show before loadView has created `content`.
    if (!content)
        return;
    if (ViewController *top = topViewController())
        content->setCurrentWidget(top->view());
    // Every stacked controller is cut off from this one before the new top is wired, so the bar
    // follows one controller only.
    for (const auto &controller : stack) {
        disconnect(controller.get(), nullptr, this, nullptr);
    }
    if (ViewController *top = topViewController()) {
        connect(top, &ViewController::titleChanged, this, &NavigationController::updateBar);
        connect(top, &ViewController::navigationItemChanged, this, &NavigationController::updateBar);
    }
    updateBar();
}

void NavigationController::updateBar() {
    if (!bar)
        return;
    ViewController *top = topViewController();
    bar->titleLabel()->setText(top ? top->title() : QString());
    bar->backButton()->setVisible(stack.size() > 1);
    const auto &right = top ? top->navigationItem().rightBarButtonItem : std::nullopt;
    bar->rightButton()->setVisible(right.has_value());
    bar->rightButton()->setText(right ? right->title : QString());
    // Enabled unless an item is present and marked disabled; with no item the button is hidden
    // anyway.
    bar->rightButton()->setEnabled(!right || right->enabled);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // Remembered even before loading; loadView applies it.
    barHidden = hidden;
    if (!bar)
        return;
    // Jumps straight to the end state when not animated or already there. For example, hiding a
    // bar that is not visible gives !false == true.
    if (!animated || !bar->isVisible() == hidden) {
        bar->setVisible(!hidden);
        return;
    }
    // Slide the bar's height in or out.
    bar->setVisible(true);
    // The animation is a child of the bar and deletes itself when stopped, so it goes with the
    // bar.
    auto *animation = new QPropertyAnimation(bar, "maximumHeight", bar);
    animation->setDuration(200);
    // Shrinks from the size hint to 0 when hiding, and grows from 0 to 44 when showing.
    animation->setStartValue(hidden ? bar->sizeHint().height() : 0);
    animation->setEndValue(hidden ? 0 : 44);
    QPointer<NavigationBar> guard(bar);
    // At the end the height cap goes back to 44, and visibility follows barHidden as it is then,
    // so a later call made during the slide decides the outcome.
    connect(animation, &QPropertyAnimation::finished, bar, [this, guard] {
        if (guard) {
            guard->setMaximumHeight(44);
            guard->setVisible(!barHidden);
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

StatusBarStyle NavigationController::preferredStatusBarStyle() const {
    const ViewController *top = topViewController();
    return top ? top->preferredStatusBarStyle() : StatusBarStyle::Default;
}

// Only the top child takes part in the parent's appearance; the ones beneath stay as they were.
void NavigationController::viewWillAppear(bool animated) {
    if (ViewController *top = topViewController())
        top->beginAppearanceTransition(true, animated);
}

void NavigationController::viewDidAppear(bool) {
    if (ViewController *top = topViewController())
        top->endAppearanceTransition();
}

void NavigationController::viewWillDisappear(bool animated) {
    if (ViewController *top = topViewController())
        top->beginAppearanceTransition(false, animated);
}

void NavigationController::viewDidDisappear(bool) {
    if (ViewController *top = topViewController())
        top->endAppearanceTransition();
}

} // namespace ui
