#pragma once

#include "Date.h"

#include <QList>
#include <QString>

#include <optional>

// One saved scan: a titled text with the time of its last save. Never changed in place: saving
// again stores a new record in place of the old one.
struct PersistedScan {
    QString title;
    QString contents;
    Date date;

    // Titles and contents compare under canonical equivalence, dates exactly.
    friend bool operator==(const PersistedScan &a, const PersistedScan &b);

    // The widget mirror's form: a bare JSON array of scans. Encoding refuses a date that is not a
    // finite number; decoding is all or nothing.
    static std::optional<QByteArray> encodeArray(const QList<PersistedScan> &scans);
    static std::optional<QList<PersistedScan>> decodeArray(const QByteArray &data);
};

size_t qHash(const PersistedScan &scan, size_t seed = 0);
