#pragma once

#include "PersistedScan.h"

#include <QByteArray>
#include <QList>

#include <nlohmann/json.hpp>

// The JSON mapping of saved scans, for the sources that code records holding scans. An object has
// the keys "title", "contents" and "date", written in that order; the date is seconds since
// 2001-01-01 UTC. The text is compact UTF-8, numbers in their shortest form that reads back to the
// same double.
namespace PersistedScanCoding {

using Json = nlohmann::json;

// Throws std::domain_error for a date that is not a finite number.
QByteArray encodeArray(const QList<PersistedScan> &scans);
// Throws nlohmann::json::exception for a missing key or a value of another type.
QList<PersistedScan> decodeList(const Json &array);
// Throws nlohmann::json::exception for text that is not JSON.
Json parse(const QByteArray &data);

} // namespace PersistedScanCoding
