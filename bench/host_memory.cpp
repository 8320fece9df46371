// The widget host's resident memory with three widgets placed (small, medium and large) over a
// store of 1,000 saved scans, read from /proc once the host has settled. Target: at most 60 MB.
#include "HostWithThreeWidgets.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv) {
    HostWithThreeWidgets fixture;
    QCoreApplication app(argc, argv);

    QList<PersistedScan> scans;
    for (int i = 0; i < 1000; ++i)
        scans.append({QStringLiteral("Receipt %1").arg(i), QStringLiteral("Total 12.40 \nLine %1 \n").arg(i),
                      Date(692345678.125 - i * 3600.5)});
    HostWithThreeWidgets::storeScans(scans);
    if (!fixture.start())
        return 1;
    QThread::sleep(3);
    QFile status(QStringLiteral("/proc/%1/status").arg(fixture.host.processId()));
    status.open(QIODevice::ReadOnly);
    const auto match = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB"))
                           .match(QString::fromLatin1(status.readAll()));
    if (!match.hasMatch())
        return 1;
    std::printf("lumquist-widgets with three widgets placed: %.1f MB resident (target 60 MB)\n",
                match.captured(1).toDouble() / 1024);
    return 0;
}
