/*
 * Manages the store's folders and, per root path and process, a one-time sweep of leftover
 * temporary folders. sweepOf keeps one Sweep per cleaned absolute root and hands its first run to
 * the sweeper or the background queue. Read-only calls only start the sweep, while prepare and
 * remove wait for it or run it on their own thread. A Sweep's state moves from NotBegun to Running
 * to Done under its mutex, so only one thread runs it and any waiters wake when it ends.
 */
#include "ModelStore.h"

#include "AppDirectories.h"
#include "DispatchQueue.h"

#include <QDir>
#include <QRegularExpression>

#include <condition_variable>
#include <memory>
#include <mutex>

QString ModelStore::defaultRoot() {
    return AppDirectories::data() + QStringLiteral("/models");
}

namespace {

// One folder's sweep of leftovers, run by whoever comes first: the sweeper's worker, or an
// installation or removal that cannot wait for it.
class Sweep {
public:
    explicit Sweep(QString root) : root(std::move(root)) {}

    // Runs it unless it has begun; answers at once.
    void runIfNotBegun() {
        if (begin())
            run();
    }
    // Runs it unless it has begun, else waits until it is done.
    void runOrAwait() {
        if (begin()) {
            run();
            return;
        }
        std::unique_lock lock(mutex);
        // The predicate covers a sweep that finished before the wait began, and spurious wakeups.
        changed.wait(lock, [this] { return state == State::Done; });
    }

private:
    enum class State { NotBegun, Running, Done };

    // Claims the sweep under the lock; only the first caller gets true.
    bool begin() {
        const std::lock_guard lock(mutex);
        if (state != State::NotBegun)
            return false;
        state = State::Running;
        return true;
    }

    void run() {
        // Hidden is needed because the leftover names start with a dot. NoSymLinks keeps a link
        // that matches the pattern out of removeRecursively.
        const QStringList leftovers =
            QDir(root).entryList({QStringLiteral(".incoming-*"), QStringLiteral(".removing-*")},
                                 QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString &name : leftovers)
            QDir(root + u'/' + name).removeRecursively();
        {
            const std::lock_guard lock(mutex);
            // Set under the lock before notifying, so a waiter's predicate sees Done once woken.
            state = State::Done;
        }
        changed.notify_all();
    }

    const QString root;
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::NotBegun;
};

// The sweep of each folder in this process, made on the folder's first use.
std::shared_ptr<Sweep> sweepOf(const QString &root, const ModelStore::Sweeper &sweeper) {
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<Sweep>> sweeps;
    // Cleaning the absolute path lets "models" and "./models/" share one sweep.
    const QString key = QDir::cleanPath(QDir(root).absolutePath());
    std::shared_ptr<Sweep> sweep;
    {
        const std::lock_guard lock(mutex);
        // operator[] inserts an empty pointer for a new key, which is filled below while still
        // under the lock.
        std::shared_ptr<Sweep> &known = sweeps[key];
        if (known)
            return known;
        known = sweep = std::make_shared<Sweep>(root);
    }
    const auto job = [sweep] { sweep->runIfNotBegun(); };
    // The job is handed off outside the lock.
    if (sweeper)
        sweeper(job);
    else
        DispatchQueue::global(QualityOfService::Background).async(job);
    return sweep;
}

} // namespace

ModelStore::ModelStore(QString root, Sweeper sweeper)
    : rootPath(std::move(root)), sweeper(std::move(sweeper)) {}

QString ModelStore::folder(const QString &code) const {
    return rootPath + u'/' + code;
}

void ModelStore::startSweep() const {
    sweepOf(rootPath, sweeper);
}

void ModelStore::awaitSweep() const {
    sweepOf(rootPath, sweeper)->runOrAwait();
}

std::optional<QString> ModelStore::prepare() const {
    awaitSweep();
    if (!QDir().mkpath(rootPath))
        return QStringLiteral("Cannot create the model folder \"%1\".").arg(rootPath);
    return std::nullopt;
}

QStringList ModelStore::installedCodes() const {
    startSweep();
    QStringList codes;
    // Without QDir::Hidden, dot-prefixed temporary folders are not listed; isValidCode then drops
    // any other name.
    const QStringList names = QDir(rootPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (isValidCode(name))
            codes.append(name);
    }
    return codes;
}

QHash<QString, QString> ModelStore::installedModes() const {
    QHash<QString, QString> modes;
    QStringList codes = installedCodes();
    // Sorted so that, when several models bring the same mode, the alphabetically first code wins.
    // chopped(5) strips ".mode".
    codes.sort();
    for (const QString &code : std::as_const(codes)) {
        const QDir folder(this->folder(code) + QStringLiteral("/modes"));
        for (const QString &file : folder.entryList({QStringLiteral("*.mode")}, QDir::Files, QDir::Name)) {
            if (!modes.contains(file.chopped(5)))
                modes.insert(file.chopped(5), folder.filePath(file));
        }
    }
    return modes;
}

bool ModelStore::isInstalled(const QString &code) const {
    startSweep();
    // The code is validated before a path is built from it, so a name such as ".." is never looked
    // up.
    return isValidCode(code) && QDir(folder(code)).exists();
}

std::optional<QString> ModelStore::remove(const QString &code) const {
    awaitSweep();
    if (!isInstalled(code))
        return QStringLiteral("No model is installed for \"%1\".").arg(code);
    // Renamed out of the way first, so that a removal cut short never leaves half a model listed.
    const QString doomed = rootPath + QStringLiteral("/.removing-") + code;
    // Clears a ".removing-" folder left from an earlier attempt, so the rename has a free target.
    QDir(doomed).removeRecursively();
    if (!QDir().rename(folder(code), doomed))
        return QStringLiteral("Could not remove the model for \"%1\".").arg(code);
    // Once renamed, the model is no longer listed; what this fails to delete is swept in a later
    // process.
    QDir(doomed).removeRecursively();
    return std::nullopt;
}

bool ModelStore::isValidCode(const QString &code) {
    // Accepts two or three lower-case ASCII letters and nothing else, e.g. "fr" or "eng".
    static const QRegularExpression pattern(QStringLiteral("^[a-z]{2,3}$"));
    return pattern.match(code).hasMatch();
}
