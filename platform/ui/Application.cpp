#include "Application.h"

#include "CameraAuthorization.h"
#include "PermissionsPage.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcApplication, "lumquist.ui.application")

namespace ui {

namespace {

struct State {
    std::unique_ptr<ApplicationDelegate> delegate;
    std::unique_ptr<WindowSceneDelegate> sceneDelegate;
    std::mutex openerMutex;
    std::function<void(const QUrl &)> opener;
};

State &state() {
    static State instance;
    return instance;
}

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
                     std::unique_ptr<WindowSceneDelegate> sceneDelegate) {
    const QUrl url = arguments.isEmpty() ? QUrl() : QUrl::fromUserInput(arguments.front());
    if (SingleInstance::forward(url))
        return 0;
    SingleInstance instance;
    instance.listen();

    CameraAuthorization::setPrompt(&PermissionsPage::ask);
    state().delegate = std::move(delegate);
    state().sceneDelegate = std::move(sceneDelegate);
    state().delegate->didFinishLaunching();
    WindowScene scene;
    state().sceneDelegate->sceneWillConnect(scene);
    deliver(url);
    QObject::connect(&instance, &SingleInstance::received, &deliver);

    const int status = QApplication::exec();
    // Screens go before the application object does.
    state().sceneDelegate.reset();
    state().delegate.reset();
    return status;
}

ApplicationDelegate *Application::delegate() { return state().delegate.get(); }

void Application::setURLOpener(std::function<void(const QUrl &)> opener) {
    std::lock_guard lock(state().openerMutex);
    state().opener = std::move(opener);
}

void Application::open(const QUrl &url) {
    std::function<void(const QUrl &)> opener;
    {
        std::lock_guard lock(state().openerMutex);
        opener = state().opener;
    }
    if (opener) {
        opener(url);
    } else if (url == QUrl(QString::fromLatin1(openSettingsURLString))) {
        (new PermissionsPage)->show();
    } else if (!QDesktopServices::openUrl(url)) {
        qCWarning(lcApplication) << "the desktop cannot open" << url;
    }
}

void Application::requestReview() { qCInfo(lcApplication) << "a store review was requested"; }

} // namespace ui
