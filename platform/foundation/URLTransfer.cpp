#include "URLTransfer.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Outcome = URLTransfer::Outcome;
using Result = URLTransfer::Result;
using std::chrono::milliseconds;

Result failure(Outcome outcome, QString error) {
    return {outcome, 0, std::move(error)};
}

// The time limits and the caller's cancellation, checked as the transfer goes.
class Watch {
public:
    Watch(const URLTransfer::Limits &limits, const std::function<bool()> &cancelled)
        : limits(limits), cancelled(cancelled) {}

    void byteArrived() { lastByte = Clock::now(); }

    std::optional<Result> check() const {
        if (cancelled && cancelled())
            return failure(Outcome::Cancelled, QStringLiteral("the transfer was cancelled"));
        const Clock::time_point now = Clock::now();
        if (limits.deadline.count() > 0 && now - start >= limits.deadline)
            return failure(
                Outcome::TimedOut,
                QStringLiteral("the transfer took longer than %1 ms").arg(limits.deadline.count()));
        if (limits.stallTimeout.count() > 0 && now - lastByte >= limits.stallTimeout)
            return failure(Outcome::Stalled,
                           QStringLiteral("no data arrived for %1 ms").arg(limits.stallTimeout.count()));
        return std::nullopt;
    }

    // How long a wait may last before the next check.
    Clock::duration untilNextCheck() const {
        const Clock::time_point now = Clock::now();
        // Often enough that a cancellation is answered within 100 ms, with room for a busy machine.
        Clock::duration wait = milliseconds(50);
        if (limits.deadline.count() > 0)
            wait = std::min<Clock::duration>(wait, start + limits.deadline - now);
        if (limits.stallTimeout.count() > 0)
            wait = std::min<Clock::duration>(wait, lastByte + limits.stallTimeout - now);
        return std::max<Clock::duration>(wait, Clock::duration::zero());
    }

private:
    const URLTransfer::Limits &limits;
    const std::function<bool()> &cancelled;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastByte = start;
};

// The body handed on as it arrives, within the size limit.
class Body {
public:
    Body(const URLTransfer::Limits &limits, const URLTransfer::Handlers &handlers, Watch &watch)
        : limits(limits), handlers(handlers), watch(watch) {}

    std::optional<Result> take(const char *data, qint64 size) {
        watch.byteArrived();
        received += size;
        if (received > limits.maximumBytes)
            return failure(Outcome::TooLarge,
                           QStringLiteral("the body is larger than %1 bytes").arg(limits.maximumBytes));
        if (handlers.receive && !handlers.receive(QByteArrayView(data, size)))
            return failure(Outcome::Refused, QStringLiteral("the receiver ended the transfer"));
        if (handlers.progress)
            handlers.progress(received, expected);
        return std::nullopt;
    }

    qint64 expected = -1;

private:
    const URLTransfer::Limits &limits;
    const URLTransfer::Handlers &handlers;
    Watch &watch;
    qint64 received = 0;
};

// --- Web addresses, through libcurl ---

struct WebTransfer {
    CURL *handle;
    Body &body;
    // Why a callback ended the transfer.
    std::optional<Result> stopped;

    static size_t write(char *data, size_t size, size_t count, void *userdata) {
        auto *self = static_cast<WebTransfer *>(userdata);
        if (self->body.expected < 0) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(self->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
                self->body.expected = std::max<curl_off_t>(length, -1);
        }
        self->stopped = self->body.take(data, qint64(size) * qint64(count));
        // Anything but the whole piece ends the transfer.
        return self->stopped ? 0 : size * count;
    }
};

// Sets options one after another; the first that libcurl refuses is kept and the rest skipped.
class Options {
public:
    explicit Options(CURL *handle) : handle(handle) {}

    template <typename T> void set(CURLoption option, T value) {
        if (failed == CURLE_OK)
            failed = curl_easy_setopt(handle, option, value);
    }
    CURLcode result() const { return failed; }

private:
    CURL *handle;
    CURLcode failed = CURLE_OK;
};

// --- Local files, read on a thread of their own ---

// What the reading thread and the transfer share; the thread keeps it alive after a transfer
// gave up on a read that blocks.
struct FileChannel {
    std::mutex mutex;
    std::condition_variable changed;
    bool wanted = false;    // the transfer asks for the next piece
    bool answered = false;  // the thread has answered: opened, a piece, the end or an error
    bool abandoned = false; // the transfer has ended; the thread ends after its current call
    int error = 0;          // an errno, or notRegular
    qint64 size = -1;
    QByteArray piece;

    static constexpr int notRegular = -1;

    void answer(const std::function<void()> &fill) {
        {
            std::lock_guard lock(mutex);
            fill();
            answered = true;
        }
        changed.notify_all();
    }
};

struct FileDescriptor {
    int fd;
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
};

void readFile(const std::shared_ptr<FileChannel> &channel, const QByteArray &path) {
    // Not blocking, so that opening a pipe without a writer returns at once (and is then refused).
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    int error = 0;
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = FileChannel::notRegular;
    channel->answer([&] {
        channel->error = error;
        channel->size = info.st_size;
    });
    if (error != 0)
        return;
    QByteArray buffer(qsizetype(256) * 1024, Qt::Uninitialized);
    for (;;) {
        {
            std::unique_lock lock(channel->mutex);
            channel->changed.wait(lock, [&] { return channel->wanted || channel->abandoned; });
            if (channel->abandoned)
                return;
            channel->wanted = false;
        }
        ssize_t got = 0;
        do
            got = ::read(file.fd, buffer.data(), size_t(buffer.size()));
        while (got < 0 && errno == EINTR);
        const int readError = got < 0 ? errno : 0;
        channel->answer([&] {
            channel->error = readError;
            channel->piece = got > 0 ? buffer.first(got) : QByteArray();
        });
        if (got <= 0)
            return;
    }
}

// Waits for the thread's answer while the limits hold.
std::optional<Result> awaitAnswer(FileChannel &channel, const Watch &watch) {
    for (;;) {
        {
            std::unique_lock lock(channel.mutex);
            if (channel.changed.wait_for(lock, watch.untilNextCheck(), [&] { return channel.answered; })) {
                channel.answered = false;
                return std::nullopt;
            }
        }
        if (std::optional<Result> stop = watch.check())
            return stop;
    }
}

QString fileError(int error) {
    return error == FileChannel::notRegular ? QStringLiteral("not a regular file")
                                            : QString::fromStdString(std::generic_category().message(error));
}

// Runs a web transfer to its end, checking the limits and the cancellation at least every 100 ms
// whatever the server does (libcurl's own progress callback comes about once a second when
// nothing arrives). Answers libcurl's result, or none when the transfer cannot be started.
std::optional<CURLcode> run(CURL *handle, const Watch &watch, std::optional<Result> &stopped) {
    const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK)
        return std::nullopt;
    const struct Remove {
        CURLM *multi;
        CURL *handle;
        ~Remove() { curl_multi_remove_handle(multi, handle); }
    } remove{multi.get(), handle};
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        int left = 0;
        while (const CURLMsg *message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE)
                return message->data.result;
        }
        // A callback that ended the transfer has it reported done above.
        if (!stopped && (stopped = watch.check()))
            return CURLE_ABORTED_BY_CALLBACK;
        const auto wait = std::chrono::ceil<milliseconds>(watch.untilNextCheck());
        if (curl_multi_poll(multi.get(), nullptr, 0, int(wait.count()), nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
    }
}

} // namespace

void URLTransfer::initialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

URLTransfer::URLTransfer(QByteArray url, Limits limits, Handlers handlers)
    : url(std::move(url)), limits(limits), handlers(std::move(handlers)) {}

URLTransfer::Result URLTransfer::perform() const {
    // libcurl would take a text without a scheme for an http URL: the scheme is checked here.
    const QByteArray scheme = url.left(std::max<qsizetype>(url.indexOf(':'), 0)).toLower();
    if (scheme == "file")
        return performFile();
    if (scheme == "http" || scheme == "https")
        return performWeb();
    return failure(Outcome::Unsupported, QStringLiteral("not an http, https or file URL"));
}

URLTransfer::Result URLTransfer::performWeb() const {
    initialiseLibrary();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return failure(Outcome::Failed, QStringLiteral("a transfer cannot be started"));
    CURL *handle = curl.get();
    Watch watch(limits, handlers.cancelled);
    Body body(limits, handlers, watch);
    WebTransfer transfer{handle, body, std::nullopt};
    char message[CURL_ERROR_SIZE] = {};
    const bool secure = url.toLower().startsWith("https:");

    Options options(handle);
    options.set(CURLOPT_ERRORBUFFER, message);
    options.set(CURLOPT_URL, url.constData());
    options.set(CURLOPT_PROTOCOLS_STR, "http,https");
    options.set(CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    options.set(CURLOPT_FOLLOWLOCATION, 1L);
    options.set(CURLOPT_MAXREDIRS, 5L);
    options.set(CURLOPT_SSL_VERIFYPEER, 1L);
    options.set(CURLOPT_SSL_VERIFYHOST, 2L);
    options.set(CURLOPT_NOSIGNAL, 1L);
    options.set(CURLOPT_FAILONERROR, 1L);
    options.set(CURLOPT_USERAGENT, "Lumquist");
    options.set(CURLOPT_ACCEPT_ENCODING, ""); // whatever libcurl can decode; limits count decoded bytes
    if (limits.maximumBytes > 0)
        options.set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maximumBytes));
    if (limits.connectTimeout.count() > 0)
        options.set(CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeout.count()));
    options.set(CURLOPT_WRITEFUNCTION, &WebTransfer::write);
    options.set(CURLOPT_WRITEDATA, &transfer);
    if (options.result() != CURLE_OK)
        return failure(Outcome::Failed, QStringLiteral("the transfer cannot be set up: %1")
                                            .arg(QString::fromUtf8(curl_easy_strerror(options.result()))));

    const std::optional<CURLcode> code = run(handle, watch, transfer.stopped);
    if (!code)
        return failure(Outcome::Failed, QStringLiteral("a transfer cannot be started"));
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    if (transfer.stopped && transfer.stopped->outcome == Outcome::Cancelled)
        return *transfer.stopped;
    // A redirect that was not followed (to another scheme, or one too many) ends with its status.
    const bool refusedRedirect = !transfer.stopped && *code != CURLE_OK && status >= 300 && status <= 399;
    // The status first: an error page that is too large or too slow is still an HTTP error.
    if (status != 0 && (status < 200 || status > 299) && !refusedRedirect)
        return {Outcome::HTTPStatus, status,
                QStringLiteral("the server answered HTTP status %1").arg(status)};
    Result result = transfer.stopped.value_or(Result{});
    if (!transfer.stopped && *code != CURLE_OK) {
        QString text = QString::fromUtf8(message[0] ? message : curl_easy_strerror(*code)).trimmed();
        if (refusedRedirect)
            text = QStringLiteral("the redirect was refused (%1)").arg(text);
        switch (*code) {
        case CURLE_FILESIZE_EXCEEDED:
            result = failure(Outcome::TooLarge,
                             QStringLiteral("the body is larger than %1 bytes").arg(limits.maximumBytes));
            break;
        case CURLE_OPERATION_TIMEDOUT: {
            // Worded as the deadline when that is what passed, as it is for a file.
            const std::optional<Result> expired = watch.check();
            result = expired && expired->outcome == Outcome::TimedOut ? *expired
                                                                      : failure(Outcome::TimedOut, text);
            break;
        }
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            result = failure(Outcome::Unsupported, text);
            break;
        default:
            result = failure(Outcome::Failed, text);
        }
    }
    result.httpStatus = status;
    return result;
}

URLTransfer::Result URLTransfer::performFile() const {
    const QUrl parsed(QString::fromUtf8(url));
    if (!parsed.isValid() || !parsed.isLocalFile() || !parsed.path().startsWith(u'/') ||
        !(parsed.host().isEmpty() ||
          parsed.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
        return failure(Outcome::Unsupported, QStringLiteral("not a file on this machine"));

    auto channel = std::make_shared<FileChannel>();
    try {
        std::thread(readFile, channel, QFile::encodeName(parsed.path())).detach();
    } catch (const std::system_error &) {
        return failure(Outcome::Failed, QStringLiteral("a transfer cannot be started"));
    }
    // However the transfer ends, the thread ends after its current call, which may outlast it.
    const struct Abandon {
        FileChannel &channel;
        ~Abandon() {
            {
                std::lock_guard lock(channel.mutex);
                channel.abandoned = true;
            }
            channel.changed.notify_all();
        }
    } abandon{*channel};

    Watch watch(limits, handlers.cancelled);
    Body body(limits, handlers, watch);
    if (std::optional<Result> stop = awaitAnswer(*channel, watch))
        return *stop;
    {
        std::lock_guard lock(channel->mutex);
        if (channel->error != 0)
            return failure(Outcome::Failed, fileError(channel->error));
        body.expected = channel->size;
    }
    if (body.expected > limits.maximumBytes)
        return failure(Outcome::TooLarge,
                       QStringLiteral("the body is larger than %1 bytes").arg(limits.maximumBytes));
    for (;;) {
        if (std::optional<Result> stop = watch.check())
            return *stop;
        {
            std::lock_guard lock(channel->mutex);
            channel->wanted = true;
        }
        channel->changed.notify_all();
        if (std::optional<Result> stop = awaitAnswer(*channel, watch))
            return *stop;
        QByteArray piece;
        {
            std::lock_guard lock(channel->mutex);
            if (channel->error != 0)
                return failure(Outcome::Failed, fileError(channel->error));
            piece = std::exchange(channel->piece, {});
        }
        if (piece.isEmpty())
            return {};
        if (std::optional<Result> stop = body.take(piece.constData(), piece.size()))
            return *stop;
    }
}
