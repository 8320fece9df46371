#include "ModelInstaller.h"

#include "ApertiumMode.h"

#include <QDir>
#include <QTemporaryDir>

std::optional<QString> ModelInstaller::install(const ModelStore &store, const ModelRepository &repository,
                                               const QString &code, const ModelEntry &entry,
                                               const Progress &progress) {
    if (!ModelStore::isValidCode(code))
        return QStringLiteral("\"%1\" is not a language code.").arg(code);
    if (!QDir().mkpath(store.root()))
        return QStringLiteral("Cannot create the model folder \"%1\".").arg(store.root());
    // Inside the store, so that the final rename stays on one file system and is atomic.
    QTemporaryDir incoming(store.root() + QStringLiteral("/.incoming-") + code + QStringLiteral("-XXXXXX"));
    if (!incoming.isValid())
        return QStringLiteral("Cannot create a temporary folder in \"%1\".").arg(store.root());

    const qint64 total = entry.totalSize();
    qint64 done = 0;
    for (const ModelFile &file : entry.files) {
        if (!ModelIndex::isSafeRelativePath(file.path))
            return QStringLiteral("The model file \"%1\" lies outside its folder.").arg(file.path);
        const std::optional<QString> error =
            repository.fetchFile(file, incoming.filePath(file.path), [&](qint64 received) {
                if (progress)
                    progress(done + received, total);
            });
        if (error)
            return error;
        done += file.size;
    }
    for (const QString &mode : entry.modes) {
        const auto stages =
            ApertiumMode::load(incoming.filePath(QStringLiteral("modes/%1.mode").arg(mode)), incoming.path());
        if (const QString *problem = std::get_if<QString>(&stages))
            return *problem;
    }
    if (!QDir().rename(incoming.path(), store.folder(code))) {
        if (store.isInstalled(code))
            return std::nullopt;
        return QStringLiteral("Cannot move the model for \"%1\" into place.").arg(code);
    }
    return std::nullopt;
}
