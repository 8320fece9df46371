/*
 * Both paths write one ready-made byte buffer under a shared mutex, so lines from different
 * threads do not interleave; the fatal path first flushes pending standard output, so that earlier
 * lines come out before the error, then aborts.
 */
#include "Console.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex &outputMutex() {
    static std::mutex mutex;
    return mutex;
}
} // namespace

void Console::print(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::lock_guard lock(outputMutex());
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void Console::fatalError(const QString &message) {
    const QByteArray bytes = "Fatal error: " + message.toUtf8() + '\n';
    {
        std::lock_guard lock(outputMutex());
        std::fflush(stdout);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    std::abort();
}
