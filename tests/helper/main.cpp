// A second process for the tests. Each command prints what the test checks, one item a line.
#include "Persistence.h"
#include "Preferences.h"
#include "SpeechSynthesizer.h"
#include "UserSettings.h"
#include "WidgetCenter.h"
#include "WidgetPersistence.h"
#include "countRelevantAction.h"
#include "ui/SingleInstance.h"
#include "ui/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void print(const QString &line) {
    std::printf("%s\n", qPrintable(line));
}

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A value whose bytes all equal `fill`: a reader that sees mixed bytes saw a torn write.
QByteArray uniformValue(int fill) {
    return QByteArray(qsizetype(256) * 1024, char(fill));
}

int run(const QStringList &args) {
    const QString command = args.value(0);
    if (command == QLatin1String("count-relevant-action")) {
        // count-relevant-action N: one run of the app in which the screen appears N times
        for (int i = 0, n = args.value(1).toInt(); i < n; ++i)
            print(flag(countRelevantAction(Preferences::standard(), relevantActionCountKey)));
        print(QString::number(Preferences::standard().integerForKey(relevantActionCountKey)));
        return 0;
    }
    if (command == QLatin1String("settings-defaults")) {
        Preferences &store = Preferences::standard();
        print(flag(store.objectForKey(QStringLiteral("SEND_USAGE_DATA")).has_value()));
        const UserSettings &settings = UserSettings::shared();
        print(flag(store.boolForKey(settings.sendUsageDataKey)));
        print(QString::number(store.doubleForKey(settings.speechSpeedKey)));
        print(flag(store.floatForKey(settings.speechSpeedKey) == 1.0f));
        return 0;
    }
    if (command == QLatin1String("write-uniform")) {
        // write-uniform SUITE KEY N: N whole-value replacements, each value uniform
        const auto suite = Preferences::suite(args.value(1));
        if (!suite)
            return 2;
        for (int i = 0, n = args.value(3).toInt(); i < n; ++i)
            suite->setData(args.value(2), uniformValue(i % 251));
        return 0;
    }
    if (command == QLatin1String("forward-url")) {
        // forward-url URL: a second start of the app handing its URL to the first
        return ui::SingleInstance::forward(QUrl(args.value(1))) ? 0 : 3;
    }
    if (command == QLatin1String("single-instance")) {
        // single-instance URL N: a start of the app, held after "ready" until its input closes, so
        // that several can be let go at one moment; the one that runs prints "running" and the N
        // URLs that later starts hand it, the others "forwarded"
        ui::SingleInstance instance;
        print(QStringLiteral("ready"));
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        const auto start = instance.start(QUrl(args.value(1)));
        if (start != ui::SingleInstance::Start::Running) {
            print(start == ui::SingleInstance::Start::Forwarded ? QStringLiteral("forwarded")
                                                                : QStringLiteral("failed"));
            return 0;
        }
        print(QStringLiteral("running"));
        std::fflush(stdout);
        int left = args.value(2).toInt();
        QObject::connect(&instance, &ui::SingleInstance::received, [&](const QUrl &url) {
            print(url.toString());
            if (--left <= 0)
                QCoreApplication::quit();
        });
        QTimer::singleShot(20000, &QCoreApplication::quit);
        if (left > 0)
            QCoreApplication::exec();
        return 0;
    }
    if (command == QLatin1String("quit-while-speaking")) {
        // Quits in the middle of a long text, spoken by a synthesizer that nothing destroys. Held
        // by a static so that it stays reachable: alive at exit on purpose, not leaked.
        static SpeechSynthesizer *const speaking =
            new SpeechSynthesizer(nullptr, SpeechSynthesizer::Output::NoDevice);
        QObject::connect(speaking, &SpeechSynthesizer::didStart, &QCoreApplication::quit);
        speaking->speak(
            SpeechUtterance(QStringLiteral("A sentence that takes a while to say. ").repeated(1000)));
        QTimer::singleShot(20000, &QCoreApplication::quit);
        QCoreApplication::exec();
        print(flag(speaking->isSpeaking()));
        return 0;
    }
    if (command == QLatin1String("reload")) {
        WidgetCenter::shared().reloadAllTimelines();
        return 0;
    }
    if (command == QLatin1String("without-group")) {
        // The group store cannot be opened here: the app store must work all the same.
        print(flag(WidgetPersistence::shared().userDefaults != nullptr));
        Persistence().setScans({PersistedScan{QStringLiteral("A"), QStringLiteral("a\n"), Date(1.5)},
                                PersistedScan{QStringLiteral("B"), QStringLiteral("b\n"), Date(2.25)}});
        const auto scans = Persistence().scans();
        print(QString::number(scans.size()));
        for (const PersistedScan &scan : scans)
            print(scan.title);
        return 0;
    }
    std::fprintf(stderr, "unknown command: %s\n", qPrintable(command));
    return 64;
}

} // namespace

// window-placement: the app's window opened on the screen the platform gives; prints the free area
// of the screen, the window's inside and its least size as x y width height.
int windowPlacement(int argc, char **argv) {
    QApplication app(argc, argv);
    ui::Window window;
    window.makeKeyAndVisible();
    const auto rect = [](const QRect &r) {
        return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    print(QStringLiteral("available ") + rect(window.screen()->availableGeometry()));
    print(QStringLiteral("window ") + rect(window.geometry()));
    print(QStringLiteral("minimum %1 %2").arg(window.minimumWidth()).arg(window.minimumHeight()));
    return 0;
}

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], "window-placement") == 0)
        return windowPlacement(argc, argv);
    QCoreApplication app(argc, argv);
    return run(app.arguments().mid(1));
}
