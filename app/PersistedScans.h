#pragma once

#include "PersistedScan.h"

#include <QList>

#include <optional>

// The app store's record of the saved scans, newest first: a JSON object {"scans": [...]}.
struct PersistedScans {
    QList<PersistedScan> scans;

    std::optional<QByteArray> encoded() const;
    // The record's data around an array that PersistedScan::encodeArray wrote.
    static QByteArray wrapping(const QByteArray &encodedArray);
    // All or nothing: a missing "scans" or one bad element fails the whole decoding.
    static std::optional<PersistedScans> decode(const QByteArray &data);
};
