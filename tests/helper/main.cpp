// A second process for the tests. Each command prints what the test checks, one item a line.
#include "DispatchQueue.h"
#include "ModelInstaller.h"
#include "Persistence.h"
#include "Preferences.h"
#include "ScanStore.h"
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

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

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

QString statusWord(const Preferences::WriteResult &result) {
    switch (result.status) {
    case Preferences::WriteResult::Status::Written:
        return QStringLiteral("written");
    case Preferences::WriteResult::Status::Busy:
        return QStringLiteral("busy");
    case Preferences::WriteResult::Status::ReadOnly:
        return QStringLiteral("read-only");
    case Preferences::WriteResult::Status::Full:
        return QStringLiteral("full");
    case Preferences::WriteResult::Status::Failed:
        break;
    }
    return QStringLiteral("failed: ") + result.detail;
}

// No file of this process may grow past `bytes` from now on, as on a disk that fills up; a write
// past the limit fails with EFBIG rather than ending the process.
bool limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void printTitles(const QList<PersistedScan> &scans) {
    for (const PersistedScan &scan : scans)
        print(scan.title);
}

int run(QStringList args) {
    if (args.value(0) == QLatin1String("as-another-user")) {
        // as-another-user COMMAND...: the command without root's right to write anything, as a user
        // who owns none of the test's files
        args.removeFirst();
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            return 70;
    }
    const QString command = args.value(0);
    if (command == QLatin1String("write-scans")) {
        // write-scans TITLE...: stores a scan of each title, in that order
        QList<PersistedScan> scans;
        for (const QString &title : args.mid(1))
            scans.append({title, title + QLatin1Char('\n'), Date(double(scans.size()))});
        print(statusWord(Persistence().setScans(scans)));
        return 0;
    }
    if (command == QLatin1String("standard-store")) {
        // How the app's store opens, what it lists, and what a save does.
        Preferences &store = Preferences::standard();
        print(flag(store.isReadOnly()));
        print(flag(!store.whyInMemory().isEmpty()));
        QList<PersistedScan> scans = Persistence().scans();
        printTitles(scans);
        scans.prepend({QStringLiteral("New"), QStringLiteral("new\n"), Date(100.0)});
        print(statusWord(Persistence().setScans(scans)));
        printTitles(Persistence().scans());
        return 0;
    }
    if (command == QLatin1String("save-on-full-disk")) {
        // A save that meets a full disk: the files may not grow past their size now.
        const QList<PersistedScan> small{{QStringLiteral("Small"), QStringLiteral("s\n"), Date(1.0)}};
        print(statusWord(Persistence().setScans(small)));
        if (!limitFileSize(rlim_t{64} * 1024))
            return 71;
        const PersistedScan big{QStringLiteral("Big"), QString(qsizetype{512} * 1024, u'x'), Date(2.0)};
        print(statusWord(Persistence().setScans({big, small.front()})));
        printTitles(Persistence().scans());
        printTitles(WidgetPersistence::shared().loadScans());
        return 0;
    }
    if (command == QLatin1String("quit-while-saving") || command == QLatin1String("quit-while-deleting")) {
        // Starts a save (or the deletion of the scan dated 0) once its input says so, and quits at
        // once; the change must land all the same.
        Preferences::standard();
        print(QStringLiteral("ready"));
        std::fflush(stdout);
        while (std::getchar() != '\n') {
        }
        ScanStore store;
        const auto answered = [](const Preferences::WriteResult &) { print(QStringLiteral("answered")); };
        if (command == QLatin1String("quit-while-saving"))
            store.save({QStringLiteral("Saved at quit"), QStringLiteral("q\n"), Date(5.0)}, std::nullopt,
                       answered);
        else
            store.remove({QString(), QString(), Date(0.0)}, answered);
        QTimer::singleShot(0, &QCoreApplication::quit);
        QCoreApplication::exec();
        print(QStringLiteral("quitting"));
        std::fflush(stdout);
        return 0;
    }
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
    if (command == QLatin1String("install-model")) {
        // install-model STORE REPOSITORY CODE BYTES: installs one model with no file of this process
        // able to grow past BYTES (0: no limit), as on a disk that fills up; prints "installed" or
        // the error
        if (const rlim_t bytes = args.value(4).toULongLong(); bytes > 0 && !limitFileSize(bytes))
            return 2;
        const ModelRepository repository(args.value(2));
        auto index = repository.fetchIndex();
        if (const QString *problem = std::get_if<QString>(&index)) {
            print(*problem);
            return 0;
        }
        const std::optional<ModelEntry> entry = std::get<ModelIndex>(index).model(args.value(3));
        if (!entry)
            return 3;
        const std::optional<QString> error =
            ModelInstaller::install(ModelStore(args.value(1)), repository, args.value(3), *entry);
        print(error.value_or(QStringLiteral("installed")));
        return 0;
    }
    if (command == QLatin1String("quit-while-posting")) {
        // The background queue is made before the main queue, as the app makes them; its work keeps
        // posting to the main queue while the process ends, and once more after the statics made
        // before the main queue's first use have gone.
        DispatchQueue &background = DispatchQueue::global(QualityOfService::Background);
        static std::atomic<bool> ended{false};
        struct Ending {
            Ending() = default;
            Ending(const Ending &) = delete;
            Ending &operator=(const Ending &) = delete;
            ~Ending() { ended = true; }
        };
        static const Ending ending;
        DispatchQueue::main();
        background.async([] {
            while (!ended) {
                DispatchQueue::main().async([] { QCoreApplication::quit(); });
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            DispatchQueue::main().async([] {});
        });
        QTimer::singleShot(20000, &QCoreApplication::quit);
        QCoreApplication::exec();
        print(QStringLiteral("ended"));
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

// Writes `text` to the file at `path`, as the kernel's own files about a namespace want it: whole.
bool writeWhole(const char *path, const std::string &text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return whole;
}

// in-a-small-filesystem FOLDER BYTES PROGRAM ARGUMENT...: runs the program with FOLDER a file
// system of its own that holds BYTES, so that a write past them fails as on a full disk. The file
// system is seen by the program alone: it runs in a user and mount namespace of its own, under the
// same user, so that no privilege is needed. Exits 75 when the system makes no such namespace.
int inASmallFilesystem(int argc, char **argv) {
    if (argc < 5)
        return 64;
    const char *folder = argv[2];
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        std::perror("no namespace of its own");
        return 75;
    }
    if (!writeWhole("/proc/self/setgroups", "deny") ||
        !writeWhole("/proc/self/uid_map", std::to_string(uid) + ' ' + std::to_string(uid) + " 1") ||
        !writeWhole("/proc/self/gid_map", std::to_string(gid) + ' ' + std::to_string(gid) + " 1")) {
        std::perror("cannot keep the user in the namespace");
        return 75;
    }
    ::mkdir(folder, 0700);
    const std::string options = std::string("size=") + argv[3] + ",mode=0700";
    if (::mount("lumquist-test", folder, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        std::perror((std::string("cannot mount a file system on ") + folder).c_str());
        return 75;
    }
    ::execv(argv[4], argv + 4);
    std::perror((std::string("cannot run ") + argv[4]).c_str());
    return 72;
}

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], "window-placement") == 0)
        return windowPlacement(argc, argv);
    // Before anything can start a thread: a process with threads cannot enter a user namespace.
    if (argc > 1 && qstrcmp(argv[1], "in-a-small-filesystem") == 0)
        return inASmallFilesystem(argc, argv);
    QCoreApplication app(argc, argv);
    return run(app.arguments().mid(1));
}
