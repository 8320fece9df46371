#pragma once

#include "PersistedScan.h"
#include "Preferences.h"

#include <QList>
#include <QString>

// The app's store of saved scans, newest first. Made for one read or write and dropped. Every read
// and every successful write also rewrites the widget mirror. May be used from any thread.
class Persistence {
public:
    explicit Persistence(Preferences &userDefaults = Preferences::standard(),
                         QString key = QStringLiteral("PersistedScans"));

    // The stored list; empty when nothing is stored or the data does not decode.
    QList<PersistedScan> scans() const;
    // Stores the list and answers whether the app store took it. A list that cannot be encoded, or
    // that the store refuses, changes nothing: the mirror keeps showing what the store holds.
    Preferences::WriteResult setScans(const QList<PersistedScan> &scans);

    Preferences &userDefaults;
    const QString key;

private:
    Preferences::WriteResult keepUnreadableValueAside();
};
