#include "Preferences.h"

#include "AppDirectories.h"
#include "Console.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <thread>

Q_LOGGING_CATEGORY(lcPreferences, "lumquist.preferences")

namespace {

constexpr int schemaVersion = 1;

struct ConnectionCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Statement prepare(sqlite3 *db, const char *sql) {
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(statement);
}

int execute(sqlite3 *db, const char *sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Text is stored as UTF-8; numbers as SQLite integers or reals; data as a blob.
void bindValue(sqlite3_stmt *statement, int index, const PreferenceValue &value) {
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                sqlite3_bind_int(statement, index, v ? 1 : 0);
            else if constexpr (std::is_same_v<T, qint64>)
                sqlite3_bind_int64(statement, index, v);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                sqlite3_bind_double(statement, index, v);
            else if constexpr (std::is_same_v<T, QString>) {
                const QByteArray utf8 = v.toUtf8();
                sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            } else
                sqlite3_bind_blob(statement, index, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        },
        value);
}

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
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,200}$"));
    return safeName.match(name).hasMatch() && name != QStringLiteral("preferences");
}

} // namespace

// One SQLite connection. Calls are serialised by its mutex; other processes are kept apart by
// SQLite's own locking (WAL readers never block, writers wait up to the busy timeout).
class Preferences::Database {
public:
    enum class Access { readWrite, readOnly };

    static std::unique_ptr<Database> open(const QString &path, Access access = Access::readWrite) {
        sqlite3 *raw = nullptr;
        const int flags =
            (access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
            SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(path.isEmpty() ? ":memory:" : QFile::encodeName(path).constData(),
                                       &raw, flags, nullptr);
        Connection connection(raw);
        if (rc != SQLITE_OK) {
            qCWarning(lcPreferences) << "cannot open" << path << sqlite3_errstr(rc);
            return nullptr;
        }
        auto database = std::unique_ptr<Database>(new Database(std::move(connection), path, access));
        // Another process may be creating the same store this moment. Its locks make each step
        // wait (the busy timeout); a step that still meets them, as switching to WAL can, is
        // tried again, so that both end up with the file.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const int result = database->prepareSchema();
            if (result == SQLITE_OK)
                return database;
            if (!isBusy(result) || std::chrono::steady_clock::now() > deadline) {
                qCWarning(lcPreferences) << "cannot use" << path << sqlite3_errstr(result);
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::optional<PreferenceValue> read(const QString &key) {
        std::lock_guard lock(mutex);
        sqlite3_stmt *statement = select.get();
        const QByteArray utf8 = key.toUtf8();
        sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        std::optional<PreferenceValue> value;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            value = columnValue(statement, PreferenceKind(sqlite3_column_int(statement, 0)));
        else if (rc != SQLITE_DONE)
            qCWarning(lcPreferences) << "cannot read" << key << "from" << path
                                     << sqlite3_errmsg(connection.get());
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return value;
    }

    qint64 dataVersion() {
        std::lock_guard lock(mutex);
        qint64 version = 0;
        if (sqlite3_step(dataVersionQuery.get()) == SQLITE_ROW)
            version = sqlite3_column_int64(dataVersionQuery.get(), 0);
        sqlite3_reset(dataVersionQuery.get());
        return version;
    }

    void write(const QString &key, const std::optional<PreferenceValue> &value) {
        std::lock_guard lock(mutex);
        sqlite3_stmt *statement = value ? upsert.get() : remove.get();
        if (!statement) {
            qCWarning(lcPreferences) << "cannot write" << key << "to" << path << "opened for reading";
            return;
        }
        const QByteArray utf8 = key.toUtf8();
        sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        if (value) {
            sqlite3_bind_int(statement, 2, int(kindOf(*value)));
            bindValue(statement, 3, *value);
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            qCWarning(lcPreferences) << "cannot write" << key << "to" << path
                                     << sqlite3_errmsg(connection.get());
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }

    const QString path;

private:
    Database(Connection connection, QString path, Access access)
        : path(std::move(path)), access(access), connection(std::move(connection)) {}

    // Checks the file is a database of ours (a corrupt or foreign file fails here) and migrates it.
    // Answers SQLite's result code.
    int prepareSchema() {
        sqlite3 *db = connection.get();
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *raw = nullptr;
        int version = -1;
        int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &raw, nullptr);
        if (rc != SQLITE_OK)
            return rc;
        {
            Statement statement(raw);
            rc = sqlite3_step(raw);
            if (rc != SQLITE_ROW)
                return rc;
            version = sqlite3_column_int(raw, 0);
        }
        if (access == Access::readOnly) {
            // A reader changes nothing: a store its writer has not set up yet cannot be read.
            if (version < schemaVersion)
                return SQLITE_CANTOPEN;
            select = prepare(db, "SELECT kind, value FROM preferences WHERE key = ?1");
            dataVersionQuery = prepare(db, "PRAGMA data_version");
            return select && dataVersionQuery ? SQLITE_OK : sqlite3_errcode(db);
        }
        if (!path.isEmpty() && (rc = execute(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK)
            return rc;
        if ((rc = execute(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK ||
            (rc = migrate(version)) != SQLITE_OK)
            return rc;
        select = prepare(db, "SELECT kind, value FROM preferences WHERE key = ?1");
        upsert = prepare(db, "INSERT INTO preferences(key, kind, value) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        remove = prepare(db, "DELETE FROM preferences WHERE key = ?1");
        dataVersionQuery = prepare(db, "PRAGMA data_version");
        if (!select || !upsert || !remove || !dataVersionQuery)
            return sqlite3_errcode(db) == SQLITE_OK ? SQLITE_ERROR : sqlite3_errcode(db);
        return SQLITE_OK;
    }

    int migrate(int version) {
        sqlite3 *db = connection.get();
        if (version >= schemaVersion)
            return SQLITE_OK;
        // Two processes may open a new file at once: the exclusive transaction lets one create it.
        if (const int rc = execute(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK)
            return rc;
        int rc = execute(db, "CREATE TABLE IF NOT EXISTS preferences ("
                             " key TEXT PRIMARY KEY NOT NULL,"
                             " kind INTEGER NOT NULL,"
                             " value) WITHOUT ROWID");
        if (rc == SQLITE_OK)
            rc = execute(db, "PRAGMA user_version = 1");
        if (rc == SQLITE_OK)
            rc = execute(db, "COMMIT");
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
            execute(db, "ROLLBACK"); // so that a retry begins afresh
        return rc;
    }

    const Access access;
    std::mutex mutex;
    Connection connection;
    Statement select;
    Statement upsert;
    Statement remove;
    Statement dataVersionQuery;
};

Preferences::Preferences(std::unique_ptr<Database> database) : database(std::move(database)) {}
Preferences::~Preferences() = default;

Preferences &Preferences::standard() {
    static Preferences store([] {
        const QString dir = AppDirectories::data();
        if (QDir().mkpath(dir))
            if (auto database = Database::open(dir + QStringLiteral("/preferences.sqlite")))
                return database;
        qCWarning(lcPreferences) << "the preferences are kept in memory for this run";
        auto memory = Database::open(QString());
        if (!memory) // every read and write would have nowhere to go
            Console::fatalError(QStringLiteral("the preferences cannot be kept, not even in memory"));
        return memory;
    }());
    return store;
}

std::shared_ptr<Preferences> Preferences::suite(const QString &name) {
    if (!isSuiteName(name))
        return nullptr;
    const QString dir = AppDirectories::data();
    if (!QDir().mkpath(dir))
        return nullptr;
    auto database = Database::open(dir + QLatin1Char('/') + name + QStringLiteral(".sqlite"));
    if (!database)
        return nullptr;
    return std::shared_ptr<Preferences>(new Preferences(std::move(database)));
}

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

std::optional<PreferenceValue> Preferences::objectForKey(const QString &key) const {
    if (auto value = database->read(key))
        return value;
    std::lock_guard lock(defaultsMutex);
    if (auto found = registeredDefaults.constFind(key); found != registeredDefaults.cend())
        return *found;
    return std::nullopt;
}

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
    const double number = numberOf(*value);
    return std::isfinite(number) && std::abs(number) < 9.2e18 ? qint64(number) : 0;
}

float Preferences::floatForKey(const QString &key) const {
    const auto value = objectForKey(key);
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

std::optional<QByteArray> Preferences::dataForKey(const QString &key) const {
    const auto value = objectForKey(key);
    if (const auto *data = value ? std::get_if<QByteArray>(&*value) : nullptr)
        return *data;
    return std::nullopt;
}

void Preferences::setBool(const QString &key, bool value) {
    setObject(key, value);
}
void Preferences::setInteger(const QString &key, qint64 value) {
    setObject(key, value);
}
void Preferences::setFloat(const QString &key, float value) {
    setObject(key, value);
}
void Preferences::setDouble(const QString &key, double value) {
    setObject(key, value);
}
void Preferences::setString(const QString &key, const QString &value) {
    setObject(key, value);
}
void Preferences::setData(const QString &key, const QByteArray &value) {
    setObject(key, value);
}
void Preferences::setObject(const QString &key, const PreferenceValue &value) {
    database->write(key, value);
}
void Preferences::removeObjectForKey(const QString &key) {
    database->write(key, std::nullopt);
}

void Preferences::registerDefaults(const QHash<QString, PreferenceValue> &defaults) {
    std::lock_guard lock(defaultsMutex);
    registeredDefaults.insert(defaults);
}

qint64 Preferences::changesFromElsewhere() const {
    return database->dataVersion();
}

QString Preferences::path() const {
    return database->path;
}
