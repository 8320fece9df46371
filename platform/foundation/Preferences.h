#pragma once

#include "PreferenceValue.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// A persistent key-value store for small values: the standard store of the app and named suites
// shared with other processes (the application group). Backed by one SQLite database per store
// under AppDirectories::data(), in WAL mode: every write is one transaction, a reader in another
// process sees either the old or the new value. Safe to use from any thread.
//
// Registered defaults live in memory only: they answer reads of keys that hold no value and are
// never written.
class Preferences {
public:
    // The app's own store. If its database cannot be opened the store lives in memory for this run.
    static Preferences &standard();
    // A named suite, or nullptr when it cannot be opened (bad name, unwritable folder, corrupt file).
    static std::shared_ptr<Preferences> suite(const QString &name);
    // A named suite for reading only: neither it nor its folder is created or changed. nullptr
    // while it does not exist or cannot be read. Its writes fail.
    static std::shared_ptr<Preferences> readOnlySuite(const QString &name);

    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // Typed reads. A key without a value (and without a registered default) reads false, 0, 0.0 or
    // none; numbers convert between their kinds, texts are parsed as numbers.
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    float floatForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    // Text, or the text of a number; none for data.
    std::optional<QString> stringForKey(const QString &key) const;
    // Binary data only.
    std::optional<QByteArray> dataForKey(const QString &key) const;
    // The stored value as it is, with its kind; falls back to the registered default.
    std::optional<PreferenceValue> objectForKey(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setFloat(const QString &key, float value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setData(const QString &key, const QByteArray &value);
    void setObject(const QString &key, const PreferenceValue &value);
    void removeObjectForKey(const QString &key);

    void registerDefaults(const QHash<QString, PreferenceValue> &defaults);

    // A number that changes whenever a change is committed through another Preferences of the same
    // file (in this process or another), so that a reader can tell that nothing changed without
    // reading.
    qint64 changesFromElsewhere() const;

    // The database file, or empty for a store held in memory.
    QString path() const;

    class Database;

private:
    explicit Preferences(std::unique_ptr<Database> database);

    std::unique_ptr<Database> database;
    mutable std::mutex defaultsMutex;
    QHash<QString, PreferenceValue> registeredDefaults;
};
