#pragma once

#include "PersistedScan.h"

#include <QList>
#include <QProcess>
#include <QTemporaryDir>

// A widget host started as its own process, in folders of its own, with three widgets placed
// (small, medium and large) over a store of saved scans. Made before the QCoreApplication, whose
// folders it chooses.
class HostWithThreeWidgets {
public:
    HostWithThreeWidgets();
    ~HostWithThreeWidgets();

    // Writes the saved scans the widgets show (after the QCoreApplication is made).
    static void storeScans(const QList<PersistedScan> &scans);
    // Starts the host; false when it cannot be started.
    bool start();

    QProcess host;

private:
    QTemporaryDir dir;
};
