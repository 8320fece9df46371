/*
 * Converts the record of saved scans to and from its stored bytes: encoding wraps the encoded
 * array of scans under the "scans" key, and decoding reads the array back from that same key
 * through PersistedScanCoding.
 */
#include "PersistedScans.h"

#include "PersistedScanCoding.h"

namespace {
const std::string scansKey = "scans";
}

std::optional<QByteArray> PersistedScans::encoded() const {
    const auto array = PersistedScan::encodeArray(scans);
    // No record at all when the array cannot be encoded.
    return array ? std::optional(wrapping(*array)) : std::nullopt;
}

QByteArray PersistedScans::wrapping(const QByteArray &encodedArray) {
    // The compact form of {"scans": array}, without encoding the array a second time.
    return "{\"" + QByteArray::fromStdString(scansKey) + "\":" + encodedArray + '}';
}

std::optional<PersistedScans> PersistedScans::decode(const QByteArray &data) {
    auto scans = PersistedScanCoding::decode(data, scansKey);
    return scans ? std::optional(PersistedScans{std::move(*scans)}) : std::nullopt;
}
