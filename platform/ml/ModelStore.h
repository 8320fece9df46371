#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The app's own folder of installed translation models: one folder per language code under
// `root`, each complete (a model arrives in a temporary folder and is renamed into place whole).
// Temporary folders start with a dot and are never listed; those that an installation or a
// removal cut short (the process killed) are swept once a process first uses the store: on a
// background queue, so that no caller (the GUI thread listing models) waits for a large leftover to
// be deleted, but always before an installation or a removal writes into the folder.
class ModelStore {
public:
    // The folder the app uses: "models" in the app's data folder.
    static QString defaultRoot();

    // Runs the first sweep of a folder somewhere other than the calling thread; by default, the
    // background queue.
    using Sweeper = std::function<void(std::function<void()> sweep)>;

    explicit ModelStore(QString root = defaultRoot(), Sweeper sweeper = {});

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
    // Hands the folder's sweep to the sweeper, once per folder and process; never waits for it.
    void startSweep() const;
    // Before anything is written into the folder: the sweep done, run here if it has not begun.
    void awaitSweep() const;

    QString rootPath;
    Sweeper sweeper;
};
