/*
 * Prepares a separate widget-host process for a benchmark. Environment variables point data,
 * runtime and config folders into a temporary directory. A widgets.conf there lists three widgets.
 * start launches the host binary, and the destructor kills the process and waits for it to end.
 */
#include "HostWithThreeWidgets.h"

#include "WidgetPersistence.h"

#include <QDir>
#include <QSettings>

HostWithThreeWidgets::HostWithThreeWidgets() {
    // Set in the constructor so they are in place before the QCoreApplication and the shared
    // WidgetPersistence read them; the child process inherits them.
    qputenv("LUMQUIST_DATA_DIR", dir.path().toUtf8() + "/data");
    qputenv("LUMQUIST_RUNTIME_DIR", dir.path().toUtf8() + "/run");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8() + "/config");
    // An explicit platform choice is kept; otherwise offscreen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(dir.path() + QStringLiteral("/config/lumquist"));
    QSettings settings(dir.path() + QStringLiteral("/config/lumquist/widgets.conf"), QSettings::IniFormat);
    // Writes entries 0, 1 and 2 with identifiers "0", "1", "2" and families small, medium, large.
    settings.beginWriteArray(QStringLiteral("widgets"), 3);
    const char *families[] = {"small", "medium", "large"};
    for (int i = 0; i < 3; ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("identifier"), QString::number(i));
        settings.setValue(QStringLiteral("family"), QString::fromLatin1(families[i]));
    }
    settings.endArray();
}

HostWithThreeWidgets::~HostWithThreeWidgets() {
    // Runs before the members are destroyed, so the host has ended before the temporary directory
    // is removed.
    host.kill();
    host.waitForFinished();
}

void HostWithThreeWidgets::storeScans(const QList<PersistedScan> &scans) {
    // Writes the key directly rather than through saveScans, so no widget reload is requested. The
    // group store must be open and encoding must succeed.
    WidgetPersistence::shared().userDefaults->setData(WidgetPersistence::shared().accessKey,
                                                      *PersistedScan::encodeArray(scans));
}

bool HostWithThreeWidgets::start() {
    // The host's stderr appears in this process's output.
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QStringLiteral(LUMQUIST_WIDGET_HOST), {});
    return host.waitForStarted();
}
