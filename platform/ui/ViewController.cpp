/*
 * Implements a controller's lazy view, its links to parent, presenting and presented controllers,
 * and modal presentation. present climbs to the outermost container, gives that container
 * ownership of the new controller, adds its view as a window layer and begins the appearance
 * transitions. A finish step ends those transitions after the fade or on the next main-queue turn.
 * dismiss begins disappearance at once. Its finish step removes the presented controller and its
 * layer, ends the transitions and runs the completion, and only then does the controller die.
 */
#include "ViewController.h"

#include "DispatchQueue.h"
#include "NavigationController.h"
#include "Transition.h"
#include "Window.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUi, "lumquist.ui")

namespace ui {

namespace {
constexpr int presentationMs = 300;

// The controller that presents on behalf of `controller`: the outermost container holding it.
ViewController *presentationContext(ViewController *controller) {
    // Example: for a screen stacked in a navigation controller at the window root, the loop climbs
    // from the screen to the navigation controller and stops there, since it has no parent.
    while (controller->parentViewController())
        controller = controller->parentViewController();
    return controller;
}
} // namespace

ViewController::ViewController(QObject *parent) : QObject(parent) {}

// releaseView leaves the presented view without a parent, so the presented controller's own
// destructor deletes that view when reset runs.
ViewController::~ViewController() {
    // What this controller presents goes with it, and its view, a layer of the window, too.
    if (presentedController)
        releaseView(*presentedController);
    presentedController.reset();
    // A view with a parent belongs to that container's widget tree.
    if (viewWidget && !viewWidget->parent())
        delete viewWidget.data();
}

QWidget *ViewController::view() {
    // An override of loadView that sets no view gets a plain widget. viewDidLoad runs once either
    // way.
    if (!viewWidget) {
        loadView();
        if (!viewWidget)
            setView(new QWidget);
        viewDidLoad();
    }
    return viewWidget;
}

void ViewController::loadView() {
    setView(new QWidget);
}

void ViewController::setView(QWidget *view) {
    viewWidget = view;
}

void ViewController::setTitle(const QString &title) {
    titleText = title;
    emit titleChanged();
}

void ViewController::setRightBarButtonItem(std::optional<BarButtonItem> button) {
    item.rightBarButtonItem = std::move(button);
    emit navigationItemChanged();
}

// The search starts at the parent, so a navigation controller reports the one enclosing it, not
// itself.
NavigationController *ViewController::navigationController() const {
    for (ViewController *c = parentController; c; c = c->parentController)
        if (auto *navigation = qobject_cast<NavigationController *>(c))
            return navigation;
    return nullptr;
}

// The walk climbs through parents and presenters. For example, a presented controller reaches its
// presenter, which is the window's root and holds hostWindow.
Window *ViewController::window() const {
    const ViewController *c = this;
    for (;;) {
        if (c->hostWindow)
            return c->hostWindow;
        if (c->parentController)
            c = c->parentController;
        else if (c->presentingController)
            c = c->presentingController;
        else
            return nullptr;
    }
}

void ViewController::adoptChild(ViewController *child) {
    child->parentController = this;
}

void ViewController::releaseView(ViewController &controller) {
    if (QWidget *view = controller.viewWidget) {
        view->hide();
        view->setParent(nullptr);
    }
}

// A repeated begin in the same direction, or one toward the state already reached, is ignored. The
// view loads before the will-callbacks, so they can use its widgets.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    const Appearance target = appearing ? Appearance::Appearing : Appearance::Disappearing;
    if (state == target || (appearing && state == Appearance::Appeared) ||
        (!appearing && state == Appearance::Disappeared))
        return;
    state = target;
    transitionAnimated = animated;
    view();
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
}

// Without a matching begin nothing happens. The animated flag passed on is the one saved at begin.
void ViewController::endAppearanceTransition() {
    if (state == Appearance::Appearing) {
        state = Appearance::Appeared;
        viewDidAppear(transitionAnimated);
    } else if (state == Appearance::Disappearing) {
        state = Appearance::Disappeared;
        viewDidDisappear(transitionAnimated);
    }
}

void ViewController::present(std::unique_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
    ViewController *presenter = presentationContext(this);
    Window *host = presenter->window();
    // On refusal the unique_ptr is destroyed on return, taking the controller with it, and the
    // completion never runs.
    if (presenter->presentedController || !host) {
        qCWarning(lcUi) << "cannot present" << controller->metaObject()->className() << "from"
                        << presenter->metaObject()->className()
                        << (host ? "which is already presenting" : "which is not in a window");
        return;
    }
    ViewController *presented = controller.get();
    presenter->presentedController = std::move(controller);
    presented->presentingController = presenter;
    const bool fullScreen = presented->modalPresentationStyle == ModalPresentationStyle::FullScreen;

    // view() loads the presented view here, before its viewWillAppear runs.
    host->addLayer(presented->view());
    presented->beginAppearanceTransition(true, animated);
    if (fullScreen)
        presenter->beginAppearanceTransition(false, animated);

    // Either controller may be destroyed before the fade ends or the queued call runs. Finish then
    // does nothing, and the completion is skipped too.
    QPointer<ViewController> presenterGuard(presenter);
    QPointer<ViewController> presentedGuard(presented);
    auto finish = [presenterGuard, presentedGuard, fullScreen, completion = std::move(completion)] {
        if (!presenterGuard || !presentedGuard)
            return;
        // The presenter's view is hidden only after the new view has fully appeared, so it stays
        // visible underneath during the fade.
        if (fullScreen && presenterGuard->isViewLoaded())
            presenterGuard->view()->hide();
        presentedGuard->endAppearanceTransition();
        if (fullScreen)
            presenterGuard->endAppearanceTransition();
        if (completion)
            completion();
    };
    // Even without animation, finish runs later on the main queue, so the completion always comes
    // after present returns.
    if (animated)
        Transition::fadeIn(presented->view(), presentationMs, std::move(finish));
    else
        DispatchQueue::main().async(std::move(finish));
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    // Works when called on either side: a presented controller calling dismiss on itself resolves
    // to its presentingController.
    ViewController *presenter = presentedController ? this : presentingController;
    // With nothing to dismiss, the completion still runs, asynchronously.
    if (!presenter) {
        if (completion)
            DispatchQueue::main().async(std::move(completion));
        return;
    }
    ViewController *presented = presenter->presentedController.get();
    // A nested presentation is dismissed first, without animation.
    if (presented->presentedController) // what it presents goes with it
        presented->dismiss(false);
    const bool fullScreen = presented->modalPresentationStyle == ModalPresentationStyle::FullScreen;
    presented->beginAppearanceTransition(false, animated);
    if (fullScreen) {
        // The presenter's view is shown again before the fade, so it lies beneath the fading view.
        presenter->view()->show();
        presenter->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> presenterGuard(presenter);
    auto finish = [presenterGuard, fullScreen, completion = std::move(completion)] {
        // A second finish for the same dismissal finds nothing presented and returns.
        if (!presenterGuard || !presenterGuard->presentedController)
            return;
        // Moved into a local, the controller dies only when finish returns, after the completion
        // has run.
        std::unique_ptr<ViewController> gone = std::move(presenterGuard->presentedController);
        gone->presentingController = nullptr;
        // The window is looked up from the presenter, because gone's presentingController link has
        // just been cleared.
        if (Window *host = presenterGuard->window())
            host->removeLayer(gone->view());
        gone->endAppearanceTransition();
        if (fullScreen)
            presenterGuard->endAppearanceTransition();
        // The completion may still read the dismissed controller (an alert's text fields).
        if (completion)
            completion();
    };
    if (animated)
        Transition::fadeOut(presented->view(), presentationMs, std::move(finish));
    else
        finish(); // without animation the dismissal is done when this returns
}

} // namespace ui
