/*
 * Downloads one language's model in two rounds: first the mode files its entry names, then the
 * data files those modes read. Each file is looked up among the entry's listed files and counted
 * once by path. Before each round, the model's total size is checked against the model-size and
 * free-disk limits. Both rounds share one deadline from the first fetch, its length recomputed as
 * the total grows. Once all files are in the temporary folder, each mode is loaded from there,
 * then the folder is renamed into the store; on any earlier return the QTemporaryDir removes it.
 */
#include "ModelInstaller.h"

#include "ApertiumMode.h"

#include <QDir>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <chrono>

namespace {

// A mode file is a short pipeline; the engine's mode reader takes no more.
constexpr qint64 maximumModeFileBytes = qint64(64) * 1024;
// Used to state sizes in whole megabytes; room messages round up, so 1.5 MB reads as 2.
constexpr qint64 megabyte = qint64(1) << 20;

// The same relative path names a mode's file in the index's listing and in the temporary folder,
// e.g. "fr-es" gives "modes/fr-es.mode".
QString modeFilePath(const QString &mode) {
    return QStringLiteral("modes/%1.mode").arg(mode);
}

} // namespace

std::optional<QString> ModelInstaller::install(const ModelStore &store, const ModelRepository &repository,
                                               const QString &code, const ModelEntry &entry,
                                               const Progress &progress) {
    // Checked first, because the code becomes part of the temporary folder's name and of the store
    // folder's path.
    if (!ModelStore::isValidCode(code))
        return QStringLiteral("\"%1\" is not a language code.").arg(code);
    // Waits for the store's sweep, which deletes ".incoming-*" folders, so it cannot delete the
    // folder made next.
    if (std::optional<QString> problem = store.prepare())
        return problem;
    // Inside the store, so that the final rename stays on one file system and is atomic.
    QTemporaryDir incoming(store.root() + QStringLiteral("/.incoming-") + code + QStringLiteral("-XXXXXX"));
    if (!incoming.isValid())
        return QStringLiteral("Cannot create a temporary folder in \"%1\".").arg(store.root());

    // Every listed path is checked before anything is fetched. Where two entries share a path, the
    // later one replaces the earlier.
    QHash<QString, ModelFile> listed;
    for (const ModelFile &file : entry.files) {
        if (!ModelIndex::isSafeRelativePath(file.path))
            return QStringLiteral("The model file \"%1\" lies outside its folder.").arg(file.path);
        listed.insert(file.path, file);
    }
    const ModelRepository::Limits &limits = repository.limits();
    // Whether the model's files, as listed, fit within the limits on a model and the disk.
    const auto checkRoom = [&](qint64 total) -> std::optional<QString> {
        if (total > limits.maximumModelBytes)
            return QStringLiteral("The model for \"%1\" is larger than %2 MB.")
                .arg(code)
                .arg(limits.maximumModelBytes / megabyte);
        const qint64 available = QStorageInfo(incoming.path()).bytesAvailable();
        // A negative figure means the free space is unknown, and the disk check is skipped.
        // Example: 300 MB free, a 100 MB model and 256 MB to keep free leave 200 MB, so it is
        // refused.
        if (available >= 0 && available - total < limits.keepFreeBytes)
            return QStringLiteral("There is not enough free space for the model for \"%1\" (%2 MB).")
                .arg(code)
                .arg((total + megabyte - 1) / megabyte);
        return std::nullopt;
    };

    // The mode files first: they name the files the model uses, and only those are fetched. Their
    // listed sizes are checked before any is fetched.
    QList<ModelFile> used;
    QSet<QString> usedPaths;
    qint64 total = 0;
    for (const QString &mode : entry.modes) {
        const auto found = listed.constFind(modeFilePath(mode));
        if (found == listed.cend())
            return QStringLiteral("The model for \"%1\" lacks the file of its mode \"%2\".").arg(code, mode);
        // A mode named twice maps to the same file and is fetched once.
        if (usedPaths.contains(found->path))
            continue;
        // fetchFile enforces the listed size, so a mode file that passes here can never bring more
        // than 64 KB.
        if (found->size > maximumModeFileBytes)
            return QStringLiteral("The mode file \"%1\" is too large.").arg(found->path);
        usedPaths.insert(found->path);
        used.append(*found);
        total += found->size;
    }
    // This first check covers the mode files only; the data files are unknown until the modes are
    // read.
    if (std::optional<QString> problem = checkRoom(total))
        return problem;
    // One deadline for the whole download, growing with what it is known to bring.
    const auto start = std::chrono::steady_clock::now();
    for (const ModelFile &file : std::as_const(used)) {
        if (std::optional<QString> error =
                repository.fetchFile(file, incoming.filePath(file.path), {start, limits.deadline(total)}))
            return error;
    }
    // The first `fetched` entries of `used` are the mode files already on disk; the second round
    // skips them.
    const qsizetype fetched = used.size();
    for (const QString &mode : entry.modes) {
        // The data paths come from the fetched mode file, but only paths in the listing are
        // accepted, and those all passed the path check above.
        const auto files = ApertiumMode::dataFiles(incoming.filePath(modeFilePath(mode)));
        if (const QString *problem = std::get_if<QString>(&files))
            return *problem;
        for (const QString &path : std::get<QStringList>(files)) {
            const auto found = listed.constFind(path);
            if (found == listed.cend())
                return QStringLiteral("The model for \"%1\" lacks the file \"%2\".").arg(code, path);
            // A path that is already counted, such as a mode file that a mode also reads, is
            // neither added nor fetched again.
            if (usedPaths.contains(path))
                continue;
            usedPaths.insert(path);
            used.append(*found);
            total += found->size;
        }
    }
    if (std::optional<QString> problem = checkRoom(total))
        return problem;

    // The start is kept and only the length is recomputed from the full total, so time spent on
    // the mode files counts against the same deadline.
    const ModelRepository::Deadline deadline{start, limits.deadline(total)};
    qint64 done = 0;
    for (qsizetype i = 0; i < used.size(); ++i) {
        const ModelFile &file = used.at(i);
        if (i >= fetched) {
            const std::optional<QString> error =
                repository.fetchFile(file, incoming.filePath(file.path), deadline, [&](qint64 received) {
                    if (progress)
                        progress(done + received, total);
                });
            if (error)
                return error;
        }
        // Added for every file, fetched now or in the first round, so `done` reaches `total` at
        // the end.
        done += file.size;
    }
    for (const QString &mode : entry.modes) {
        // Loading each mode against the temporary folder shows that it runs from there before the
        // model becomes visible in the store.
        const auto stages = ApertiumMode::load(incoming.filePath(modeFilePath(mode)), incoming.path());
        if (const QString *problem = std::get_if<QString>(&stages))
            return *problem;
    }
    if (!QDir().rename(incoming.path(), store.folder(code))) {
        // When the rename fails but the code's folder now exists, another installation finished
        // first, which counts as success.
        if (store.isInstalled(code))
            return std::nullopt;
        return QStringLiteral("Cannot move the model for \"%1\" into place.").arg(code);
    }
    // Reported only once the model is in place.
    if (progress)
        progress(total, total);
    return std::nullopt;
}
