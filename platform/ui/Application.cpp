/*
 * Starts the process through SingleInstance: only the first start goes on to launch the app
 * delegate, connect the scene delegate to a scene, hand over the command-line URL and every URL
 * that later starts forward, then run the event loop. The delegates live in a function-local State
 * until the loop ends; delegate() returns one only in that span. open() sends the settings URL to
 * a permissions page and any other URL to the desktop, after checking that a program exists for
 * its scheme.
 */
#include "Application.h"

#include "ConsoleRedaction.h"
#include "DesktopHandlers.h"
#include "DispatchQueue.h"
#include "PermissionsPage.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <mutex>

Q_LOGGING_CATEGORY(lcApplication, "lumquist.ui.application")

namespace ui {

namespace {

struct State {
    std::unique_ptr<ApplicationDelegate> delegate;
    std::unique_ptr<WindowSceneDelegate> sceneDelegate;
};

State &state() {
    static State instance;
    return instance;
}

// An empty URL, as from a start without arguments, only brings the visible windows forward.
void deliver(const QUrl &url) {
    if (!url.isEmpty() && state().delegate)
        state().delegate->openURL(url);
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
}

} // namespace

int Application::run(const QStringList &arguments, std::unique_ptr<ApplicationDelegate> delegate,
                     std::unique_ptr<WindowSceneDelegate> sceneDelegate,
                     const std::function<void()> &forwarded) {
    // Only the first argument counts; fromUserInput turns a plain path into a file URL.
    const QUrl url = arguments.isEmpty() ? QUrl() : QUrl::fromUserInput(arguments.front());
    SingleInstance instance;
    switch (instance.start(url)) {
    case SingleInstance::Start::Running:
        break;
    case SingleInstance::Start::Forwarded:
        if (forwarded)
            forwarded();
        return 0;
    case SingleInstance::Start::Failed:
        return 1;
    }

    // Installed before the delegates run, so a display lost during launch also ends the process at
    // once.
    endQuietlyWhenTheDisplayIsLost();
    state().delegate = std::move(delegate);
    state().sceneDelegate = std::move(sceneDelegate);
    state().delegate->didFinishLaunching();
    WindowScene scene;
    state().sceneDelegate->sceneWillConnect(scene);
    // The URL goes out after the launch and the scene's connection, so the delegate already has
    // its screen; URLs from later starts arrive through received.
    deliver(url);
    QObject::connect(&instance, &SingleInstance::received, &deliver);

    const int status = QApplication::exec();
    // Screens go before the application object does.
    state().sceneDelegate.reset();
    state().delegate.reset();
    return status;
}

ApplicationDelegate *Application::delegate() {
    return state().delegate.get();
}

void Application::open(const QUrl &url, std::function<void(bool opened)> done) {
    // Each answer is posted to the main queue; with no done, nothing is posted.
    const auto answer = [done = std::move(done)](bool opened) {
        if (done)
            DispatchQueue::main().async([done, opened] { done(opened); });
    };
    if (url == QUrl(QString::fromLatin1(openSettingsURLString))) {
        // Owned by the window it belongs to, and gone when closed.
        (new PermissionsPage(QApplication::activeWindow()))->show();
        answer(true);
        return;
    }
    // The desktop's opener starts a helper and reports success whether or not any program takes
    // the URL: ask first whether one would.
    // A mailto: URL carries the user's text, and Qt's opener names the URL when it fails: the
    // console shows only what kind of link it was.
    const QString shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePort | QUrl::RemovePath |
                                       QUrl::RemoveQuery | QUrl::RemoveFragment)
                              .toString() +
                          QStringLiteral("…");
    DesktopHandlers::find(url.scheme(), [url, shown, answer](bool mayOpen) {
        bool opened = false;
        if (mayOpen) {
            const ConsoleRedaction quiet({url.toString(), url.toString(QUrl::FullyEncoded),
                                          url.toString(QUrl::FullyDecoded),
                                          QString::fromUtf8(url.toEncoded())},
                                         shown);
            opened = QDesktopServices::openUrl(url);
        }
        if (!opened)
            qCWarning(lcApplication).noquote() << "the desktop cannot open the link" << shown;
        answer(opened);
    });
}

namespace {
// The handler in place before ours, which still gets every message first.
QtMessageHandler previousHandler = nullptr;

void watchForDisplayLoss(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    // The flushes matter because _Exit skips the destructors and exit handlers that would
    // otherwise flush the streams.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"))) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
}
} // namespace

void Application::endQuietlyWhenTheDisplayIsLost() {
    // call_once keeps a second call from installing the watcher over itself, which would make
    // previousHandler the watcher and recurse forever.
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(&watchForDisplayLoss); });
}

void Application::requestReview() {
    qCInfo(lcApplication) << "a store review was requested";
}

} // namespace ui
