#include "ModelStore.h"

#include "AppDirectories.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <mutex>

QString ModelStore::defaultRoot() {
    return AppDirectories::data() + QStringLiteral("/models");
}

ModelStore::ModelStore(QString root) : rootPath(std::move(root)) {}

QString ModelStore::folder(const QString &code) const {
    return rootPath + u'/' + code;
}

void ModelStore::sweepOnce() const {
    static std::mutex mutex;
    static QSet<QString> swept;
    const std::lock_guard lock(mutex);
    const QString key = QDir::cleanPath(QDir(rootPath).absolutePath());
    if (swept.contains(key))
        return;
    swept.insert(key);
    const QStringList leftovers =
        QDir(rootPath).entryList({QStringLiteral(".incoming-*"), QStringLiteral(".removing-*")},
                                 QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : leftovers)
        QDir(rootPath + u'/' + name).removeRecursively();
}

std::optional<QString> ModelStore::prepare() const {
    sweepOnce();
    if (!QDir().mkpath(rootPath))
        return QStringLiteral("Cannot create the model folder \"%1\".").arg(rootPath);
    return std::nullopt;
}

QStringList ModelStore::installedCodes() const {
    sweepOnce();
    QStringList codes;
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
    sweepOnce();
    return isValidCode(code) && QDir(folder(code)).exists();
}

std::optional<QString> ModelStore::remove(const QString &code) const {
    if (!isInstalled(code)) // sweeps first
        return QStringLiteral("No model is installed for \"%1\".").arg(code);
    // Renamed out of the way first, so that a removal cut short never leaves half a model listed.
    const QString doomed = rootPath + QStringLiteral("/.removing-") + code;
    QDir(doomed).removeRecursively();
    if (!QDir().rename(folder(code), doomed))
        return QStringLiteral("Could not remove the model for \"%1\".").arg(code);
    QDir(doomed).removeRecursively();
    return std::nullopt;
}

bool ModelStore::isValidCode(const QString &code) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z]{2,3}$"));
    return pattern.match(code).hasMatch();
}
