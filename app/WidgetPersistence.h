#pragma once

#include "PersistedScan.h"
#include "Preferences.h"

#include <QList>
#include <QString>

#include <memory>

// The saved scans mirrored for the widget, in the application group's store under "PersistedScans"
// as a bare JSON array. The app writes it with saveScans; the widget reads it with a
// WidgetScansReader.
class WidgetPersistence {
public:
    static constexpr const char *suiteName = "group.com.brindlework.lumquist";
    static constexpr const char *accessKeyName = "PersistedScans";

    static WidgetPersistence &shared();

    // Writes the mirror (when the group store could be opened) and asks the widgets to reload;
    // answers whether the mirror was written. A list that cannot be encoded changes nothing.
    Preferences::WriteResult saveScans(const QList<PersistedScan> &scans);
    // The same, for a list that PersistedScan::encodeArray has already encoded.
    Preferences::WriteResult saveEncodedScans(const QByteArray &encodedArray);
    // The mirrored list; empty on any failure.
    QList<PersistedScan> loadScans() const;

    // Absent when the group store cannot be opened.
    const std::shared_ptr<Preferences> userDefaults;
    const QString accessKey = QString::fromLatin1(accessKeyName);

private:
    WidgetPersistence();
};
