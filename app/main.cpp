// The program entry: hands control to the application with AppDelegate as its delegate.
#include "AppDelegate.h"
#include "SceneDelegate.h"
#include "StoryboardScenes.h"
#include "ui/Application.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumquist"));
    QApplication::setDesktopFileName(QStringLiteral("lumquist"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/lumquist.png")));
    registerStoryboardScenes();
    return ui::Application::run(QApplication::arguments().mid(1), std::make_unique<AppDelegate>(),
                                std::make_unique<SceneDelegate>());
}
