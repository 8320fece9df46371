/*
 * Routes every Qt log message into one process-wide list guarded by a mutex, in place of the
 * previous handler. The constructor clears the list before installing the handler and the
 * destructor reinstalls the previous one, so instances must not overlap.
 */
#include "CapturedLog.h"

#include <mutex>

namespace {

std::mutex &mutex() {
    static std::mutex instance;
    return instance;
}

QStringList &captured() {
    static QStringList instance;
    return instance;
}

void handle(QtMsgType, const QMessageLogContext &, const QString &message) {
    std::lock_guard lock(mutex());
    captured().append(message);
}

} // namespace

CapturedLog::CapturedLog() {
    {
        std::lock_guard lock(mutex());
        captured().clear();
    }
    previous = qInstallMessageHandler(&handle);
}

CapturedLog::~CapturedLog() {
    qInstallMessageHandler(previous);
}

QStringList CapturedLog::lines() const {
    std::lock_guard lock(mutex());
    return captured();
}

QStringList CapturedLog::linesContaining(const QString &text) const {
    return lines().filter(text);
}
