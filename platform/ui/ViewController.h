#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ui {

class NavigationController;
class Window;

enum class StatusBarStyle { Default, LightContent, DarkContent };
enum class ModalPresentationStyle { FullScreen, OverCurrentContext };
enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

// A button in the navigation bar.
struct BarButtonItem {
    QString title;
    std::function<void()> action;
    bool enabled = true;
};

// What a controller shows in the navigation bar while it is on top of a navigation stack.
struct NavigationItem {
    std::optional<BarButtonItem> rightBarButtonItem;
};

// A screen: its view is built lazily from its layout, and it gets the appearance callbacks from the
// container that shows it, in the order willAppear, didAppear, willDisappear, didDisappear.
// The view has one owner at a time: the widget tree of the container showing it (a navigation
// stack, the window), else this controller. A container gives the view back (releaseView) before
// it lets the controller go, so the view goes with its controller, never before it.
class ViewController : public QObject {
    Q_OBJECT
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // The view, loaded on first use: loadView, then viewDidLoad.
    QWidget *view();
    bool isViewLoaded() const { return !viewWidget.isNull(); }

    QString title() const { return titleText; }
    void setTitle(const QString &title);
    const NavigationItem &navigationItem() const { return item; }
    void setRightBarButtonItem(std::optional<BarButtonItem> button);

    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }

    // The navigation controller this controller is stacked in, if any.
    NavigationController *navigationController() const;
    ViewController *parentViewController() const { return parentController; }
    ViewController *presentingViewController() const { return presentingController; }
    ViewController *presentedViewController() const { return presentedController.get(); }
    Window *window() const;

    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;

    // Shows `controller` over this one (or over what this one already presents, none twice). The
    // completion runs once it has appeared.
    void present(std::unique_ptr<ViewController> controller, bool animated,
                 std::function<void()> completion = {});
    // Dismisses what this controller presents, or this controller if it is presented. The
    // completion runs after the dismissal, before the dismissed controller is destroyed.
    void dismiss(bool animated, std::function<void()> completion = {});

    Appearance appearance() const { return state; }

    // Containers drive the appearance callbacks through these.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

signals:
    void titleChanged();
    void navigationItemChanged();

protected:
    // Builds the view. The default is an empty widget; layouts set up theirs in an override.
    virtual void loadView();
    void setView(QWidget *view);
    // For loadView: a new view, set up by a Designer layout of type `Layout` kept in `layout` for
    // its named widgets, and made this controller's view.
    template <class Layout> QWidget *loadLayout(std::unique_ptr<Layout> &layout) {
        auto *view = new QWidget;
        layout = std::make_unique<Layout>();
        layout->setupUi(view);
        setView(view);
        return view;
    }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }

    // Containers adopt children so that appearance and navigation reach them.
    void adoptChild(ViewController *child);
    // Takes `controller`'s view out of the container's widget tree: it is the controller's again.
    static void releaseView(ViewController &controller);

private:
    friend class Window;

    QPointer<QWidget> viewWidget;
    QString titleText;
    NavigationItem item;
    ViewController *parentController = nullptr;
    ViewController *presentingController = nullptr;
    std::unique_ptr<ViewController> presentedController;
    Window *hostWindow = nullptr; // set on the window's root only
    Appearance state = Appearance::Disappeared;
    bool transitionAnimated = false;
};

} // namespace ui
