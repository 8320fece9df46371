/*
 * Key-value preference stores, each a SQLite file under the data folder holding one table of key,
 * kind and value. Preferences is a thin front: reads go to Database::read and fall back to
 * defaults registered in memory, the typed getters convert whatever kind is stored, and every
 * setter goes through Database::write. Database holds one or two connections, each a Link with its
 * own mutex and prepared statements, all set up in open by connect, which also creates or migrates
 * the schema. standard() builds the shared store once and steps down from read-write to read-only
 * to memory, while each suite call opens a store of its own.
 */
#include "Preferences.h"

#include "AppDirectories.h"
#include "Console.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

Q_LOGGING_CATEGORY(lcPreferences, "lumquist.preferences")

namespace {

// Kept in the file's user_version: a file below it is migrated when opened read-write and refused
// when opened read-only.
constexpr int schemaVersion = 1;

// Lets unique_ptr close a connection; close_v2 puts off the real close until statements still open
// on it are finalized.
struct ConnectionCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// PERSISTENT tells SQLite the statement will be reused many times; a failed prepare yields
// nullptr, which the callers check before reporting the connection's latest error.
Statement prepare(sqlite3 *db, const char *sql) {
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(statement);
}

// sqlite3_exec runs each statement in the text in turn and returns the code of the first that
// fails.
int execute(sqlite3 *db, const char *sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// An extended code keeps its primary code in the low byte, so a busy variant such as (5 | 2 << 8)
// masks down to 5, SQLITE_BUSY.
bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// A connection carries the text of its own latest error; without a handle only the generic text
// for the code is left.
QString errorText(sqlite3 *db, int rc) {
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// Why a statement on `db` did not write.
Preferences::WriteResult failureOf(sqlite3 *db) {
    using Status = Preferences::WriteResult::Status;
    Status status = Status::Failed;
    // Classifies by primary code so that callers can tell a lock worth retrying from a read-only
    // file or a full disk; any other code stays Failed.
    switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        status = Status::Busy;
        break;
    case SQLITE_READONLY:
        status = Status::ReadOnly;
        break;
    case SQLITE_FULL:
        status = Status::Full;
        break;
    case SQLITE_IOERR:
        // A write the file system refused for want of room or over the file size limit.
        if (const int error = sqlite3_system_errno(db); error == ENOSPC || error == EDQUOT || error == EFBIG)
            status = Status::Full;
        break;
    default:
        break;
    }
    // With a connection, errorText returns that connection's own latest message; the SQLITE_ERROR
    // code is only read when there is no handle.
    return {status, errorText(db, SQLITE_ERROR)};
}

// Text is stored as UTF-8; numbers as SQLite integers or reals; data as a blob.
void bindValue(sqlite3_stmt *statement, int index, const PreferenceValue &value) {
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            // A bool is stored as 0 or 1 and a float widened to double, so only the kind column
            // says which C++ type to rebuild.
            if constexpr (std::is_same_v<T, bool>)
                sqlite3_bind_int(statement, index, v ? 1 : 0);
            else if constexpr (std::is_same_v<T, qint64>)
                sqlite3_bind_int64(statement, index, v);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                sqlite3_bind_double(statement, index, v);
            else if constexpr (std::is_same_v<T, QString>) {
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed here because utf8
                // is destroyed at the end of this branch, before the statement steps.
                const QByteArray utf8 = v.toUtf8();
                sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            } else
                sqlite3_bind_blob(statement, index, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        },
        value);
}

// Column 1 is the value, rebuilt in the type that the kind in column 0 names; a float that was
// widened on write is narrowed again here.
std::optional<PreferenceValue> columnValue(sqlite3_stmt *statement, PreferenceKind kind) {
    switch (kind) {
    case PreferenceKind::Boolean:
        return PreferenceValue(sqlite3_column_int64(statement, 1) != 0);
    case PreferenceKind::Integer:
        return PreferenceValue(qint64(sqlite3_column_int64(statement, 1)));
    case PreferenceKind::Float:
        return PreferenceValue(float(sqlite3_column_double(statement, 1)));
    case PreferenceKind::Double:
        return PreferenceValue(sqlite3_column_double(statement, 1));
    case PreferenceKind::Text: {
        // The text is fetched before its length is asked for, so the byte count is that of the
        // UTF-8 form just returned.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
        return PreferenceValue(QString::fromUtf8(text, sqlite3_column_bytes(statement, 1)));
    }
    case PreferenceKind::Data: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, 1));
        return PreferenceValue(QByteArray(bytes, sqlite3_column_bytes(statement, 1)));
    }
    }
    return std::nullopt; // a kind written by a newer version
}

// Turns any kind into a double for the numeric getters: text is parsed after trimming and gives 0
// when it does not parse, data always gives 0, and a bool gives 1 or 0.
double numberOf(const PreferenceValue &value) {
    return std::visit(
        [](const auto &v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return v.trimmed().toDouble();
            else if constexpr (std::is_same_v<T, QByteArray>)
                return 0;
            else
                return double(v);
        },
        value);
}

// A suite's name becomes a file name: nothing that could leave the folder or hide the file.
bool isSuiteName(const QString &name) {
    // The first character must be a letter or digit, so no name starts with a dot or a dash, and
    // no slash is allowed anywhere; the longest name is 201 characters. "preferences" is refused
    // because it is the standard store's file name.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,200}$"));
    return safeName.match(name).hasMatch() && name != QStringLiteral("preferences");
}

} // namespace

// One store's SQLite connections. A file has two: reads go through one, writes through the other,
// so that a write waiting for another process's lock (up to the busy timeout) never holds up a read;
// WAL lets the reader go on meanwhile. A store in memory or opened for reading has one. Calls on a
// connection are serialised by its mutex; other processes are kept apart by SQLite's own locking
// (WAL readers never block, writers wait up to the busy timeout).
class Preferences::Database {
public:
    enum class Access { readWrite, readOnly };

    // The store at `path` (in memory for an empty path), or nullptr with `error` saying why. A file
    // that can only be read fails here for readWrite access.
    static std::unique_ptr<Database> open(const QString &path, Access access, QString *error = nullptr) {
        // Built before connecting so that the warning can name its path; when connect fails, the
        // object is destroyed here and closes whatever connections it had opened.
        auto database = std::unique_ptr<Database>(new Database(path, access));
        QString why;
        if (database->connect(why))
            return database;
        qCWarning(lcPreferences) << "cannot use" << (path.isEmpty() ? QStringLiteral(":memory:") : path)
                                 << why;
        if (error)
            *error = why;
        return nullptr;
    }

    // Reuses the prepared statement under the reader's mutex: bind, step once (the key is the
    // primary key, so there is at most one row), then reset and clear so the next caller starts
    // clean. SQLITE_STATIC is enough because utf8 outlives the step. A step error is logged and
    // answered as no value.
    std::optional<PreferenceValue> read(const QString &key) {
        std::lock_guard lock(reader.mutex);
        sqlite3_stmt *statement = reader.select.get();
        const QByteArray utf8 = key.toUtf8();
        sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        std::optional<PreferenceValue> value;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            value = columnValue(statement, PreferenceKind(sqlite3_column_int(statement, 0)));
        else if (rc != SQLITE_DONE)
            qCWarning(lcPreferences) << "cannot read" << key << "from" << path
                                     << sqlite3_errmsg(reader.connection.get());
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return value;
    }

    // data_version changes whenever a connection other than the reader commits to the file, which
    // for a file store includes its own writer link; 0 when the step fails.
    qint64 dataVersion() {
        std::lock_guard lock(reader.mutex);
        qint64 version = 0;
        if (sqlite3_step(reader.dataVersionQuery.get()) == SQLITE_ROW)
            version = sqlite3_column_int64(reader.dataVersionQuery.get(), 0);
        sqlite3_reset(reader.dataVersionQuery.get());
        return version;
    }

    WriteResult write(const QString &key, const std::optional<PreferenceValue> &value) {
        // A read-only store has no link to write through; a file store writes through its separate
        // writer, and an in-memory store through its single reader link, which is the whole
        // database.
        Link *link = access == Access::readOnly ? nullptr : writer ? writer.get() : &reader;
        if (!link) {
            qCWarning(lcPreferences) << "cannot write" << key << "to" << path << "opened for reading";
            return {WriteResult::Status::ReadOnly, QStringLiteral("opened for reading only")};
        }
        std::lock_guard lock(link->mutex);
        // A present value is upserted with its kind in ?2 and its value in ?3; std::nullopt
        // deletes the row, and deleting a key that is not there still steps to DONE.
        sqlite3_stmt *statement = value ? link->upsert.get() : link->remove.get();
        const QByteArray utf8 = key.toUtf8();
        sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        if (value) {
            sqlite3_bind_int(statement, 2, int(kindOf(*value)));
            bindValue(statement, 3, *value);
        }
        WriteResult result;
        // Any result other than DONE is classified from the connection's error while it is still
        // the latest one, before the statement is reset.
        if (sqlite3_step(statement) != SQLITE_DONE) {
            result = failureOf(link->connection.get());
            qCWarning(lcPreferences) << "cannot write" << key << "to" << path << result.detail;
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return result;
    }

    bool isReadOnly() const { return access == Access::readOnly; }

    const QString path;

private:
    // One SQLite connection and the statements prepared on it.
    struct Link {
        // Serialises every use of this connection and its statements, since connections are opened
        // with NOMUTEX and SQLite does no locking of its own on them.
        std::mutex mutex;
        Connection connection;
        Statement select;
        Statement upsert;
        Statement remove;
        Statement dataVersionQuery;
    };

    Database(QString path, Access access) : path(std::move(path)), access(access) {}

    // Read-write setup: the reader link opens the file (creating it if needed), brings the schema
    // up to date and is checked to be really writable; only then does a file store get its second
    // link, for writes, opened without CREATE since the file now exists.
    bool connect(QString &why) {
        if (access == Access::readOnly)
            return connectForReading(why);
        int rc = openConnection(reader, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (rc == SQLITE_OK)
            rc = prepareSchemaWhileBusy(reader.connection.get());
        // sqlite3_db_readonly answers 1 for a read-only main database and -1 when there is none,
        // so only 1 is refused here.
        if (rc == SQLITE_OK && sqlite3_db_readonly(reader.connection.get(), "main") == 1) {
            // SQLite opened a file it may not write for reading, without a word.
            why = QStringLiteral("the file can only be read");
            return false;
        }
        if (rc != SQLITE_OK) {
            why = errorText(reader.connection.get(), rc);
            return false;
        }
        if (path.isEmpty()) // the one connection is the whole database
            return prepareReads(reader, why) && prepareWrites(reader, why);
        // The writer opens once the schema is in place, so it never creates or migrates anything
        // itself.
        rc = openConnection(*(writer = std::make_unique<Link>()), SQLITE_OPEN_READWRITE);
        if (rc != SQLITE_OK) {
            why = errorText(writer->connection.get(), rc);
            return false;
        }
        return prepareReads(reader, why) && prepareWrites(*writer, why);
    }

    // A file that may only be read is opened so. Its WAL index needs a "-shm" file beside it, which
    // a folder that may not be written cannot hold either: such a store (on read-only media, or
    // left behind by another user) is then read as it lies, without locking.
    bool connectForReading(QString &why) {
        // Opened as a URI so that mode=ro and immutable can be passed; fromLocalFile
        // percent-encodes any path characters that a URI may not hold.
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
        int rc = openConnection(reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, uri + "?mode=ro");
        if (rc == SQLITE_OK)
            rc = prepareSchema(reader.connection.get());
        // Ordinary read-only access with locking comes first; READONLY or CANTOPEN, as when no
        // -shm file can be made, retries as immutable, which skips locking. prepareSchema also
        // answers CANTOPEN for a store that was never set up, and then the retry fails the same
        // way.
        if (rc != SQLITE_OK && ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN)) {
            reader.connection.reset();
            rc = openConnection(reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, uri + "?mode=ro&immutable=1");
            if (rc == SQLITE_OK)
                rc = prepareSchema(reader.connection.get());
        }
        if (rc != SQLITE_OK) {
            why = errorText(reader.connection.get(), rc);
            return false;
        }
        return prepareReads(reader, why);
    }

    // An explicit name (the URI) comes first, then an empty path means an in-memory database. The
    // handle is kept even when opening fails, so errorText can read its message and the deleter
    // closes it; with the busy timeout, a step waits up to 5000 ms for another process's lock
    // before giving up.
    int openConnection(Link &link, int flags, const QByteArray &name = QByteArray()) {
        sqlite3 *raw = nullptr;
        const QByteArray file = !name.isEmpty()  ? name
                                : path.isEmpty() ? QByteArray(":memory:")
                                                 : QFile::encodeName(path);
        const int rc = sqlite3_open_v2(file.constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        link.connection.reset(raw);
        if (raw) {
            sqlite3_extended_result_codes(raw, 1);
            sqlite3_busy_timeout(raw, 5000);
        }
        return rc;
    }

    // Another process may be creating the same store this moment. Its locks make each step wait (the
    // busy timeout); a step that still meets them, as switching to WAL can, is tried again, so that
    // both end up with the file.
    int prepareSchemaWhileBusy(sqlite3 *db) {
        // Tries again every 5 ms for up to ten seconds, on top of each attempt's own busy wait;
        // any result that is not busy returns at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const int result = prepareSchema(db);
            if (result == SQLITE_OK || !isBusy(result) || std::chrono::steady_clock::now() > deadline)
                return result;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Checks the file is a database of ours (a corrupt or foreign file fails here) and migrates it.
    // Answers SQLite's result code.
    int prepareSchema(sqlite3 *db) {
        // user_version is 0 in a new, empty file, so such a file is migrated; a file that is not a
        // database fails in the prepare or the step.
        sqlite3_stmt *raw = nullptr;
        int version = -1;
        int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &raw, nullptr);
        if (rc != SQLITE_OK)
            return rc;
        {
            // Owned only within this scope, so the statement is finalized before the journal mode
            // is switched or tables are made.
            Statement statement(raw);
            rc = sqlite3_step(raw);
            if (rc != SQLITE_ROW)
                return rc;
            version = sqlite3_column_int(raw, 0);
        }
        if (access == Access::readOnly) // a reader changes nothing: a store not set up yet is no store
            return version < schemaVersion ? SQLITE_CANTOPEN : SQLITE_OK;
        // WAL is set only for a file; an in-memory database keeps the journal mode it has.
        if (!path.isEmpty() && (rc = execute(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK)
            return rc;
        if ((rc = execute(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK)
            return rc;
        return migrate(db, version);
    }

    // Both read statements are prepared on the link given; if either fails, the connection's
    // latest error becomes `why`.
    static bool prepareReads(Link &link, QString &why) {
        sqlite3 *db = link.connection.get();
        link.select = prepare(db, "SELECT kind, value FROM preferences WHERE key = ?1");
        link.dataVersionQuery = prepare(db, "PRAGMA data_version");
        if (link.select && link.dataVersionQuery)
            return true;
        why = errorText(db, sqlite3_extended_errcode(db));
        return false;
    }

    static bool prepareWrites(Link &link, QString &why) {
        sqlite3 *db = link.connection.get();
        // synchronous applies per connection, and prepareSchema set it only on the reader, so the
        // link that writes sets it here as well.
        if (execute(db, "PRAGMA synchronous=NORMAL") != SQLITE_OK) {
            why = errorText(db, sqlite3_extended_errcode(db));
            return false;
        }
        // One row per key: kind and value are replaced together, so the two columns always
        // describe the same value.
        link.upsert =
            prepare(db, "INSERT INTO preferences(key, kind, value) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        link.remove = prepare(db, "DELETE FROM preferences WHERE key = ?1");
        if (link.upsert && link.remove)
            return true;
        why = errorText(db, sqlite3_extended_errcode(db));
        return false;
    }

    // Version 0 becomes 1 inside one transaction. BEGIN IMMEDIATE takes the write lock at once and
    // waits out the busy timeout if another process holds it.
    static int migrate(sqlite3 *db, int version) {
        if (version >= schemaVersion)
            return SQLITE_OK;
        // Two processes may open a new file at once: the exclusive transaction lets one create it.
        if (const int rc = execute(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK)
            return rc;
        int rc = execute(db, "CREATE TABLE IF NOT EXISTS preferences ("
                             " key TEXT PRIMARY KEY NOT NULL,"
                             " kind INTEGER NOT NULL,"
                             " value) WITHOUT ROWID");
        // user_version is raised in the same transaction as the table, so a failure leaves neither
        // of them behind.
        if (rc == SQLITE_OK)
            rc = execute(db, "PRAGMA user_version = 1");
        if (rc == SQLITE_OK)
            rc = execute(db, "COMMIT");
        // Autocommit is off only while a transaction begun above is still open after a failure.
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
            execute(db, "ROLLBACK"); // so that a retry begins afresh
        return rc;
    }

    const Access access;
    Link reader;
    // Present only for a read-write file store; for read-only and in-memory stores it is null, and
    // write uses the reader or refuses.
    std::unique_ptr<Link> writer;
};

Preferences::Preferences(std::unique_ptr<Database> database, QString whyInMemory)
    : database(std::move(database)), inMemoryReason(std::move(whyInMemory)) {}
Preferences::~Preferences() = default;

// Built on the first call in a function-local static, which C++ initialises only once, even with
// threads racing. The lambda tries read-write, then read-only when a file is already there, then
// memory; only the memory store keeps a reason, made of the file's native path, a colon, and why
// it could not be written.
Preferences &Preferences::standard() {
    static Preferences store = [] {
        const QString dir = AppDirectories::data();
        const QString path = dir + QStringLiteral("/preferences.sqlite");
        // The reason reported if mkpath fails; Database::open replaces it with its own reason when
        // a read-write open fails.
        QString why = QStringLiteral("its folder cannot be made");
        if (QDir().mkpath(dir)) {
            if (auto database = Database::open(path, Database::Access::readWrite, &why))
                return Preferences(std::move(database));
            // A file that may only be read (read-only media, another user's file) still holds the
            // user's values: they are read, and every write says that it failed.
            if (QFileInfo(path).isFile())
                if (auto database = Database::open(path, Database::Access::readOnly)) {
                    // `why` still holds the read-write failure, since the read-only open is given
                    // no error to fill in.
                    qCWarning(lcPreferences) << "the preferences can only be read this run:" << why;
                    return Preferences(std::move(database));
                }
        }
        qCWarning(lcPreferences) << "the preferences are kept in memory for this run";
        auto memory = Database::open(QString(), Database::Access::readWrite);
        if (!memory) // every read and write would have nowhere to go
            Console::fatalError(QStringLiteral("the preferences cannot be kept, not even in memory"));
        return Preferences(std::move(memory), QDir::toNativeSeparators(path) + QStringLiteral(": ") + why);
    }();
    return store;
}

// A named store in a file of its own, created when missing; a refused name, a folder that cannot
// be made or a failed open gives nullptr, with no read-only or in-memory fallback. Each call opens
// new connections.
std::shared_ptr<Preferences> Preferences::suite(const QString &name) {
    if (!isSuiteName(name))
        return nullptr;
    const QString dir = AppDirectories::data();
    if (!QDir().mkpath(dir))
        return nullptr;
    auto database = Database::open(dir + QLatin1Char('/') + name + QStringLiteral(".sqlite"),
                                   Database::Access::readWrite);
    if (!database)
        return nullptr;
    return std::shared_ptr<Preferences>(new Preferences(std::move(database)));
}

// Never creates anything: a missing file gives nullptr before open is tried, so merely reading a
// suite leaves no empty database behind.
std::shared_ptr<Preferences> Preferences::readOnlySuite(const QString &name) {
    if (!isSuiteName(name))
        return nullptr;
    const QString path = AppDirectories::data() + QLatin1Char('/') + name + QStringLiteral(".sqlite");
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto database = Database::open(path, Database::Access::readOnly);
    if (!database)
        return nullptr;
    return std::shared_ptr<Preferences>(new Preferences(std::move(database)));
}

// An empty path gives an in-memory database; each call gets a separate one, since every ":memory:"
// connection in SQLite has its own.
std::shared_ptr<Preferences> Preferences::inMemory(const QString &why) {
    auto database = Database::open(QString(), Database::Access::readWrite);
    if (!database)
        return nullptr;
    return std::shared_ptr<Preferences>(new Preferences(std::move(database), why));
}

// A stored value wins; only a key that read answers as none (missing, or a read that failed) falls
// through to the registered defaults, which are never written to the file.
std::optional<PreferenceValue> Preferences::objectForKey(const QString &key) const {
    if (auto value = database->read(key))
        return value;
    std::lock_guard lock(defaultsMutex);
    if (auto found = registeredDefaults.constFind(key); found != registeredDefaults.cend())
        return *found;
    return std::nullopt;
}

// Text is true for "true", "yes" or a nonzero integer, ignoring case and surrounding spaces, so "
// YES " is true and "1.5" is false because toLongLong fails on it; other kinds are true when
// nonzero as numbers, which leaves data always false.
bool Preferences::boolForKey(const QString &key) const {
    const auto value = objectForKey(key);
    if (!value)
        return false;
    if (const auto *text = std::get_if<QString>(&*value)) {
        const QString t = text->trimmed().toLower();
        return t == QStringLiteral("true") || t == QStringLiteral("yes") || t.toLongLong() != 0;
    }
    return numberOf(*value) != 0;
}

qint64 Preferences::integerForKey(const QString &key) const {
    const auto value = objectForKey(key);
    if (!value)
        return 0;
    if (const auto *integer = std::get_if<qint64>(&*value)) // exact, beyond a double's 53 bits
        return *integer;
    // Other kinds go through a double and are truncated toward zero, so the text "3.9" gives 3;
    // NaN, infinities and magnitudes from 9.2e18 up, near qint64's limit, give 0 instead of being
    // cast.
    const double number = numberOf(*value);
    return std::isfinite(number) && std::abs(number) < 9.2e18 ? qint64(number) : 0;
}

float Preferences::floatForKey(const QString &key) const {
    const auto value = objectForKey(key);
    // The double is rounded to float, so a stored double 0.1 comes back as the nearest float.
    return value ? float(numberOf(*value)) : 0.0f;
}

double Preferences::doubleForKey(const QString &key) const {
    const auto value = objectForKey(key);
    return value ? numberOf(*value) : 0.0;
}

std::optional<QString> Preferences::stringForKey(const QString &key) const {
    const auto value = objectForKey(key);
    if (!value)
        return std::nullopt;
    // Numbers become text: a bool as "0" or "1", the others in the shortest form that reads back
    // to the same double, so the integer 42 gives "42" and a float 0.1f, widened first, gives
    // "0.10000000149011612". Data has no text form.
    return std::visit(
        [](const auto &v) -> std::optional<QString> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, QByteArray>)
                return std::nullopt;
            else if constexpr (std::is_same_v<T, bool>)
                return QString::number(v ? 1 : 0);
            else
                return QString::number(double(v), 'g', QLocale::FloatingPointShortest);
        },
        *value);
}

// Only a stored Data value is returned; any other kind gives nullopt instead of being converted.
std::optional<QByteArray> Preferences::dataForKey(const QString &key) const {
    const auto value = objectForKey(key);
    if (const auto *data = value ? std::get_if<QByteArray>(&*value) : nullptr)
        return *data;
    return std::nullopt;
}

Preferences::WriteResult Preferences::setBool(const QString &key, bool value) {
    return setObject(key, value);
}
Preferences::WriteResult Preferences::setInteger(const QString &key, qint64 value) {
    return setObject(key, value);
}
Preferences::WriteResult Preferences::setFloat(const QString &key, float value) {
    return setObject(key, value);
}
Preferences::WriteResult Preferences::setDouble(const QString &key, double value) {
    return setObject(key, value);
}
Preferences::WriteResult Preferences::setString(const QString &key, const QString &value) {
    return setObject(key, value);
}
Preferences::WriteResult Preferences::setData(const QString &key, const QByteArray &value) {
    return setObject(key, value);
}
// Every typed setter ends here; the value's alternative decides the kind stored, so setFloat keeps
// Float even though the column holds a double.
Preferences::WriteResult Preferences::setObject(const QString &key, const PreferenceValue &value) {
    return database->write(key, value);
}
// Once the row is gone, objectForKey answers the registered default for the key again, if there is
// one.
Preferences::WriteResult Preferences::removeObjectForKey(const QString &key) {
    return database->write(key, std::nullopt);
}

// Inserting a hash replaces the values of keys already present, so the latest registration of a
// key wins; defaults live only in this object's memory.
void Preferences::registerDefaults(const QHash<QString, PreferenceValue> &defaults) {
    std::lock_guard lock(defaultsMutex);
    registeredDefaults.insert(defaults);
}

// Callers compare successive answers: a change means a connection other than the reader committed
// meanwhile.
qint64 Preferences::changesFromElsewhere() const {
    return database->dataVersion();
}

QString Preferences::path() const {
    return database->path;
}

bool Preferences::isReadOnly() const {
    return database->isReadOnly();
}

QString Preferences::whyInMemory() const {
    return inMemoryReason;
}
