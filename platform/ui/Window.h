#pragma once

#include "ViewController.h"

#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <memory>
#include <vector>

namespace ui {

// The app's one window. Its root controller's view fills it; every presented controller's view is
// a layer above, filling it too (a full-screen one hides what is beneath once it has appeared).
// The top layer holds the keyboard as a dialog does: it takes the focus when it comes, Tab and the
// arrows go round its own controls, nothing beneath takes focus, keys or shortcuts (the window's
// Ctrl+Q aside), and the focus goes back where it was when the layer goes.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    ViewController *rootViewController() const { return root.get(); }
    // Replaces the root at once, without a transition.
    void setRootViewController(std::unique_ptr<ViewController> controller);
    // Shows the window; one whose size no caller chose opens fitted to its screen's free area.
    void makeKeyAndVisible();

    // The controller on top: the last presented one, or the root.
    ViewController *topViewController() const;

    // Layers for presented views: the window's own while shown, their controllers' again once
    // removed.
    void addLayer(QWidget *view);
    void removeLayer(QWidget *view);

    // The size the window opens at where the screen has room, and the least it can be made.
    static constexpr QSize preferredSize{960, 720};
    static constexpr QSize leastSize{640, 520};
    struct Placement {
        QRect geometry; // of the window's inside, without the frame
        QSize minimumSize;
    };
    // Where the window opens on a screen whose free area (without panels) is `available`, with
    // `frame` the window manager's frame around it.
    static Placement placementIn(const QRect &available, const QMargins &frame);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Layer {
        QPointer<QWidget> view;
        QPointer<QWidget> focusBeneath; // where the focus goes back to when the layer goes
    };

    QWidget *topLayer() const;
    bool isBeneathTopLayer(const QWidget *widget) const;
    void keepFocusInTopLayer(QWidget *previous, QWidget *now);
    void fitToScreen();

    std::unique_ptr<ViewController> root;
    std::vector<Layer> layers;
    QMetaObject::Connection focusWatch;
    QShortcut *quitShortcut = nullptr;
};

} // namespace ui
