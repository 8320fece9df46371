/*
 * Gives saved scans canonical-text equality with a matching hash, and wraps the JSON coding so
 * that failures come back as no value.
 */
#include "PersistedScan.h"

#include "PersistedScanCoding.h"
#include "Text.h"

#include <QHashFunctions>

bool operator==(const PersistedScan &a, const PersistedScan &b) {
    return a.date == b.date && Text::canonicallyEqual(a.title, b.title) &&
           Text::canonicallyEqual(a.contents, b.contents);
}

size_t qHash(const PersistedScan &scan, size_t seed) {
    // Hashing the canonical forms keeps two texts that compare equal under canonical equivalence
    // in the same bucket, as == requires.
    seed = Text::canonicalHash(scan.title, seed);
    seed = Text::canonicalHash(scan.contents, seed);
    return qHash(scan.date.timeIntervalSinceReferenceDate, seed);
}

std::optional<QByteArray> PersistedScan::encodeArray(const QList<PersistedScan> &scans) {
    try {
        // A date that is not finite throws in the coder and comes back here as no value.
        return PersistedScanCoding::encodeArray(scans);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QList<PersistedScan>> PersistedScan::decodeArray(const QByteArray &data) {
    return PersistedScanCoding::decode(data);
}
