/*
 * Writes and removes the desktop entry that starts the widget host at login. Whether autostart is
 * on depends only on whether the file exists, and the host program goes into the Exec key as one
 * quoted argument.
 */
#include "AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace widgetkit {

AutostartEntry::AutostartEntry(QString path, QString program)
    : path(std::move(path)), program(std::move(program)) {}

QString AutostartEntry::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/lumquist-widgets.desktop");
}

bool AutostartEntry::isEnabled() const {
    return QFileInfo::exists(path);
}

// Example: /opt/my "app" first becomes /opt/my \"app\", and after the doubling below the key holds
// "/opt/my \\"app\\"".
QString AutostartEntry::execArgument(const QString &program) {
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // A field code starts with %; a literal one is doubled. The key's value is then read with
    // the string escapes, so each backslash is doubled once more.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // This runs after the doubling, so the backslash of this \n escape stays single.
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool AutostartEntry::setEnabled(bool enabled) {
    // Disabling an entry that is already absent counts as success.
    if (!enabled)
        return !QFileInfo::exists(path) || QFile::remove(path);
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write("[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Lumquist widgets\n"
               "Comment=Saved scans on the desktop\n");
    file.write("Exec=" + execArgument(program).toUtf8() + "\n");
    file.write("Icon=lumquist\n"
               "NoDisplay=true\n"
               "X-GNOME-Autostart-enabled=true\n");
    return file.commit();
}

} // namespace widgetkit
