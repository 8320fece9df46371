#pragma once

#include "NavigationBar.h"
#include "ViewController.h"

#include <QStackedWidget>

#include <memory>
#include <vector>

namespace ui {

// A stack of controllers under a navigation bar. The top one is shown; its title and right button
// are in the bar, with a back button while there is one beneath it.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(std::unique_ptr<ViewController> root = nullptr, QObject *parent = nullptr);
    ~NavigationController() override;

    void pushViewController(std::unique_ptr<ViewController> controller, bool animated);
    // Pops the top controller unless it is the root; it is destroyed once it has disappeared.
    void popViewController(bool animated);
    // The user's way back (the Back button, its shortcut, the mouse's back button): pops as
    // popViewController does, but never from under something presented over the stack.
    void goBack();

    ViewController *topViewController() const;
    std::vector<ViewController *> viewControllers() const;

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

    StatusBarStyle preferredStatusBarStyle() const override;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool presentsSomething() const;
    void showTop();
    void updateBar();
    bool isOnScreen() const;
    // Destroys a popped controller once it has disappeared; its view goes with it.
    void letGo(ViewController *popped);

    std::vector<std::unique_ptr<ViewController>> stack;
    // Popped, on their way out: still ours, with their views in `content` until they have gone.
    std::vector<std::unique_ptr<ViewController>> leaving;
    QStackedWidget *content = nullptr;
    NavigationBar *bar = nullptr;
    bool barHidden = false;
};

} // namespace ui
