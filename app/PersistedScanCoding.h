#pragma once

#include "PersistedScan.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <string>

// The JSON mapping of saved scans, for the sources that code records holding scans. An object has
// the keys "title", "contents" and "date", written in that order; the date is seconds since
// 2001-01-01 UTC. The text is compact UTF-8, numbers in their shortest form that reads back to the
// same double.
namespace PersistedScanCoding {

// Throws std::domain_error for a date that is not a finite number.
QByteArray encodeArray(const QList<PersistedScan> &scans);
// The scans of a JSON array, or, with a `wrapperKey`, of the array under that key of a top-level
// object; none when the text is not JSON, an element lacks a key or holds a value of another type.
// Keys may come in any order; unknown keys are passed over.
std::optional<QList<PersistedScan>> decode(const QByteArray &data, const std::string &wrapperKey = {});

} // namespace PersistedScanCoding
