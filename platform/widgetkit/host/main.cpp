// The widget host: lumquist-widgets [--extension PATH] [--add small|medium|large]
//                  lumquist-widgets --render small|medium|large [--style 0|1|2] OUT.png
//                  lumquist-widgets --list
// Shows the user's placed widgets on the desktop, renders one widget's view to an image, or lists
// the widget the extension offers.
#include "AppDirectories.h"
#include "AppLinkOpener.h"
#include "AutostartEntry.h"
#include "PlatformVersion.h"
#include "WidgetExtension.h"
#include "WidgetHost.h"
#include "WidgetHostSettings.h"
#include "WidgetRenderer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace widgetkit;

namespace {

// Installed: <prefix>/bin/lumquist-widgets and <prefix>/<libdir>/lumquist/; built: beside the host.
QString defaultExtensionPath() {
    // Needs the QApplication already built; it is first called when the --extension option below
    // takes its default.
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral("LumquistWidgetExtension.so");
    // The library directory is a string literal fixed at build time, taken from the program
    // folder's parent, which is the prefix.
    const QString installed =
        programDir.filePath(QStringLiteral("../" LUMQUIST_INSTALL_LIBDIR "/lumquist/") + name);
    // When no installed library exists, as when running from a build folder, the one beside the
    // program is used.
    return QFileInfo::exists(installed) ? installed : programDir.filePath(name);
}

// Returns 1 so that main can hand it straight back as its exit status.
int fail(const QString &message) {
    std::fprintf(stderr, "lumquist-widgets: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    // Qt takes "--style" for its widget style; ours is the margin style, so Qt never sees it.
    QStringList arguments;
    // Holds pointers into argv itself; QApplication needs its argc and argv to outlive it, and
    // both live until main returns.
    std::vector<char *> forQt;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
        // For "--render small --style 2 out.png", arguments gets every word while forQt gets the
        // program, --render, small and out.png. A --style with nothing after it falls through to
        // Qt.
        if (i > 0 && std::strcmp(argv[i], "--style") == 0 && i + 1 < argc) {
            arguments.append(QString::fromLocal8Bit(argv[++i]));
            continue;
        }
        // The joined form --style=2 is kept from Qt too, having already gone into arguments above.
        if (i > 0 && std::strncmp(argv[i], "--style=", 8) == 0)
            continue;
        forQt.push_back(argv[i]);
    }
    int qtArgc = int(forQt.size());
    forQt.push_back(nullptr);
    QApplication app(qtArgc, forQt.data());
    QApplication::setApplicationName(QStringLiteral("lumquist-widgets"));
    QApplication::setDesktopFileName(QStringLiteral("lumquist"));
    // Closing widget windows does not end the program; it quits when the host reports its last
    // widget removed.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Lumquist's saved scans as widgets on the desktop."));
    options.addHelpOption();
    const QCommandLineOption extension(QStringLiteral("extension"),
                                       QStringLiteral("The widget extension to load."),
                                       QStringLiteral("PATH"), defaultExtensionPath());
    const QCommandLineOption add(QStringLiteral("add"), QStringLiteral("Places another widget of this size."),
                                 QStringLiteral("small|medium|large"));
    const QCommandLineOption render(
        QStringLiteral("render"),
        QStringLiteral("Writes the view of one widget of this size to OUT.png and quits."),
        QStringLiteral("small|medium|large"));
    const QCommandLineOption style(QStringLiteral("style"), QStringLiteral("The margin style of --render."),
                                   QStringLiteral("0|1|2"), QStringLiteral("0"));
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("Prints the widget the extension offers."));
    options.addOptions({extension, add, render, style, list});
    options.addPositionalArgument(QStringLiteral("OUT.png"), QStringLiteral("The image --render writes."),
                                  QStringLiteral("[OUT.png]"));
    // Parses the full list, --style included; process ends the program itself for --help or an
    // unknown option.
    options.process(arguments);

    // Read before the extension loads, so a version from the settings is in place before any view
    // is laid out. It is applied only when the environment variable is unset or empty.
    WidgetHostSettings settings(WidgetHostSettings::defaultPath());
    // The views of the extension read the version from the environment; an explicit variable wins.
    if (qEnvironmentVariableIsEmpty(PlatformVersion::environmentVariable))
        if (const auto version = PlatformVersion::fromString(settings.platformVersion()))
            PlatformVersion::setRunning(*version);

    QString error;
    const auto loaded = WidgetExtension::load(options.value(extension), &error);
    if (!loaded)
        return fail(error);
    const WidgetConfiguration &widget = *loaded->widget();

    // --list is checked first, so with both --list and --render only the declaration is printed.
    if (options.isSet(list)) {
        std::printf("%s\n", qPrintable(WidgetRenderer::declaration(widget)));
        return 0;
    }
    if (options.isSet(render)) {
        const auto family = widgetFamily::fromName(options.value(render));
        // The name must parse and also be one of the sizes this widget declares.
        if (!family || !widget.families.contains(*family))
            return fail(QStringLiteral("no widget of the size \"%1\"").arg(options.value(render)));
        bool isNumber = false;
        // Any integer passes; it is not checked against 0 to 2 here, and it reaches the renderer
        // as the "style" value of the configuration.
        const qint64 styleValue = options.value(style).toLongLong(&isNumber);
        if (!isNumber)
            return fail(QStringLiteral("--style takes a number"));
        if (options.positionalArguments().size() != 1)
            return fail(QStringLiteral("--render needs one OUT.png"));
        const QImage image = WidgetRenderer::render(widget, *family, {{QStringLiteral("style"), styleValue}});
        if (!image.save(options.positionalArguments().front(), "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(options.positionalArguments().front()));
        return 0;
    }

    // Built only after --list and --render have returned, so those modes never build a host.
    WidgetHost host(widget, settings,
                    AutostartEntry(AutostartEntry::defaultPath(), QCoreApplication::applicationFilePath()));
    AppLinkOpener opener(AppLinkOpener::defaultAppProgram());
    host.setURLOpener([&opener](const QUrl &url) { opener.open(url); });
    QObject::connect(&host, &WidgetHost::lastWidgetRemoved, &app, &QCoreApplication::quit);
    std::optional<WidgetFamily> added;
    if (options.isSet(add)) {
        added = widgetFamily::fromName(options.value(add));
        if (!added || !widget.families.contains(*added))
            return fail(QStringLiteral("no widget of the size \"%1\"").arg(options.value(add)));
    }
    // One host per user: a second would show every widget twice.
    // Without a private folder for the lock (said on the console), there is nothing to share it.
    const QString lockPath = AppDirectories::runtimeFile(QStringLiteral("widgets-host.lock"));
    // An empty path skips locking and the host runs anyway. tryLock without a timeout fails at
    // once if the lock is held. The lock lasts until running is destroyed as main returns.
    QLockFile running(lockPath);
    if (!lockPath.isEmpty() && !running.tryLock())
        return fail(QStringLiteral("the widgets are already shown; add more from a widget's menu"));
    // Started only once the lock is held, and before anything is placed.
    host.start();
    if (added)
        host.place(*added);
    else
        host.placeFirstWidget();
    return QApplication::exec();
}
