/*
 * Installs a process-wide handler for crash signals that writes a plain-text report, then lets the
 * signal act as it did before. install() prepares everything once: it copies the report folder's
 * path into a fixed buffer, warms up backtrace(), gives the thread an alternate stack when it has
 * none, and saves the previous dispositions. handleCrash lets only the first crash call
 * writeReport, which builds its text in fixed-size Line buffers and writes it with raw system
 * calls. The handler then restores the saved disposition and raises the signal again.
 */
#include "CrashReports.h"

#include "AppDirectories.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>

Q_LOGGING_CATEGORY(lcCrashReports, "lumquist.crashreports")

namespace {

// previousActions is indexed in step with this array, so the handler finds a signal's old
// disposition by its position here.
constexpr std::array crashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Everything the handler needs is prepared when it is installed: the handler itself makes only
// async-signal-safe calls and never allocates.
char reportDirectory[4096];
// Room a line needs beyond the folder: the report's file name and the words around the path.
constexpr size_t lineOverhead = 256;
// previousActions[i] is what crashSignals[i] did before install; the handler puts it back before
// raising again.
struct sigaction previousActions[crashSignals.size()];
// Set by the first crash to enter the handler and never cleared.
std::atomic<bool> reporting{false};
// 64 KiB on which the handler can still run after a stack overflow has used up the thread's own
// stack.
alignas(16) char alternateStack[64 * 1024];

const char *signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGSYS:
        return "SIGSYS";
    }
    return "?";
}

// Text built in a fixed buffer; what does not fit is cut off.
class Line {
public:
    // Copies until the terminator or until one byte is left, keeping the buffer null-terminated;
    // the rest of the text is dropped.
    Line &text(const char *s) {
        while (*s && size < sizeof(buffer) - 1)
            buffer[size++] = *s++;
        buffer[size] = '\0';
        return *this;
    }
    // Produces digits least significant first, then reverses them: 255 in base 16 gives "ff".
    // Callers use base 10 (at most 20 digits) and base 16 (at most 16).
    Line &number(unsigned long long value, unsigned base = 10) {
        char digits[32];
        int count = 0;
        // A do-while, so a value of 0 still prints "0".
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0);
        char reversed[33];
        for (int i = 0; i < count; ++i)
            reversed[i] = digits[count - 1 - i];
        reversed[count] = '\0';
        return text(reversed);
    }
    Line &signedNumber(long long value) {
        if (value < 0)
            text("-");
        // Negates in unsigned arithmetic so the most negative value works too: for -5, 0 minus
        // (2^64 - 5) wraps to 5.
        return number(value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value);
    }
    const char *c_str() const { return buffer; }
    // write may take fewer bytes than asked, so it loops over the rest; on an error or a zero
    // return it stops without a word.
    void writeTo(int fd) const {
        for (size_t written = 0; written < size;) {
            const ssize_t n = ::write(fd, buffer + written, size - written);
            if (n <= 0)
                return;
            written += size_t(n);
        }
    }

private:
    // Room for the whole folder path plus the file name and the words around it.
    char buffer[sizeof(reportDirectory) + lineOverhead] = {};
    size_t size = 0;
};

void writeReport(int signal, const siginfo_t *info) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Line path;
    // The name joins seconds and pid, for example <folder>/crash-12345-678.txt.
    path.text(reportDirectory)
        .text("/crash-")
        .number((unsigned long long)now.tv_sec)
        .text("-")
        .number((unsigned long long)::getpid());
    path.text(".txt");

    Line lead;
    lead.text("lumquist: crashed with ").text(signalName(signal));
    // O_EXCL refuses an existing file instead of overwriting it, and 0600 keeps the report to the
    // owning user; on failure only the standard error line is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        lead.text("; no crash report could be written to ")
            .text(path.c_str())
            .text("\n")
            .writeTo(STDERR_FILENO);
        return;
    }
    Line report;
    report.text("Lumquist crash report\nsignal: ").signedNumber(signal).text(" (").text(signalName(signal));
    // info may be null; the code and the address then print as 0.
    report.text(")\ncode: ").signedNumber(info ? info->si_code : 0);
    report.text("\naddress: 0x").number((unsigned long long)(uintptr_t)(info ? info->si_addr : nullptr), 16);
    report.text("\nprocess: ").number((unsigned long long)::getpid());
    report.text("\nthread: ").number((unsigned long long)::syscall(SYS_gettid));
    report.text("\ntime: ").number((unsigned long long)now.tv_sec).text(" seconds since 1970\nbacktrace:\n");
    report.writeTo(fd);
    // backtrace was loaded at install, and backtrace_symbols_fd writes the symbols straight to the
    // descriptor without allocating.
    void *frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), fd);
    ::close(fd);
    lead.text("; report written to ").text(path.c_str()).text("\n").writeTo(STDERR_FILENO);
}

// Runs on the alternate stack with the signal's information; the third argument, the context, is
// not used.
void handleCrash(int signal, siginfo_t *info, void *) {
    // One report per process: a second crash, in the handler or in another thread, just dies.
    if (!reporting.exchange(true))
        writeReport(signal, info);
    // Puts back the disposition this signal had before install, found by its index in
    // crashSignals.
    for (size_t i = 0; i < crashSignals.size(); ++i)
        if (crashSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    // Blocked while the handler runs; delivered under the restored disposition when it returns.
    ::raise(signal);
}

} // namespace

// The folder under the state directory; install() copies its encoded path for the handler.
QString CrashReports::directory() {
    return AppDirectories::state() + QStringLiteral("/crashes");
}

void CrashReports::install() {
    static std::once_flag once;
    // call_once runs the setup once even when several threads call install() together.
    std::call_once(once, [] {
        const QString dir = directory();
        if (!QDir().mkpath(dir))
            qCWarning(lcCrashReports) << "cannot make" << dir << "; crash reports will not be written";
        const QByteArray path = QFile::encodeName(dir);
        // A longer path would be cut in the handler and the report written elsewhere, or nowhere.
        if (size_t(path.size()) >= sizeof(reportDirectory)) {
            qCCritical(lcCrashReports)
                << "the crash report folder's path is longer than" << sizeof(reportDirectory) - 1
                << "bytes; crash reports will not be written:" << dir;
            return;
        }
        // The + 1 copies the terminating null as well, which Line::text stops at.
        std::memcpy(reportDirectory, path.constData(), size_t(path.size()) + 1);

        // backtrace() loads its unwinder on first use, which may allocate: do that now.
        void *frame[1];
        ::backtrace(frame, 1);

        // An alternate stack is set only when the thread has none, so one already set elsewhere is
        // kept.
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
            stack_t stack{};
            stack.ss_sp = alternateStack;
            stack.ss_size = sizeof(alternateStack);
            ::sigaltstack(&stack, nullptr);
        }

        // SA_SIGINFO delivers the code and address; SA_ONSTACK uses the alternate stack. Without
        // SA_NODEFER the signal stays blocked while the handler runs, which the raise at its end
        // relies on.
        struct sigaction action {};
        action.sa_sigaction = &handleCrash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // Each old disposition is saved at the same index as its signal.
        for (size_t i = 0; i < crashSignals.size(); ++i)
            ::sigaction(crashSignals[i], &action, &previousActions[i]);
    });
}
