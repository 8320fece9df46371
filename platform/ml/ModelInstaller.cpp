#include "ModelInstaller.h"

#include "ApertiumMode.h"

#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace {

// A mode file is a short pipeline; the engine's mode reader takes no more.
constexpr qint64 maximumModeFileBytes = qint64(64) * 1024;
constexpr qint64 megabyte = qint64(1) << 20;

QString modeFilePath(const QString &mode) {
    return QStringLiteral("modes/%1.mode").arg(mode);
}

} // namespace

std::optional<QString> ModelInstaller::install(const ModelStore &store, const ModelRepository &repository,
                                               const QString &code, const ModelEntry &entry,
                                               const Progress &progress) {
    if (!ModelStore::isValidCode(code))
        return QStringLiteral("\"%1\" is not a language code.").arg(code);
    if (std::optional<QString> problem = store.prepare())
        return problem;
    // Inside the store, so that the final rename stays on one file system and is atomic.
    QTemporaryDir incoming(store.root() + QStringLiteral("/.incoming-") + code + QStringLiteral("-XXXXXX"));
    if (!incoming.isValid())
        return QStringLiteral("Cannot create a temporary folder in \"%1\".").arg(store.root());

    QHash<QString, ModelFile> listed;
    for (const ModelFile &file : entry.files) {
        if (!ModelIndex::isSafeRelativePath(file.path))
            return QStringLiteral("The model file \"%1\" lies outside its folder.").arg(file.path);
        listed.insert(file.path, file);
    }
    // The mode files first: they name the files the model uses, and only those are fetched.
    QList<ModelFile> used;
    const auto isUsed = [&used](const QString &path) {
        return std::any_of(used.cbegin(), used.cend(),
                           [&](const ModelFile &file) { return file.path == path; });
    };
    for (const QString &mode : entry.modes) {
        const auto found = listed.constFind(modeFilePath(mode));
        if (found == listed.cend())
            return QStringLiteral("The model for \"%1\" lacks the file of its mode \"%2\".").arg(code, mode);
        if (isUsed(found->path))
            continue;
        if (found->size > maximumModeFileBytes)
            return QStringLiteral("The mode file \"%1\" is too large.").arg(found->path);
        if (std::optional<QString> error = repository.fetchFile(*found, incoming.filePath(found->path)))
            return error;
        used.append(*found);
    }
    const qsizetype fetched = used.size();
    for (const QString &mode : entry.modes) {
        const auto files = ApertiumMode::dataFiles(incoming.filePath(modeFilePath(mode)));
        if (const QString *problem = std::get_if<QString>(&files))
            return *problem;
        for (const QString &path : std::get<QStringList>(files)) {
            const auto found = listed.constFind(path);
            if (found == listed.cend())
                return QStringLiteral("The model for \"%1\" lacks the file \"%2\".").arg(code, path);
            if (!isUsed(path))
                used.append(*found);
        }
    }

    qint64 total = 0;
    for (const ModelFile &file : std::as_const(used))
        total += file.size;
    const ModelRepository::Limits &limits = repository.limits();
    if (total > limits.maximumModelBytes)
        return QStringLiteral("The model for \"%1\" is larger than %2 MB.")
            .arg(code)
            .arg(limits.maximumModelBytes / megabyte);
    const qint64 available = QStorageInfo(incoming.path()).bytesAvailable();
    if (available >= 0 && available - total < limits.keepFreeBytes)
        return QStringLiteral("There is not enough free space for the model for \"%1\" (%2 MB).")
            .arg(code)
            .arg((total + megabyte - 1) / megabyte);

    qint64 done = 0;
    for (qsizetype i = 0; i < used.size(); ++i) {
        const ModelFile &file = used.at(i);
        if (i >= fetched) {
            const std::optional<QString> error =
                repository.fetchFile(file, incoming.filePath(file.path), [&](qint64 received) {
                    if (progress)
                        progress(done + received, total);
                });
            if (error)
                return error;
        }
        done += file.size;
    }
    for (const QString &mode : entry.modes) {
        const auto stages = ApertiumMode::load(incoming.filePath(modeFilePath(mode)), incoming.path());
        if (const QString *problem = std::get_if<QString>(&stages))
            return *problem;
    }
    if (!QDir().rename(incoming.path(), store.folder(code))) {
        if (store.isInstalled(code))
            return std::nullopt;
        return QStringLiteral("Cannot move the model for \"%1\" into place.").arg(code);
    }
    if (progress)
        progress(total, total);
    return std::nullopt;
}
