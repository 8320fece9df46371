/*
 * Keeps the running platform version in an environment variable and parses dotted version text of
 * one to three non-negative numbers, with missing parts set to zero.
 */
#include "PlatformVersion.h"

#include <QStringList>

namespace widgetkit {

PlatformVersion PlatformVersion::running() {
    return fromString(qEnvironmentVariable(environmentVariable)).value_or(PlatformVersion{});
}

void PlatformVersion::setRunning(const PlatformVersion &version) {
    qputenv(environmentVariable, version.toString().toLatin1());
}

std::optional<PlatformVersion> PlatformVersion::fromString(const QString &text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok || numbers[i] < 0)
            return std::nullopt;
    }
    return PlatformVersion{numbers[0], numbers[1], numbers[2]};
}

QString PlatformVersion::toString() const {
    return QStringLiteral("%1.%2.%3").arg(majorVersion).arg(minorVersion).arg(patchVersion);
}

} // namespace widgetkit
