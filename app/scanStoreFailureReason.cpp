/*
 * Turns a write status into a sentence. Busy, ReadOnly and Full each get fixed wording, the last
 * two naming the path or the disk, while every other status falls through to a generic sentence
 * that carries the result's detail.
 */
#include "scanStoreFailureReason.h"

#include <QDir>

QString scanStoreFailureReason(const Preferences::WriteResult &result, const QString &storePath) {
    using Status = Preferences::WriteResult::Status;
    switch (result.status) {
    case Status::Busy:
        return QStringLiteral("Another program kept the saved scans busy.");
    case Status::ReadOnly:
        return QStringLiteral("Lumquist may only read the file that keeps the saved scans (%1).")
            .arg(QDir::toNativeSeparators(storePath));
    case Status::Full:
        return QStringLiteral("The disk is full.");
    // Both statuses share the generic sentence built from result.detail.
    case Status::Written:
    case Status::Failed:
        break;
    }
    return QStringLiteral("The saved scans could not be written: %1.").arg(result.detail);
}
