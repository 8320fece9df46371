#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The app's own folder of installed translation models: one folder per language code under
// `root`, each complete (a model arrives in a temporary folder and is renamed into place whole).
// Temporary folders start with a dot and are never listed; those that an installation or a
// removal cut short (the process killed) are swept when the store is first used in a process.
class ModelStore {
public:
    // The folder the app uses: "models" in the app's data folder.
    static QString defaultRoot();

    explicit ModelStore(QString root = defaultRoot());

    const QString &root() const { return rootPath; }
    QString folder(const QString &code) const;

    // The codes with an installed model, in no particular order.
    QStringList installedCodes() const;
    bool isInstalled(const QString &code) const;
    // Each translation mode the installed models bring, with the mode file that runs it (the first
    // model by code that has it).
    QHash<QString, QString> installedModes() const;
    // None on success, else a description of what went wrong.
    std::optional<QString> remove(const QString &code) const;
    // Makes the folder ready for an installation; none on success.
    std::optional<QString> prepare() const;

    // Whether `code` can name a folder of the store: letters only, nothing that leaves it.
    static bool isValidCode(const QString &code);

private:
    // Once per folder and process, before anything else touches it.
    void sweepOnce() const;

    QString rootPath;
};
