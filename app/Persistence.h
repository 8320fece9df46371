#pragma once

#include "PersistedScan.h"
#include "Preferences.h"

#include <QList>
#include <QString>

// The app's store of saved scans, newest first. Made for one read or write and dropped. Every read
// and every successful write also rewrites the widget mirror.
class Persistence {
public:
    explicit Persistence(Preferences &userDefaults = Preferences::standard(),
                         QString key = QStringLiteral("PersistedScans"));

    // The stored list; empty when nothing is stored or the data does not decode.
    QList<PersistedScan> scans() const;
    // Stores the list; a list that cannot be encoded changes nothing.
    void setScans(const QList<PersistedScan> &scans);

    Preferences &userDefaults;
    const QString key;

private:
    void keepUnreadableValueAside();
};
