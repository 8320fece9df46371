// The program entry: lumquist [--camera DEVICE|FILE] [URL]. Hands control to the application
// with AppDelegate as its delegate.
#include "AppDelegate.h"
#include "CameraDevice.h"
#include "SceneDelegate.h"
#include "Services.h"
#include "ui/Application.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumquist"));
    QApplication::setDesktopFileName(QStringLiteral("lumquist"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/lumquist.png")));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Grab printed text from a camera, a video or a photo."));
    options.addHelpOption();
    const QCommandLineOption camera(QStringLiteral("camera"),
                                    QStringLiteral("The camera: a video device, or a video or image file."),
                                    QStringLiteral("DEVICE|FILE"));
    options.addOption(camera);
    options.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("A lumquist: link to open."),
                                  QStringLiteral("[URL]"));
    options.process(app);

    // The app's services: the first screen gets them, and each screen hands them to those it opens.
    Services services;
    if (options.isSet(camera))
        services.cameraDevice = [source = options.value(camera)] {
            return CameraDevice::deviceForSource(source);
        };
    // A second start only hands its link over: the running Lumquist keeps its own options.
    QStringList given = options.optionNames();
    given.removeDuplicates();
    const auto forwarded = [given] {
        if (given.isEmpty())
            return;
        QStringList named;
        for (const QString &name : given)
            named.append(QStringLiteral("--") + name);
        std::fprintf(stderr,
                     "lumquist: Lumquist is already running and was asked to come forward; %s was not "
                     "applied. Quit Lumquist and start it again to use it.\n",
                     qPrintable(named.join(QStringLiteral(", "))));
    };
    return ui::Application::run(options.positionalArguments(), std::make_unique<AppDelegate>(),
                                std::make_unique<SceneDelegate>(std::move(services)), forwarded);
}
