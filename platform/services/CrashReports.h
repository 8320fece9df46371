#pragma once

#include <QString>

// Crash reports. The handler covers the signals of a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS): it writes a report (signal, code, address, process, thread, time,
// backtrace) to a new file crash-<seconds since 1970>-<pid>.txt in directory(), says so on
// standard error, and then lets the process die of the signal as it would have: the disposition
// that was there before takes over again. Stack overflows are reported on the installing thread,
// which gets an alternate signal stack.
class CrashReports {
public:
    // Installs the handler; later calls do nothing.
    static void install();
    // crashes/ in AppDirectories::state().
    static QString directory();
};
