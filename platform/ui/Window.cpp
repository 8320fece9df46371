#include "Window.h"

#include <QApplication>
#include <QResizeEvent>
#include <QShortcut>

namespace ui {

Window::Window(QWidget *parent) : QWidget(parent) {
    // Ctrl+Q quits, as in every desktop program.
    auto *quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit);
    resize(960, 720);
    setMinimumSize(640, 520);
    setWindowTitle(QApplication::applicationDisplayName());
}

Window::~Window() {
    // Each view goes with its controller, before the rest of the window.
    if (root) {
        root->dismiss(false);
        ViewController::releaseView(*root);
    }
    root.reset();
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
    if (root)
        root->beginAppearanceTransition(true, false);
    show();
    activateWindow();
    if (root)
        root->endAppearanceTransition();
}

ViewController *Window::topViewController() const {
    ViewController *top = root.get();
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void Window::addLayer(QWidget *view) {
    view->setParent(this);
    view->setGeometry(rect());
    view->raise();
    view->show();
}

void Window::removeLayer(QWidget *view) {
    view->hide();
    view->setParent(nullptr);
}

void Window::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    for (QObject *child : children())
        if (auto *layer = qobject_cast<QWidget *>(child); layer && !layer->isWindow())
            layer->setGeometry(rect());
}

} // namespace ui
