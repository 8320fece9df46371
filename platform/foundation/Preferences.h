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
    // What became of a write.
    struct WriteResult {
        enum class Status {
            Written,
            Busy,     // another connection held the store longer than the busy timeout
            ReadOnly, // the store can only be read
            Full,     // the disk (or the file's size limit) is full
            Failed,   // anything else
        };
        Status status = Status::Written;
        // The database's own words when the value was not written.
        QString detail;

        bool written() const { return status == Status::Written; }
    };

    // The app's own store. A database file that can only be read is opened for reading (its values
    // are read, every write fails); one that cannot be used at all leaves the store in memory for
    // this run (see whyInMemory).
    static Preferences &standard();
    // A named suite, or nullptr when it cannot be opened (bad name, unwritable folder, corrupt file).
    static std::shared_ptr<Preferences> suite(const QString &name);
    // A named suite for reading only: neither it nor its folder is created or changed. nullptr
    // while it does not exist or cannot be read. Its writes fail.
    static std::shared_ptr<Preferences> readOnlySuite(const QString &name);
    // A store that keeps its values in memory until it is destroyed; `why` says why no file is used.
    static std::shared_ptr<Preferences> inMemory(const QString &why);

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

    // Each write is one transaction; it answers whether it was committed, and why not.
    WriteResult setBool(const QString &key, bool value);
    WriteResult setInteger(const QString &key, qint64 value);
    WriteResult setFloat(const QString &key, float value);
    WriteResult setDouble(const QString &key, double value);
    WriteResult setString(const QString &key, const QString &value);
    WriteResult setData(const QString &key, const QByteArray &value);
    WriteResult setObject(const QString &key, const PreferenceValue &value);
    WriteResult removeObjectForKey(const QString &key);

    void registerDefaults(const QHash<QString, PreferenceValue> &defaults);

    // A number that changes whenever a change to the file is committed by another connection (another
    // Preferences of the same file, in this process or another, or this one's own writes, which have a
    // connection of their own), so that a reader can tell that nothing changed without reading.
    qint64 changesFromElsewhere() const;

    // The database file, or empty for a store held in memory.
    QString path() const;
    // True when the file could be opened for reading only: every write answers ReadOnly.
    bool isReadOnly() const;
    // For a store held in memory, why no file is used (the file and the database's words); empty
    // for a store with a file.
    QString whyInMemory() const;

    class Database;

private:
    explicit Preferences(std::unique_ptr<Database> database, QString whyInMemory = QString());

    std::unique_ptr<Database> database;
    const QString inMemoryReason;
    mutable std::mutex defaultsMutex;
    QHash<QString, PreferenceValue> registeredDefaults;
};
