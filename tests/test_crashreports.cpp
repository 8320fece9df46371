/*
 * Death tests check that configuring app services installs a crash handler. The handler writes a
 * report file into the crash directory, prints where it went, and then lets the process die from
 * the original signal. Each test counts report files before the child runs and again after it
 * dies. Some tests then read the newest report for its signal, fault address and backtrace. Core
 * dumps are switched off in each child.
 */
#include "AppServices.h"
#include "Console.h"
#include "CrashReports.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace {

// A zero soft and hard core limit keeps the crashing child from writing a core file; the return
// value is ignored.
void withoutCoreDumps() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

// A write through a null pointer, left for the processor to catch rather than for the checks of
// an undefined-behaviour sanitizer build.
__attribute__((no_sanitize_undefined)) void writeThroughNull() {
    // Both the pointer and its target are volatile, so the compiler must actually perform the
    // store through the null pointer.
    volatile int *volatile nowhere = nullptr;
    *nowhere = 1;
}

// QDir::Time sorts by modification time with the newest entry first, so index 0 is the latest
// report.
QStringList reports() {
    return QDir(CrashReports::directory())
        .entryList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Time);
}

QString newestReport() {
    // With no reports, value(0) gives an empty name rather than failing.
    QFile file(CrashReports::directory() + u'/' + reports().value(0));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(CrashReports, ASegmentationFaultIsReportedAndStillEndsTheProcess) {
    // The threadsafe style starts the child by re-running the test binary, so the handler
    // configured inside the block belongs to the child alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const qsizetype before = reports().size();
    EXPECT_EXIT(
        {
            withoutCoreDumps();
            AppServices::configure();
            writeThroughNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "crashed with SIGSEGV; report written to .*/crashes/crash-");
    // The parent sees the report file the child wrote before dying, one more than before.
    ASSERT_EQ(reports().size(), before + 1);
    const QString report = newestReport();
    EXPECT_TRUE(report.contains(QStringLiteral("signal: 11 (SIGSEGV)\n"))) << report.toStdString();
    // The handler records the faulting address, which is zero for the null write.
    EXPECT_TRUE(report.contains(QStringLiteral("address: 0x0\n"))) << report.toStdString();
    const qsizetype backtrace = report.indexOf(QStringLiteral("backtrace:\n"));
    ASSERT_GE(backtrace, 0);
    // At least three line breaks from the heading on means the heading plus at least two more
    // lines.
    EXPECT_GE(report.mid(backtrace).count(u'\n'), 3) << report.toStdString();
}

// fatalError prints its message and then aborts, so the report names SIGABRT, and the pattern
// requires the message to come before the crash line.
TEST(CrashReports, AFatalErrorIsReportedAsAnAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const qsizetype before = reports().size();
    EXPECT_EXIT(
        {
            withoutCoreDumps();
            AppServices::configure();
            Console::fatalError(QStringLiteral("a fault of our own"));
        },
        ::testing::KilledBySignal(SIGABRT), "Fatal error: a fault of our own\n.*crashed with SIGABRT");
    ASSERT_EQ(reports().size(), before + 1);
    EXPECT_TRUE(newestReport().contains(QStringLiteral("signal: 6 (SIGABRT)\n")));
}

// Without AppServices::configure in the child, a raised SIGSEGV kills it and no report appears.
TEST(CrashReports, WithoutTheHandlerTheProcessDiesAsBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const qsizetype before = reports().size();
    EXPECT_EXIT(
        {
            withoutCoreDumps();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(reports().size(), before);
}

TEST(CrashReports, AReportLandsInAFolderWithALongPath) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The state directory override is saved so it can be put back after the test.
    const QByteArray saved = qgetenv("LUMQUIST_STATE_DIR");
    QString state = TestEnvironment::root() + QStringLiteral("/long");
    // Each round adds a slash and 200 'd's until the length reaches 1500; for example, a
    // 65-character start gives 1472 after seven rounds and 1673 after eight.
    while (state.size() < 1500)
        state += u'/' + QString(200, u'd');
    qputenv("LUMQUIST_STATE_DIR", state.toUtf8());
    // The directory is created beforehand, so the child only has to write into the deep path.
    ASSERT_TRUE(QDir().mkpath(CrashReports::directory()));
    const auto before = reports().size();
    EXPECT_EXIT(
        {
            withoutCoreDumps();
            AppServices::configure();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "report written to .*/crashes/crash-");
    EXPECT_EQ(reports().size(), before + 1);
    qputenv("LUMQUIST_STATE_DIR", saved);
}
