/*
 * Tests the rating prompt that presentFeedbackOrReview shows. On a phone it places a
 * FeedbackViewController over the current screen, with five stars and a Send button that works
 * only after a star is chosen. Sending logs the rating when usage data is allowed, and four or
 * more stars set the success flag and ask for a store review once the prompt has gone. On a tablet
 * only the review is asked for. RatingPromptTest builds a window with a navigation stack, resets
 * two settings around each test and counts review requests through the Qt message handler. A last
 * test runs the app in child processes to see in which run the prompt appears.
 */
#include "AppServices.h"
#include "Click.h"
#include "EventLog.h"
#include "FeedbackViewController.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "ShowInNavigationStack.h"
#include "StoryboardInstantiable.h"
#include "TextOptionsViewController.h"
#include "UserSettings.h"
#include "presentFeedbackOrReview.h"
#include "ui/Device.h"
#include "ui/Window.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Appearance = ui::ViewController::Appearance;

// Counts the store-review requests, which the desktop only logs.
class ReviewRequests {
public:
    // Resets the shared counter and installs a handler that counts only the review log line. The
    // counter is a function-local static because a capture-less lambda, which QtMessageHandler
    // requires, cannot reach a member.
    ReviewRequests() {
        count() = 0;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            if (message == QLatin1String("a store review was requested"))
                ++count();
        });
    }
    // Restores the previous handler; as a fixture member, each test's counting ends with that
    // test.
    ~ReviewRequests() { qInstallMessageHandler(previous); }
    static int &count() {
        static int requests = 0;
        return requests;
    }

private:
    QtMessageHandler previous;
};

// The ratings logged, in order.
QList<int> loggedRatings() {
    // Collects the "rating" parameter of every "evaluated_app" event in log order, so a test can
    // compare the lists before and after a send.
    QList<int> ratings;
    for (const QJsonObject &line : EventLog::lines())
        if (line.value("event").toString() == "evaluated_app")
            ratings.append(line.value("parameters").toObject().value("rating").toInt());
    return ratings;
}

// A screen on a navigation stack in a window, ready to be the prompt's presenter.
class RatingPromptTest : public ::testing::Test {
protected:
    // Clears the usage-data and success settings so that each test starts as a new installation.
    // It then puts a plain screen on a stack and lets the main queue settle until that screen has
    // appeared.
    void SetUp() override {
        AppServices::configure();
        const UserSettings &settings = UserSettings::shared();
        settings.userDefaults.removeObjectForKey(settings.sendUsageDataKey);
        settings.userDefaults.removeObjectForKey(settings.successAchievedKey);
        window.resize(800, 700);
        auto screen = std::make_unique<ui::ViewController>();
        // The raw pointer is taken before ownership moves into the stack.
        presenter = screen.get();
        stack = showInNavigationStack(window, std::move(screen));
        MainQueue::runUntilIdle();
    }

    // Back to a new installation, which the other screens' tests expect.
    void TearDown() override {
        const UserSettings &settings = UserSettings::shared();
        settings.userDefaults.removeObjectForKey(settings.sendUsageDataKey);
        settings.userDefaults.removeObjectForKey(settings.successAchievedKey);
    }

    // Presents the prompt and runs the main queue until the window's top controller is a
    // FeedbackViewController that has fully appeared. The runUntil result is ignored, so callers
    // ASSERT that the pointer is not null.
    FeedbackViewController *prompt() {
        presentFeedbackOrReview(*presenter, ui::Device::Idiom::Phone);
        FeedbackViewController *feedback = nullptr;
        MainQueue::runUntil([&] {
            feedback = qobject_cast<FeedbackViewController *>(window.topViewController());
            return feedback && feedback->appearance() == Appearance::Appeared;
        });
        return feedback;
    }

    // One entry per star, true when its image is the selected-star image; three chosen stars give
    // {true, true, true, false, false}.
    static QList<bool> selectedStars(const FeedbackViewController &feedback) {
        QList<bool> selected;
        const StarEvaluationView &stars = *feedback.starEvaluationView;
        for (const auto &star : stars.starImageViews.value())
            selected.append(star->image() == stars.selectedStarImage);
        return selected;
    }

    // Tags count from zero, so choosing 3 stars means tapping tag 2.
    static void tapStar(const FeedbackViewController &feedback, int tag) {
        clickCentre(feedback.starEvaluationView->starImageViews.value().at(tag));
    }

    ui::Window window;
    MainNavigationController *stack = nullptr;
    ui::ViewController *presenter = nullptr;
    ReviewRequests reviews;
};

} // namespace

TEST_F(RatingPromptTest, OnAPhoneTheRatingScreenLiesOverThePresenterWithAFadedSendButton) {
    FeedbackViewController *feedback = prompt();
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->modalPresentationStyle, ui::ModalPresentationStyle::OverCurrentContext);
    EXPECT_EQ(feedback->modalTransitionStyle, ui::ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(feedback->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    // OverCurrentContext keeps the stack appeared and visible underneath, instead of replacing it.
    EXPECT_EQ(stack->appearance(), Appearance::Appeared) << "the presenter stays visible underneath";
    EXPECT_TRUE(stack->view()->isVisible());

    ASSERT_TRUE(feedback->starEvaluationView->starImageViews);
    ASSERT_EQ(feedback->starEvaluationView->starImageViews->size(), 5);
    EXPECT_FALSE(feedback->starEvaluationView->selectedStarImage.isNull());
    EXPECT_FALSE(feedback->starEvaluationView->deselectedStarImage.isNull());
    EXPECT_EQ(selectedStars(*feedback), QList<bool>({false, false, false, false, false}));
    EXPECT_EQ(feedback->sendButton->cornerRadius(), 16);
    EXPECT_EQ(feedback->sendButton->alpha(), 0.5);
    EXPECT_FALSE(feedback->sendButton->isEnabled());
    EXPECT_EQ(feedback->evaluation, 0);
    // With no star chosen, Send is disabled and the click leaves the prompt on top.
    clickCentre(feedback->sendButton);
    EXPECT_EQ(window.topViewController(), feedback) << "no way out without a star";

    // Tag 2 selects the first three stars and sets evaluation to 3, which brings Send to full
    // opacity and enables it.
    tapStar(*feedback, 2);
    EXPECT_EQ(selectedStars(*feedback), QList<bool>({true, true, true, false, false}));
    EXPECT_EQ(feedback->evaluation, 3);
    EXPECT_EQ(feedback->sendButton->alpha(), 1.0);
    EXPECT_TRUE(feedback->sendButton->isEnabled());

    // A later tap replaces the earlier one; tapping tag 1 after tag 4 leaves only the first two
    // stars selected.
    tapStar(*feedback, 4);
    tapStar(*feedback, 1);
    EXPECT_EQ(selectedStars(*feedback), QList<bool>({true, true, false, false, false}));
    EXPECT_EQ(feedback->evaluation, 2);
}

TEST_F(RatingPromptTest, SendingReportsTheRatingAndAGoodOneEarnsAReviewAfterTheScreenHasGone) {
    const struct {
        int stars;
        bool usageData;
    } cases[] = {{3, true}, {3, false}, {4, true}, {4, false}, {5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stars << " stars, usage data " << c.usageData);
        const UserSettings &settings = UserSettings::shared();
        // Each case starts with no success flag and its own usage-data choice, so the results of
        // one case cannot carry into the next.
        settings.userDefaults.removeObjectForKey(settings.successAchievedKey);
        settings.userDefaults.setBool(settings.sendUsageDataKey, c.usageData);
        const QList<int> before = loggedRatings();
        const int reviewsBefore = ReviewRequests::count();

        FeedbackViewController *feedback = prompt();
        ASSERT_TRUE(feedback);
        // The star count minus one gives the tag to tap.
        tapStar(*feedback, c.stars - 1);
        clickCentre(feedback->sendButton);
        clickCentre(feedback->sendButton); // a second click while it fades sends nothing more
        EXPECT_FALSE(settings.userDefaults.boolForKey(settings.successAchievedKey))
            << "not before the dismissal";
        // Waits until the prompt has been dismissed and the stack is the window's top again.
        ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
        MainQueue::runUntilIdle();

        const bool good = c.stars >= 4;
        // The rating is appended to the log only when usage data is allowed; otherwise the log is
        // unchanged.
        EXPECT_EQ(loggedRatings(), c.usageData ? before + QList<int>{c.stars} : before);
        EXPECT_EQ(settings.userDefaults.boolForKey(settings.successAchievedKey), good);
        // A good rating gives exactly one review request, and a poor one gives none.
        EXPECT_EQ(ReviewRequests::count() - reviewsBefore, good ? 1 : 0);
    }
}

TEST_F(RatingPromptTest, TheBackShortcutLeavesThePromptAndTheScreenUnderIt) {
    // A second screen is pushed as the presenter, so the back shortcut would have something to
    // pop.
    auto screen = std::make_unique<ui::ViewController>();
    presenter = screen.get();
    stack->pushViewController(std::move(screen), false);
    MainQueue::runUntilIdle();
    FeedbackViewController *feedback = prompt();
    ASSERT_TRUE(feedback);
    window.activateWindow();
    // Alt+Left is the back shortcut aimed at the stack's back button.
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    // A shortcut clicks the button once it has shown it pressed.
    MainQueue::runUntil([&] { return !stack->navigationBar()->backButton()->isDown(); });
    MainQueue::runUntilIdle();
    // The back action must not take effect under the prompt: the pushed screen stays on top of the
    // stack, and the prompt stays on top of the window.
    EXPECT_EQ(stack->topViewController(), presenter) << "the screen was popped from under the prompt";
    EXPECT_EQ(window.topViewController(), feedback);
}

TEST_F(RatingPromptTest, TheKeyboardStaysInThePromptAndChoosesItsStars) {
    Services services;
    services.relevantActionRun = std::make_shared<RelevantActionRun>(); // no prompt of its own
    // Text options is used as the presenter because it has buttons of its own, which keys must not
    // reach while the prompt is shown.
    auto screen = instantiateFromStoryboard<TextOptionsViewController>(services);
    screen->text = QStringLiteral("Receipt\n");
    TextOptionsViewController *textOptions = screen.get();
    stack->pushViewController(std::move(screen), false);
    ASSERT_TRUE(MainQueue::runUntil([&] { return textOptions->appearance() == Appearance::Appeared; }));
    MainQueue::runUntilIdle();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus is put on the copy button first so the test can check that it returns there after the
    // prompt.
    textOptions->copyButton->setFocus(Qt::TabFocusReason);
    presenter = textOptions;
    FeedbackViewController *feedback = prompt();
    ASSERT_TRUE(feedback);
    const auto press = [&](Qt::Key key) { QTest::keyClick(window.windowHandle(), key); };
    // True when the focused widget lies inside the prompt's view.
    const auto inPrompt = [&] {
        QWidget *focus = QApplication::focusWidget();
        return focus && feedback->view()->isAncestorOf(focus);
    };

    // These spies count clicks on the buttons beneath the prompt; any click would mean a key got
    // through.
    QSignalSpy edits(textOptions->editButton, &QPushButton::clicked);
    QSignalSpy copies(textOptions->copyButton, &QPushButton::clicked);
    // The stars have the keyboard; with Send not yet possible, Tab stays on them and Space
    // chooses the first star, not a button beneath.
    EXPECT_EQ(QApplication::focusWidget(), feedback->starEvaluationView.data());
    press(Qt::Key_Tab);
    EXPECT_TRUE(inPrompt());
    press(Qt::Key_Space);
    EXPECT_EQ(feedback->evaluation, 1);
    EXPECT_EQ(edits.count() + copies.count(), 0) << "a button beneath the prompt was pressed";
    // The text view staying read-only with its text unchanged shows that the edit action beneath
    // did not run either.
    EXPECT_FALSE(textOptions->contentTextView->isEditable());
    EXPECT_EQ(textOptions->contentTextView->text(), "Receipt");

    // The arrows move along the stars, and Space or Return chooses.
    EXPECT_EQ(QApplication::focusWidget(), feedback->starEvaluationView.data());
    // Home goes to the first star, and three Rights move to the fourth, so Space chooses 4.
    press(Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Right);
    press(Qt::Key_Space);
    EXPECT_EQ(feedback->evaluation, 4);
    EXPECT_EQ(selectedStars(*feedback), QList<bool>({true, true, true, true, false}));
    // Two Lefts from the fourth star reach the second, and Return chooses it.
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    EXPECT_EQ(feedback->evaluation, 2);
    // Six Rights from the second star would pass the end, so the selection stops at the fifth.
    for (int i = 0; i < 6; ++i)
        press(Qt::Key_Right);
    press(Qt::Key_Space);
    EXPECT_EQ(feedback->evaluation, 5) << "the last star is as far as the arrows go";

    // With a star chosen, Send is enabled and Tab now moves focus to it.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), feedback->sendButton.data());
    press(Qt::Key_Space);
    ASSERT_TRUE(MainQueue::runUntil([&] { return window.topViewController() == stack; }));
    // The last logged rating is the 5 just sent.
    EXPECT_EQ(loggedRatings().value(loggedRatings().size() - 1), 5);
    EXPECT_EQ(QApplication::focusWidget(), textOptions->copyButton.data()) << "focus came back";
}

TEST_F(RatingPromptTest, OnATabletOnlyTheStoreIsAsked) {
    const UserSettings &settings = UserSettings::shared();
    const int events = EventLog::lines().size();
    // The tablet idiom skips the prompt and only asks for a review.
    presentFeedbackOrReview(*presenter, ui::Device::Idiom::Pad);
    MainQueue::runUntilIdle();
    EXPECT_EQ(window.topViewController(), stack);
    EXPECT_EQ(ReviewRequests::count(), 1);
    // No event is logged and the success setting is left absent, not even set to false.
    EXPECT_EQ(EventLog::lines().size(), events);
    EXPECT_FALSE(settings.userDefaults.objectForKey(settings.successAchievedKey));

    ui::ViewController outside; // in no window: the prompt ends silently
    presentFeedbackOrReview(outside, ui::Device::Idiom::Pad);
    MainQueue::runUntilIdle();
    // The count stays at 1, so the call from outside a window asked for nothing.
    EXPECT_EQ(ReviewRequests::count(), 1);
}

// One run of the app: the text-options screen shown `appearances` times; prints, for each, whether
// the rating screen came up over it, and ends the process.
[[noreturn]] void runShowingTextOptions(int appearances) {
    AppServices::configure();
    Services phone;
    // Forces the phone idiom so the text-options screens take the phone path, which shows the
    // prompt.
    phone.idiom = [] { return ui::Device::Idiom::Phone; };
    ui::Window window;
    window.resize(800, 700);
    MainNavigationController *stack = showInNavigationStack(window, std::make_unique<ui::ViewController>());
    QString prompts;
    // Each pass pushes a new text-options screen, waits until it has appeared and notes whether
    // the prompt is on top. It then dismisses any prompt and pops the screen, so the next pass
    // starts from the same stack.
    for (int i = 0; i < appearances; ++i) {
        auto screen = instantiateFromStoryboard<TextOptionsViewController>(phone);
        screen->text = QStringLiteral("abc\n");
        TextOptionsViewController *shown = screen.get();
        stack->pushViewController(std::move(screen), false);
        MainQueue::runUntil([&] { return shown->appearance() == Appearance::Appeared; });
        MainQueue::runUntilIdle();
        auto *feedback = qobject_cast<FeedbackViewController *>(window.topViewController());
        prompts += feedback ? QStringLiteral(" yes") : QStringLiteral(" no");
        if (feedback)
            feedback->dismiss(false);
        stack->popViewController(false);
        MainQueue::runUntilIdle();
    }
    // The result goes to stderr because EXPECT_EXIT matches its pattern against the child's
    // stderr.
    std::fprintf(stderr, "prompts:%s\n", qPrintable(prompts));
    std::fflush(stderr);
    // _Exit skips stdio flushing and all clean-up, which is why stderr was flushed first; the
    // child ends here with code 0 instead of going on with the rest of the test.
    std::_Exit(0);
}

TEST(RatingPromptRuns, OpensAtTheFirstAppearanceInTheSecondRunAndNeverAgain) {
    // The threadsafe style re-runs the binary for each child, so every run starts as a new process
    // over the same standard store.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each run is a process of its own, with this one's store. A child runs this test up to its own
    // statement, so the store is emptied in a statement of its own too: a new installation.
    EXPECT_EXIT(
        {
            Preferences::standard().removeObjectForKey(QStringLiteral("RELEVANT_ACTION_COUNT_VAR3"));
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    // First run, two appearances: no prompt.
    EXPECT_EXIT(runShowingTextOptions(2), testing::ExitedWithCode(0), "prompts: no no\n");
    // Second run: the prompt appears at the first appearance only.
    EXPECT_EXIT(runShowingTextOptions(3), testing::ExitedWithCode(0), "prompts: yes no no\n");
    // Third run: no prompt again.
    EXPECT_EXIT(runShowingTextOptions(2), testing::ExitedWithCode(0), "prompts: no no\n");
    // The children's writes are visible to the parent's store, and the counter ends at 3.
    EXPECT_EQ(Preferences::standard().integerForKey(QStringLiteral("RELEVANT_ACTION_COUNT_VAR3")), 3);
}
