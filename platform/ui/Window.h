#pragma once

#include "ViewController.h"

#include <QWidget>

#include <memory>

namespace ui {

// The app's one window. Its root controller's view fills it; every presented controller's view is
// a layer above, filling it too (a full-screen one hides what is beneath once it has appeared).
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    ViewController *rootViewController() const { return root.get(); }
    // Replaces the root at once, without a transition.
    void setRootViewController(std::unique_ptr<ViewController> controller);
    void makeKeyAndVisible();

    // The controller on top: the last presented one, or the root.
    ViewController *topViewController() const;

    // Layers for presented views: the window's own while shown, their controllers' again once
    // removed.
    void addLayer(QWidget *view);
    void removeLayer(QWidget *view);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<ViewController> root;
};

} // namespace ui
