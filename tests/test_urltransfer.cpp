/*
 * Tests a URL fetcher that reads local files and http URLs within a byte limit and time limits,
 * and reports each ending as one Outcome with error text and an HTTP status. Each case goes
 * through transfer(). That calls start(), which runs the fetch on a detached thread, while
 * MainQueue::await keeps the main queue turning so the in-process LocalHttpServer can answer. A
 * Transferred record collects what the callbacks saw: the body chunks and the last progress pair.
 * A shared flag, read through the third callback, cancels the fetch. Tables of cases check
 * outcome, status and words of the error, and only Done rows check body and progress.
 */
#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "TestEnvironment.h"
#include "URLTransfer.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace {

using Outcome = URLTransfer::Outcome;
using namespace std::chrono_literals;

// received and expected start negative and unequal, so a check that both are 10 passes only if the
// progress callback really set them.
struct Transferred {
    URLTransfer::Result result;
    QByteArray body;
    qint64 received = -1;
    qint64 expected = -2;
};

// Starts a transfer on a thread of its own, so that the main queue can serve the local server. The
// thread owns all it uses: a transfer that never ends fails the test at its deadline instead of
// holding it.
std::future<Transferred> start(const QString &url, URLTransfer::Limits limits,
                               std::shared_ptr<std::atomic<bool>> cancel) {
    // The promise sits behind a shared_ptr because the thread that holds it outlives this call;
    // the returned future is the caller's end of it.
    auto done = std::make_shared<std::promise<Transferred>>();
    std::thread([=] {
        Transferred out;
        const URLTransfer transfer(url.toUtf8(), limits,
                                   {[&out](QByteArrayView data) {
                                        // Chunks are appended in arrival order, so the body
                                        // compared later is all chunks joined; this callback
                                        // answers true every time.
                                        out.body.append(data);
                                        return true;
                                    },
                                    [&out](qint64 received, qint64 expected) {
                                        // Each progress report overwrites the one before, so a
                                        // finished case sees only the final pair.
                                        out.received = received;
                                        out.expected = expected;
                                    },
                                    [cancel] { return cancel->load(); }});
        // out is handed to the promise only after perform has returned, so the callbacks, which
        // refer to out, are done before it is copied away.
        out.result = transfer.perform();
        done->set_value(out);
    }).detach();
    return done->get_future();
}

// Every caller but the cancellation test passes a fresh flag that nobody sets; MainQueue::await
// gives the transfer 20 seconds.
Transferred transfer(const QString &url, URLTransfer::Limits limits) {
    return MainQueue::await(start(url, limits, std::make_shared<std::atomic<bool>>()), 20s);
}

// FullyEncoded percent-encodes the spaces in the test paths, such as "transfer files/ten bytes",
// so the URL is one valid string.
QString fileURL(const QString &path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

TEST(URLTransfer, ReadsOnlyRegularFilesOnThisMachine) {
    const QString root = TestEnvironment::root() + QStringLiteral("/transfer files");
    // Wiping the directory first keeps mkfifo from failing on pipes that an earlier run left
    // behind.
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root));
    QFile file(root + QStringLiteral("/ten bytes"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();
    // Two named pipes: no process opens the first, and this test holds the second open below. Both
    // must be refused without a read.
    const QByteArray lonely = QFile::encodeName(root + QStringLiteral("/no writer.fifo"));
    const QByteArray silent = QFile::encodeName(root + QStringLiteral("/silent writer.fifo"));
    ASSERT_EQ(::mkfifo(lonely.constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(silent.constData(), 0600), 0);
    // A writer that never writes: a read would wait for it rather than end.
    const int writer = ::open(silent.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);

    // Ten bytes under a limit of 10 is Done while a limit of 9 is TooLarge, so the limit is
    // inclusive. localhost counts as this machine; another host, or a path after "file:" with no
    // slashes, does not. words must appear in the error text; an empty string is in every text, so
    // rows with "" check only the outcome.
    const struct {
        QString url;
        qint64 maximumBytes;
        Outcome outcome;
        const char *words;
    } cases[] = {
        {fileURL(file.fileName()), 10, Outcome::Done, ""},
        {QStringLiteral("file://localhost") + QUrl::fromLocalFile(file.fileName()).path(QUrl::FullyEncoded),
         10, Outcome::Done, ""},
        {fileURL(file.fileName()), 9, Outcome::TooLarge, "larger than 9 bytes"},
        {fileURL(root + QStringLiteral("/absent")), 10, Outcome::Failed, "No such file"},
        {fileURL(root), 10, Outcome::Failed, "not a regular file"},
        {fileURL(QFile::decodeName(lonely)), 10, Outcome::Failed, "not a regular file"},
        {fileURL(QFile::decodeName(silent)), 10, Outcome::Failed, "not a regular file"},
        {QStringLiteral("file://elsewhere/etc/hostname"), 10, Outcome::Unsupported,
         "not a file on this machine"},
        {QStringLiteral("file:etc/hostname"), 10, Outcome::Unsupported, "not a file on this machine"},
        {QStringLiteral("ftp://127.0.0.1/x"), 10, Outcome::Unsupported, "not an http, https or file URL"},
        {QStringLiteral("127.0.0.1/x"), 10, Outcome::Unsupported, "not an http, https or file URL"},
    };
    for (const auto &c : cases) {
        // The rows share one loop body, so the trace puts the failing URL on each message.
        SCOPED_TRACE(c.url.toStdString());
        // Far longer than any test may take: only the transfer's own checks can end it.
        const Transferred got = transfer(c.url, {c.maximumBytes, 1h, 1h, 1h});
        EXPECT_EQ(got.result.outcome, c.outcome) << got.result.error.toStdString();
        EXPECT_TRUE(got.result.error.contains(QLatin1String(c.words))) << got.result.error.toStdString();
        // For a local file the progress callback must report the full size both as received and as
        // expected: 10 of 10.
        if (c.outcome == Outcome::Done) {
            EXPECT_EQ(got.body, "0123456789");
            EXPECT_EQ(got.received, 10);
            EXPECT_EQ(got.expected, 10);
        }
    }
    ::close(writer);
}

// Each route on a local server ends a web transfer in a different way, and each row's limits leave
// only one way for it to end.
TEST(URLTransfer, WebLimitsHoldWhateverTheServerDoes) {
    LocalHttpServer server;
    server.respond(QStringLiteral("/ok"), {200, "0123456789"});
    server.respond(QStringLiteral("/large"), {200, QByteArray(100, 'x')});
    server.respond(QStringLiteral("/broken"), {500, "an error page"});
    // Both /hang rows expect status 0, so no status line reaches the client before a limit ends
    // it.
    server.respond(QStringLiteral("/hang"), {200, {}, false});
    // Two bytes a second: never stalled, never done.
    server.respond(QStringLiteral("/trickle"), {200, QByteArray(1000, 'x'), true, 500ms});

    // Limits are the maximum bytes and then three durations; the /hang rows show that the third is
    // the stall limit and the fourth the total time. /large sends 100 bytes against a limit of 99,
    // so it is TooLarge after status 200 was seen. /missing has no route, so the server's 404 is
    // the answer. /trickle would need 500 s for 1000 bytes. Bytes keep coming within the 2 s stall
    // limit, so the 1 s total ends it, after status 200.
    const struct {
        const char *path;
        URLTransfer::Limits limits;
        Outcome outcome;
        long status;
    } cases[] = {
        {"/ok", {10, 1h, 1h, 1h}, Outcome::Done, 200},
        {"/large", {99, 1h, 1h, 1h}, Outcome::TooLarge, 200},
        {"/broken", {1000, 1h, 1h, 1h}, Outcome::HTTPStatus, 500},
        {"/missing", {1000, 1h, 1h, 1h}, Outcome::HTTPStatus, 404},
        {"/hang", {1000, 1h, 300ms, 1h}, Outcome::Stalled, 0},
        {"/hang", {1000, 1h, 1h, 300ms}, Outcome::TimedOut, 0},
        {"/trickle", {1000, 1h, 2s, 1s}, Outcome::TimedOut, 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const Transferred got = transfer(server.url(QString::fromLatin1(c.path)), c.limits);
        EXPECT_EQ(got.result.outcome, c.outcome) << got.result.error.toStdString();
        // The status is checked in every row, so a transfer ended by a limit must keep the status
        // it already received.
        EXPECT_EQ(got.result.httpStatus, c.status);
        if (c.outcome == Outcome::Done) {
            // expected is the size given in the last progress report, here the 10-byte body.
            EXPECT_EQ(got.body, "0123456789");
            EXPECT_EQ(got.expected, 10);
        }
    }
}

// With every limit at an hour, only the flag can end this transfer; one that never reads the flag
// fails at the 20 second await.
TEST(URLTransfer, CancellingEndsATransferUnderWay) {
    LocalHttpServer server;
    server.respond(QStringLiteral("/hang"), {200, {}, false});
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // Limits far longer than any test may take: only the cancellation can end it.
    auto done = start(server.url(QStringLiteral("/hang")), {1000, 1h, 1h, 1h}, cancel);
    // The flag is set only after the server has seen the request, so the cancellation lands while
    // the transfer waits for a reply, not before it begins.
    ASSERT_TRUE(MainQueue::runUntil([&] { return server.requests(QStringLiteral("/hang")) == 1; }));
    cancel->store(true);
    EXPECT_EQ(MainQueue::await(std::move(done), 20s).result.outcome, Outcome::Cancelled);
}

// A redirect to a file or ftp URL is Unsupported, and a redirect back to itself is Failed. Each
// refused redirect keeps the redirect's own 301 or 302 as its status. /to-ok is followed and ends
// at /ok with 200. A 302 without a Location is answered as a plain status.
TEST(URLTransfer, ARefusedRedirectIsSaidToBeOne) {
    LocalHttpServer server;
    server.respond(QStringLiteral("/to-file"), {302, {}, true, 0ms, "Location: file:///etc/hostname\r\n"});
    server.respond(QStringLiteral("/to-ftp"), {301, {}, true, 0ms, "Location: ftp://127.0.0.1/x\r\n"});
    server.respond(QStringLiteral("/loop"), {302, {}, true, 0ms, "Location: /loop\r\n"});
    server.respond(QStringLiteral("/to-ok"), {302, {}, true, 0ms, "Location: /ok\r\n"});
    server.respond(QStringLiteral("/ok"), {200, "0123456789"});
    server.respond(QStringLiteral("/nowhere"), {302, "moved, but not said where"});

    const struct {
        const char *path;
        Outcome outcome;
        long status;
        const char *words;
    } cases[] = {
        {"/to-file", Outcome::Unsupported, 302, "the redirect was refused"},
        {"/to-ftp", Outcome::Unsupported, 301, "the redirect was refused"},
        {"/loop", Outcome::Failed, 302, "the redirect was refused"},
        {"/to-ok", Outcome::Done, 200, ""},
        // Nothing refused: the answer is the status.
        {"/nowhere", Outcome::HTTPStatus, 302, "HTTP status 302"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const Transferred got = transfer(server.url(QString::fromLatin1(c.path)), {1000, 1h, 1h, 1h});
        EXPECT_EQ(got.result.outcome, c.outcome) << got.result.error.toStdString();
        EXPECT_EQ(got.result.httpStatus, c.status);
        // The /to-ok row has "" as its words, so any error text passes there.
        EXPECT_TRUE(got.result.error.contains(QLatin1String(c.words))) << got.result.error.toStdString();
    }
}
