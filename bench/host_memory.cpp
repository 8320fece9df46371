// The widget host's resident memory with three widgets placed (small, medium and large) over a
// store of 1,000 saved scans, read from /proc once the host has settled. Target: at most 60 MB.
#include "WidgetPersistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv) {
    QTemporaryDir dir;
    qputenv("LUMQUIST_DATA_DIR", dir.path().toUtf8() + "/data");
    qputenv("LUMQUIST_RUNTIME_DIR", dir.path().toUtf8() + "/run");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8() + "/config");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);

    QList<PersistedScan> scans;
    for (int i = 0; i < 1000; ++i)
        scans.append({QStringLiteral("Receipt %1").arg(i), QStringLiteral("Total 12.40 \nLine %1 \n").arg(i),
                      Date(692345678.125 - i * 3600.5)});
    WidgetPersistence::shared().userDefaults->setData(WidgetPersistence::shared().accessKey,
                                                      *PersistedScan::encodeArray(scans));
    {
        QDir().mkpath(dir.path() + QStringLiteral("/config/lumquist"));
        QSettings settings(dir.path() + QStringLiteral("/config/lumquist/widgets.conf"),
                           QSettings::IniFormat);
        settings.beginWriteArray(QStringLiteral("widgets"), 3);
        const char *families[] = {"small", "medium", "large"};
        for (int i = 0; i < 3; ++i) {
            settings.setArrayIndex(i);
            settings.setValue(QStringLiteral("identifier"), QString::number(i));
            settings.setValue(QStringLiteral("family"), QString::fromLatin1(families[i]));
        }
        settings.endArray();
    }

    QProcess host;
    host.start(QStringLiteral(LUMQUIST_WIDGET_HOST), {});
    if (!host.waitForStarted())
        return 1;
    QThread::sleep(3);
    QFile status(QStringLiteral("/proc/%1/status").arg(host.processId()));
    status.open(QIODevice::ReadOnly);
    const auto match = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB"))
                           .match(QString::fromLatin1(status.readAll()));
    host.kill();
    host.waitForFinished();
    if (!match.hasMatch())
        return 1;
    std::printf("lumquist-widgets with three widgets placed: %.1f MB resident (target 60 MB)\n",
                match.captured(1).toDouble() / 1024);
    return 0;
}
