// The CPU time the widget host spends answering the app's reload requests, with three widgets
// placed (small, medium and large) over a store of 100,000 saved scans: ten requests sent at once,
// then ten requests each after a save that changed the store. Read from /proc once the host has
// settled.
#include "HostWithThreeWidgets.h"
#include "WidgetCenter.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <unistd.h>

#include <cstdio>

namespace {

QList<PersistedScan> scans(int count, int generation) {
    QList<PersistedScan> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("Receipt %1.%2").arg(generation).arg(i),
                     QStringLiteral("Total 12.40 \nVAT 2.06 \nLine %1 \n").arg(i),
                     Date(692345678.125 - i * 3600.5)});
    return list;
}

// User and system time of a process, in seconds.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Waits until the process has used no CPU for a second, and answers its CPU time then.
double settled(qint64 pid) {
    double before = cpuSeconds(pid);
    for (;;) {
        QThread::sleep(1);
        const double now = cpuSeconds(pid);
        if (now == before)
            return now;
        before = now;
    }
}

} // namespace

int main(int argc, char **argv) {
    HostWithThreeWidgets fixture;
    QCoreApplication app(argc, argv);

    constexpr int scanCount = 100'000;
    HostWithThreeWidgets::storeScans(scans(scanCount, 0));
    if (!fixture.start())
        return 1;
    const qint64 pid = fixture.host.processId();
    const double started = settled(pid);

    for (int i = 0; i < 10; ++i)
        WidgetCenter::shared().reloadAllTimelines();
    const double burst = settled(pid);

    for (int i = 1; i <= 10; ++i) {
        HostWithThreeWidgets::storeScans(scans(scanCount, i));
        WidgetCenter::shared().reloadAllTimelines();
        QThread::msleep(200);
    }
    const double saves = settled(pid);

    std::printf("lumquist-widgets, three widgets over %d saved scans:\n"
                "  start:                          %.2f CPU-s\n"
                "  ten reload requests at once:    %.2f CPU-s\n"
                "  ten saves, each with a request: %.2f CPU-s\n",
                scanCount, started, burst - started, saves - burst);
    return 0;
}
