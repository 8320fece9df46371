#include "MainQueue.h"
#include "ui/AlertController.h"
#include "ui/NavigationController.h"
#include "ui/Storyboard.h"
#include "ui/Window.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Records its life cycle into a shared log.
class Recorder : public ui::ViewController {
    Q_OBJECT
public:
    Recorder(QString name, QStringList &log) : name(std::move(name)), log(log) {}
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

QStringList take(QStringList &log) { return std::exchange(log, {}); }

} // namespace

TEST(UiLifecycle, NavigationCallsAppearanceInOrder) {
    QStringList log;
    ui::Window window;
    auto navigation = std::make_unique<ui::NavigationController>(std::make_unique<Recorder>("a", log));
    ui::NavigationController *stack = navigation.get();
    window.setRootViewController(std::move(navigation));
    window.makeKeyAndVisible();
    EXPECT_EQ(take(log), QStringList({"a.didLoad", "a.willAppear", "a.didAppear"}));

    stack->pushViewController(std::make_unique<Recorder>("b", log), true);
    EXPECT_EQ(take(log), QStringList({"b.didLoad", "a.willDisappear", "b.willAppear"}));
    MainQueue::runUntilIdle();
    EXPECT_EQ(take(log), QStringList({"a.didDisappear", "b.didAppear"}));
    EXPECT_TRUE(stack->navigationBar()->backButton()->isVisibleTo(stack->view()));

    stack->navigationBar()->backButton()->click();
    EXPECT_EQ(take(log), QStringList({"b.willDisappear", "a.willAppear"}));
    MainQueue::runUntilIdle();
    EXPECT_EQ(take(log), QStringList({"b.didDisappear", "a.didAppear", "b.destroyed"}));
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    stack->popViewController(false); // the root stays
    EXPECT_EQ(stack->viewControllers().size(), 1u);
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
    EXPECT_EQ(take(log), QStringList({"full.didLoad", "full.willAppear", "root.willDisappear"}));
    ASSERT_TRUE(MainQueue::runUntil([&] { return presented; }));
    EXPECT_EQ(take(log), QStringList({"full.didAppear", "root.didDisappear"}));
    EXPECT_FALSE(root->view()->isVisible()) << "a full-screen presentation hides what is beneath";

    // A second presentation from the same context is refused.
    root->present(std::make_unique<Recorder>("refused", log), false);
    EXPECT_EQ(take(log), QStringList({"refused.destroyed"}));

    bool dismissed = false;
    root->presentedViewController()->dismiss(true, [&] { dismissed = true; });
    EXPECT_EQ(take(log), QStringList({"full.willDisappear", "root.willAppear"}));
    ASSERT_TRUE(MainQueue::runUntil([&] { return dismissed; }));
    EXPECT_EQ(take(log), QStringList({"full.didDisappear", "root.didAppear", "full.destroyed"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    auto overlay = std::make_unique<Recorder>("over", log);
    overlay->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    root->present(std::move(overlay), true);
    ASSERT_TRUE(MainQueue::runUntil([&] { return log.contains("over.didAppear"); }));
    EXPECT_FALSE(log.contains("root.willDisappear")) << "the presenter stays on screen beneath";
    EXPECT_TRUE(root->view()->isVisible());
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
        alert->addTextField([](QLineEdit &field) { field.setPlaceholderText("Title"); },
                            ui::AlertController::Autocapitalization::Words);
        alert->addAction({"Save", ui::AlertController::ActionStyle::Default, [&] { chosen.append("Save"); }});
        alert->addAction({"Cancel", ui::AlertController::ActionStyle::Cancel, [&] { chosen.append("Cancel"); }});
        ui::AlertController *shown = alert.get();
        window.rootViewController()->present(std::move(alert), true);
        ASSERT_TRUE(MainQueue::runUntil([&] { return shown->appearance() == ui::ViewController::Appearance::Appeared; }));
        QLineEdit *field = shown->textFields().front();
        EXPECT_EQ(field->placeholderText(), "Title");

        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &press); // a second key press chooses nothing more
        EXPECT_TRUE(chosen.isEmpty()) << "the handler runs after the dismissal";
        ASSERT_TRUE(MainQueue::runUntil([&] { return !chosen.isEmpty(); }));
        EXPECT_EQ(chosen, QStringList{c.chosen});
        EXPECT_EQ(window.rootViewController()->presentedViewController(), nullptr);
    }
}

TEST(UiAlert, WordCapitalisationWhileTyping) {
    ui::AlertController alert("t", "m");
    alert.addTextField({}, ui::AlertController::Autocapitalization::Words);
    alert.view();
    QLineEdit *field = alert.textFields().front();
    for (QChar c : QStringLiteral("my receipt  x"))
        field->insert(c), emit field->textEdited(field->text());
    EXPECT_EQ(field->text(), "My Receipt  X");
}

TEST(UiStoryboard, InstantiatesRegisteredClassesByIdentifier) {
    ui::Storyboard::registerClass("PlainScreen", [] { return std::make_unique<ui::ViewController>(); });
    ui::Storyboard::install("Test", R"({"initial": "First", "scenes": {
        "First": {"class": "PlainScreen", "layout": "PlainScreen.ui"},
        "Unregistered": {"class": "NoSuchClass", "layout": "NoSuchClass.ui"}}})");
    const auto storyboard = ui::Storyboard::named("Test");
    ASSERT_TRUE(storyboard);
    EXPECT_TRUE(storyboard->instantiateInitialViewController());
    EXPECT_TRUE(storyboard->instantiateViewController("First"));
    EXPECT_FALSE(storyboard->instantiateViewController("Unregistered"));
    EXPECT_FALSE(storyboard->instantiateViewController("Missing"));
    EXPECT_FALSE(ui::Storyboard::named("NoSuchStoryboard"));
    ui::Storyboard::install("Broken", "{not json");
    EXPECT_FALSE(ui::Storyboard::named("Broken"));
}

#include "test_ui.moc"
