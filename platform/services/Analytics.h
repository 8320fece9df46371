#pragma once

#include <QMap>
#include <QString>

#include <optional>
#include <variant>

using AnalyticsValue = std::variant<QString, qint64>;
using AnalyticsParameters = QMap<QString, AnalyticsValue>;

// The usage-analytics client. Events and user properties are appended, one JSON object a line, to
// events.jsonl in AppDirectories::state(). Safe from any thread. Before AppServices::configure()
// nothing is recorded.
class Analytics {
public:
    static void logEvent(const QString &name,
                         const std::optional<AnalyticsParameters> &parameters = std::nullopt);
    // A value of none clears the property.
    static void setUserProperty(const std::optional<QString> &value, const QString &name);

    // The log file.
    static QString logPath();

private:
    friend class AppServices;
    static void start();
};
