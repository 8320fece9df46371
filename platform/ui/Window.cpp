#include "Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

namespace ui {

namespace {

// The frame a window manager draws around a window, taken before it is known: a title bar and a
// thin border.
constexpr QMargins likelyFrame(4, 36, 4, 4);

bool contains(const QWidget *container, const QWidget *widget) {
    return widget && (widget == container || container->isAncestorOf(widget));
}

// A widget that Tab stops at, as the application's own tab order has it.
bool takesTabFocus(const QWidget *widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
           widget->isVisible() && widget->isEnabled();
}

// The first control of `scope` in tab order from `from` onwards (or backwards), else none.
QWidget *nextControl(QWidget *scope, QWidget *from, bool next) {
    QWidget *widget = from;
    for (;;) {
        widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (!widget || widget == from)
            return nullptr;
        if (contains(scope, widget) && takesTabFocus(widget))
            return widget;
    }
}

// Gives `scope` the focus: its first control, or the scope itself, which passes keys on to the
// window.
void focusInto(QWidget *scope) {
    QWidget *control = takesTabFocus(scope) ? nullptr : nextControl(scope, scope, true);
    (control ? control : scope)->setFocus(Qt::OtherFocusReason);
}

} // namespace

Window::Window(QWidget *parent) : QWidget(parent) {
    // Ctrl+Q quits, as in every desktop program, and so does the desktop's own key for it.
    auto *quit = quitShortcut = new QShortcut(this);
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (!quitKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q)))
        quitKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setKeys(quitKeys);
    connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit);
    resize(preferredSize);
    setAttribute(Qt::WA_Resized, false); // the size was not chosen by a caller: it fits the screen
    setMinimumSize(leastSize);
    setWindowTitle(QApplication::applicationDisplayName());
    focusWatch = connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget *previous, QWidget *now) { keepFocusInTopLayer(previous, now); });
}

Window::~Window() {
    // Widgets that go with the window hand the focus on: this part of it has gone by then.
    disconnect(focusWatch);
    qApp->removeEventFilter(this);
    // Each view goes with its controller, before the rest of the window.
    if (root) {
        root->dismiss(false);
        ViewController::releaseView(*root);
    }
    root.reset();
    layers.clear();
}

void Window::setRootViewController(std::unique_ptr<ViewController> controller) {
    std::unique_ptr<ViewController> old = std::move(root);
    const bool visible = isVisible();
    if (old && visible)
        old->beginAppearanceTransition(false, false);
    root = std::move(controller);
    if (root) {
        root->hostWindow = this;
        QWidget *view = root->view();
        view->setParent(this);
        view->setGeometry(rect());
        view->lower();
        view->show();
        if (visible)
            root->beginAppearanceTransition(true, false);
    }
    if (old) {
        if (visible)
            old->endAppearanceTransition();
        old->dismiss(false);
        old->hostWindow = nullptr;
        ViewController::releaseView(*old); // and it goes with the old root
    }
    if (root && visible)
        root->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    if (isVisible())
        return;
    if (!testAttribute(Qt::WA_Resized) && !testAttribute(Qt::WA_Moved))
        fitToScreen();
    if (root)
        root->beginAppearanceTransition(true, false);
    show();
    activateWindow();
    if (root)
        root->endAppearanceTransition();
}

Window::Placement Window::placementIn(const QRect &available, const QMargins &frame) {
    const QSize room = available.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
    Placement placement;
    placement.minimumSize = leastSize.boundedTo(room);
    const QSize size = preferredSize.boundedTo(room);
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(available.center());
    outer.moveTopLeft(
        QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top())));
    placement.geometry = outer.marginsRemoved(frame);
    return placement;
}

void Window::fitToScreen() {
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    const Placement placement = placementIn(shownOn->availableGeometry(), likelyFrame);
    setMinimumSize(placement.minimumSize);
    resize(placement.geometry.size());
    move(placement.geometry.topLeft() - QPoint(likelyFrame.left(), likelyFrame.top()));
}

ViewController *Window::topViewController() const {
    ViewController *top = root.get();
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void Window::addLayer(QWidget *view) {
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        focus = focusWidget(); // what has the focus when the window is active again
    if (layers.empty())
        qApp->installEventFilter(this);
    layers.push_back({view, focus});
    view->setParent(this);
    view->setGeometry(rect());
    view->raise();
    view->show();
    focusInto(view);
}

void Window::removeLayer(QWidget *view) {
    const auto found =
        std::find_if(layers.begin(), layers.end(), [view](const Layer &layer) { return layer.view == view; });
    const bool known = found != layers.end();
    QPointer<QWidget> back;
    if (known) {
        // A layer going from under another hands the focus it keeps on to the one above it.
        if (std::next(found) != layers.end())
            std::next(found)->focusBeneath = found->focusBeneath;
        else
            back = found->focusBeneath;
        layers.erase(found);
    }
    std::erase_if(layers, [](const Layer &layer) { return layer.view.isNull(); });
    if (layers.empty())
        qApp->removeEventFilter(this);
    const bool hadFocus = contains(view, focusWidget());
    view->hide();
    view->setParent(nullptr);
    if (!hadFocus && !known)
        return;
    QWidget *scope = topLayer();
    if (!scope && root && root->isViewLoaded())
        scope = root->view();
    if (back && back->isVisible() && back->isEnabled() && (!scope || contains(scope, back)))
        back->setFocus(Qt::OtherFocusReason);
    else if (scope && !contains(scope, focusWidget()))
        focusInto(scope);
}

QWidget *Window::topLayer() const {
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
        if (layer->view)
            return layer->view;
    return nullptr;
}

bool Window::isBeneathTopLayer(const QWidget *widget) const {
    const QWidget *top = topLayer();
    return top && widget && widget != this && widget->window() == this && !contains(top, widget);
}

void Window::keepFocusInTopLayer(QWidget *previous, QWidget *now) {
    if (!isBeneathTopLayer(now))
        return;
    // What beneath asked for the keyboard gets it when the layer goes; the layer keeps it now.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
        if (layer->view) {
            layer->focusBeneath = now;
            break;
        }
    QWidget *top = topLayer();
    if (contains(top, previous) && previous->isVisible())
        previous->setFocus(Qt::OtherFocusReason);
    else
        focusInto(top);
}

bool Window::focusNextPrevChild(bool next) {
    QWidget *top = topLayer();
    if (!top)
        return QWidget::focusNextPrevChild(next);
    // Tab and the arrows go round the layer's own controls.
    QWidget *from = QApplication::focusWidget();
    if (!contains(top, from))
        from = top;
    if (QWidget *control = nextControl(top, from, next)) {
        setAttribute(Qt::WA_KeyboardFocusChange); // styles show the focus once the keyboard moves it
        control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return from != top;
}

bool Window::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // Under a layer a key is a key: it goes to the layer's focused control rather than to a
    // shortcut beneath (Space on a button, not Capture's Space). The window's own quit key stays.
    if (event->type() == QEvent::ShortcutOverride && watched == this && topLayer() &&
        !quitShortcut->keys().contains(QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()))) {
        event->accept();
        return true;
    }
    // A shortcut belongs to the widget it was made for; the window's own act under a layer.
    QObject *owner = watched;
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    return isBeneathTopLayer(static_cast<QWidget *>(owner));
}

void Window::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    for (QObject *child : children())
        if (auto *layer = qobject_cast<QWidget *>(child); layer && !layer->isWindow())
            layer->setGeometry(rect());
}

} // namespace ui
