#pragma once

#include "Preferences.h"

#include <QString>

// Why a change to the saved scans did not land, as the first sentence of the alert that says so;
// `storePath` is the file that keeps them, named when it can only be read.
QString scanStoreFailureReason(const Preferences::WriteResult &result, const QString &storePath);
