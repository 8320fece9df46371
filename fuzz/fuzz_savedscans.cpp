// The saved-scans decoder, on any bytes: as the app's store holds them (under "scans") and as the
// widget's store holds them (a bare array). What decodes must encode and decode to the same scans.
#include "PersistedScanCoding.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const std::string &wrapper : {std::string(), std::string("scans")}) {
        const auto scans = PersistedScanCoding::decode(bytes, wrapper);
        if (!scans)
            continue;
        QByteArray encoded;
        try {
            encoded = PersistedScanCoding::encodeArray(*scans);
        } catch (const std::domain_error &) {
            std::abort(); // a date that was read must be writable
        }
        const auto again = PersistedScanCoding::decode(encoded);
        if (!again || *again != *scans)
            std::abort();
    }
    return 0;
}
