/*
 * Appends usage events and user properties as JSON lines to one log file shared by the whole
 * process. start() opens the file under the log's mutex. logEvent and setUserProperty each build a
 * line that begins with a UTC timestamp and pass it to append. append writes and flushes the line
 * under the same mutex, or drops it with a single warning while the file is not open.
 */
#include "Analytics.h"

#include "AppDirectories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

#include <mutex>

Q_LOGGING_CATEGORY(lcAnalytics, "lumquist.analytics")

namespace {

using Json = nlohmann::ordered_json;

// The one log of the process; the mutex guards the file and, through append, the warned flag.
struct Log {
    std::mutex mutex;
    QFile file;
};

Log &log() {
    static Log instance;
    return instance;
}

std::string utf8(const QString &text) {
    return text.toStdString();
}

void append(Json line) {
    Log &l = log();
    std::lock_guard lock(l.mutex);
    if (!l.file.isOpen()) {
        // Read and set only under the mutex, so the warning appears once per process however many
        // lines are dropped.
        static bool warned = false;
        if (!warned)
            qCWarning(lcAnalytics) << "the app services are not configured; usage data is not recorded";
        warned = true;
        return;
    }
    // Compact output; invalid UTF-8 is replaced instead of throwing, and the newline keeps each
    // record on one line.
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
    l.file.write(text.data(), qint64(text.size()));
    // Flushed after every line so records already written reach the system even if the process
    // dies soon after.
    l.file.flush();
}

Json lineStart() {
    Json line;
    line["time"] = utf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return line;
}

} // namespace

// Creates the folder first and opens in append mode, so events from earlier runs are kept; if the
// open fails, append keeps dropping lines.
void Analytics::start() {
    Log &l = log();
    std::lock_guard lock(l.mutex);
    const QString dir = AppDirectories::state();
    QDir().mkpath(dir);
    l.file.setFileName(dir + QStringLiteral("/events.jsonl"));
    if (!l.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        qCWarning(lcAnalytics) << "cannot open" << l.file.fileName() << l.file.errorString();
}

// Built from the folder again instead of read from the open file, so it answers before start() has
// run.
QString Analytics::logPath() {
    return AppDirectories::state() + QStringLiteral("/events.jsonl");
}

void Analytics::logEvent(const QString &name, const std::optional<AnalyticsParameters> &parameters) {
    Json line = lineStart();
    line["event"] = utf8(name);
    if (parameters) {
        Json object = Json::object();
        // QMap iterates in key order and ordered_json keeps insertion order, so parameters come
        // out sorted by name; text becomes UTF-8, integers become JSON numbers.
        for (auto it = parameters->cbegin(); it != parameters->cend(); ++it)
            std::visit(
                [&](const auto &v) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                        object[utf8(it.key())] = utf8(v);
                    else
                        object[utf8(it.key())] = v;
                },
                it.value());
        line["parameters"] = std::move(object);
    }
    append(std::move(line));
}

void Analytics::setUserProperty(const std::optional<QString> &value, const QString &name) {
    Json line = lineStart();
    line["user_property"] = utf8(name);
    // No value is written as JSON null, the record of a cleared property.
    line["value"] = value ? Json(utf8(*value)) : Json(nullptr);
    append(std::move(line));
}
