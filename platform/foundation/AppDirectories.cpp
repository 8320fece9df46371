#include "AppDirectories.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSet>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

Q_LOGGING_CATEGORY(lcDirectories, "lumquist.directories")

namespace {

QString resolve(const char *override, const char *xdgVariable, const QString &homeFallback) {
    if (const QString dir = qEnvironmentVariable(override); !dir.isEmpty())
        return dir;
    QString base = qEnvironmentVariable(xdgVariable);
    if (base.isEmpty() || QDir::isRelativePath(base)) // the XDG rules ignore relative paths
        base = homeFallback;
    return base + QStringLiteral("/lumquist");
}

// A file descriptor, closed with its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd; }

private:
    int fd;
};

QString systemError() {
    return qt_error_string(errno);
}

// Makes `path` a folder only this user can reach, as the runtime folder must be: made with mode
// 0700 when missing; one of this user's gets that mode; anything else there (a folder of another
// user, a symbolic link, a file) is refused, since whoever made it could take the lock and the
// sockets that live in it. Answers why it is refused.
std::optional<QString> makePrivate(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    QDir().mkpath(QDir::cleanPath(path + QStringLiteral("/..")));
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot be made (%1)").arg(systemError());
    struct stat found {};
    if (::lstat(native.constData(), &found) != 0)
        return QStringLiteral("cannot be read (%1)").arg(systemError());
    if (S_ISLNK(found.st_mode))
        return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(found.st_mode))
        return QStringLiteral("is not a folder");
    if (found.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user (uid %1), who could take Lumquist's lock and sockets")
            .arg(found.st_uid);
    // Opened without following a link, so that the folder whose mode is set is the one checked.
    const Descriptor folder(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        return QStringLiteral("cannot be opened (%1)").arg(systemError());
    if (::fstat(folder.get(), &found) != 0 || found.st_uid != ::geteuid())
        return QStringLiteral("changed while it was checked");
    if ((found.st_mode & 07777) != 0700 && ::fchmod(folder.get(), 0700) != 0)
        return QStringLiteral("cannot be made private (%1)").arg(systemError());
    return std::nullopt;
}

// Each refusal is said once a process, however often the folder is asked for.
void sayOnce(const QString &line) {
    static std::mutex mutex;
    static QSet<QString> said;
    std::lock_guard lock(mutex);
    if (said.contains(line))
        return;
    said.insert(line);
    qCWarning(lcDirectories).noquote() << line;
}

} // namespace

QString AppDirectories::data() {
    return resolve("LUMQUIST_DATA_DIR", "XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString AppDirectories::state() {
    return resolve("LUMQUIST_STATE_DIR", "XDG_STATE_HOME",
                   QDir::homePath() + QStringLiteral("/.local/state"));
}

QString AppDirectories::runtime() {
    // The folder and, when it is made in the user's runtime directory, that directory: whoever owns
    // it may replace what is in it. Without a runtime directory, one in the temporary directory.
    QStringList chain;
    if (const QString dir = qEnvironmentVariable("LUMQUIST_RUNTIME_DIR"); !dir.isEmpty()) {
        chain = {dir};
    } else {
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty() || QDir::isRelativePath(base)) // the XDG rules ignore relative paths
            base = QDir::tempPath() + QStringLiteral("/lumquist-%1").arg(::getuid());
        chain = {base, base + QStringLiteral("/lumquist")};
    }
    QString refusal;
    for (const QString &folder : std::as_const(chain)) {
        if (const std::optional<QString> refused = makePrivate(folder)) {
            refusal = QStringLiteral("\"%1\" %2").arg(folder, *refused);
            break;
        }
    }
    if (refusal.isEmpty())
        return chain.back();
    // In the user's own state folder, which nobody else can have made.
    const QString fallback = state() + QStringLiteral("/runtime");
    if (const std::optional<QString> alsoRefused = makePrivate(fallback)) {
        sayOnce(QStringLiteral("The runtime folder %1, and \"%2\" %3: Lumquist runs without its lock and "
                               "sockets (no single instance, no widget reloads).")
                    .arg(refusal, fallback, *alsoRefused));
        return {};
    }
    sayOnce(QStringLiteral("The runtime folder %1: using \"%2\" instead.").arg(refusal, fallback));
    return fallback;
}

QString AppDirectories::runtimeFile(const QString &name) {
    const QString folder = runtime();
    return folder.isEmpty() ? QString() : folder + u'/' + name;
}
