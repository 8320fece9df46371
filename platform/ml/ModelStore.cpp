#include "ModelStore.h"

#include "AppDirectories.h"

#include <QDir>
#include <QRegularExpression>

QString ModelStore::defaultRoot() {
    return AppDirectories::data() + QStringLiteral("/models");
}

ModelStore::ModelStore(QString root) : rootPath(std::move(root)) {}

QString ModelStore::folder(const QString &code) const {
    return rootPath + u'/' + code;
}

QStringList ModelStore::installedCodes() const {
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
    return isValidCode(code) && QDir(folder(code)).exists();
}

std::optional<QString> ModelStore::remove(const QString &code) const {
    if (!isInstalled(code))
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
