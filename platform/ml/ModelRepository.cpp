/*
 * Every read of a repository, whether the index or a file, local or remote, goes through transfer.
 * transfer wraps one URLTransfer with a byte cap, the connect and stall timeouts, the time left
 * before a shared deadline, and a cancellation test against a process-wide counter. fetchIndex
 * either reads "index.json" under a 4 MiB cap and parses it, or, for a local folder without one,
 * has ApertiumDataIndex build the index, using describe to size and hash each file. fetchFile
 * streams one listed file into a QSaveFile, hashing what was written, and commits it only when the
 * size and sum match.
 */
#include "ModelRepository.h"

#include "ApertiumDataIndex.h"
#include "Preferences.h"
#include "URLTransfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>

namespace {

constexpr qint64 maximumIndexBytes = qint64(4) << 20;

// Raised by each cancellation; a repository made before it sees it changed.
std::atomic<int> cancellations = 0;

} // namespace

void ModelRepository::cancelTransfers() {
    // transfer compares this counter with the value each repository captured when it was made, so
    // only repositories made before this call see their transfers cancelled.
    ++cancellations;
}

std::chrono::milliseconds ModelRepository::Limits::deadline(qint64 bytes) const {
    // Example with the defaults: 1 MiB at 16 KiB/s is 1048576 × 1000 / 16384 = 64000 ms, plus the
    // 60000 ms allowance, gives 124000 ms. The max keeps a zero floor rate from dividing by zero.
    return deadlineAllowance +
           std::chrono::milliseconds(bytes * 1000 / std::max<qint64>(floorBytesPerSecond, 1));
}

std::optional<QString> ModelRepository::transfer(const QUrl &url, qint64 maximumBytes,
                                                 const Deadline &deadline,
                                                 const std::function<bool(QByteArrayView)> &receive) const {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = deadline.start + deadline.length;
    const auto fail = [&url](const QString &why) {
        return QStringLiteral("Cannot fetch \"%1\": %2").arg(url.toDisplayString(), why);
    };
    const QString expired =
        QStringLiteral("the download took longer than %1 ms").arg(deadline.length.count());
    // A transfer's zero deadline would mean none.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left <= std::chrono::milliseconds::zero())
        return fail(expired);
    const URLTransfer transfer(
        url.toEncoded(), {maximumBytes, limitValues.connectTimeout, limitValues.stallTimeout, left},
        {receive, {}, [this] { return cancellations.load() != cancellationsAtStart; }});
    const URLTransfer::Result result = transfer.perform();
    if (result.outcome == URLTransfer::Outcome::Done)
        return std::nullopt;
    // A timeout is reported as the deadline only when the overall end has passed; otherwise it was
    // the connect or stall timeout, and the transfer's own error says so.
    if (result.outcome == URLTransfer::Outcome::TimedOut && Clock::now() >= end)
        return fail(expired);
    return fail(result.error);
}

QString ModelRepository::configuredURL() {
    const std::optional<QString> url = Preferences::standard().stringForKey(urlKey);
    // Surrounding blanks are trimmed; a missing, empty or blank value falls back to the default.
    return url && !url->trimmed().isEmpty() ? url->trimmed() : defaultURL;
}

ModelRepository::ModelRepository(const QString &url, Limits limits)
    : base(QUrl(url)), limitValues(limits), cancellationsAtStart(cancellations.load()) {
    // A folder's address ends in "/", so that file paths resolve inside it.
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
}

ModelRepository::ModelRepository(const QString &url) : ModelRepository(url, Limits{}) {}

// Reads a local file the way any repository file is read, capped at the largest size an index may
// state and timed by that size. Any failure yields no description. toHex gives lower-case hex, as
// the index states it.
std::optional<ModelFile> ModelRepository::describe(const QString &folder, const QString &path) const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    const std::optional<QString> error =
        transfer(QUrl::fromLocalFile(folder + u'/' + path), ModelIndex::maximumFileBytes,
                 {std::chrono::steady_clock::now(), limitValues.deadline(ModelIndex::maximumFileBytes)},
                 [&](QByteArrayView data) {
                     hash.addData(data);
                     size += data.size();
                     return true;
                 });
    if (error)
        return std::nullopt;
    return ModelFile{path, size, hash.result().toHex()};
}

std::variant<ModelIndex, QString> ModelRepository::fetchIndex() const {
    const QString scheme = base.scheme();
    if (scheme != u"file" && scheme != u"http" && scheme != u"https")
        return QStringLiteral("The model repository \"%1\" is not a file, http or https address.")
            .arg(base.toDisplayString());
    if (base.isLocalFile()) {
        const QString folder = base.toLocalFile();
        // The base path always ends in "/", so the folder and the file name join correctly.
        if (!QFileInfo::exists(folder + QStringLiteral("index.json")))
            return ApertiumDataIndex::generate(folder, [this](const QString &folder, const QString &path) {
                return describe(folder, path);
            });
    }
    QByteArray json;
    // No size is known for the index, so it gets the deadline allowance alone and a 4 MiB cap.
    const std::optional<QString> error = transfer(
        base.resolved(QUrl(QStringLiteral("index.json"))), maximumIndexBytes,
        {std::chrono::steady_clock::now(), limitValues.deadlineAllowance}, [&json](QByteArrayView data) {
            json.append(data);
            return true;
        });
    if (error)
        return *error;
    return ModelIndex::parse(json);
}

std::optional<QString> ModelRepository::fetchFile(const ModelFile &file, const QString &destination,
                                                  const Deadline &deadline,
                                                  const std::function<void(qint64)> &received) const {
    // Checked again here because the path is resolved against the base URL and joined to the
    // destination, and a ".." part would step out of both.
    if (!ModelIndex::isSafeRelativePath(file.path))
        return QStringLiteral("The model file \"%1\" lies outside its folder.").arg(file.path);
    const auto unwritten = [&file](const QString &why) {
        return QStringLiteral("Cannot write the model file \"%1\": %2").arg(file.path, why);
    };
    // Creates subfolders such as "modes/" that a file's path needs.
    QDir().mkpath(QFileInfo(destination).path());
    // Unbuffered, so that a write that fails says so at once rather than when the file is closed;
    // the file appears at `destination` only once committed whole.
    QSaveFile output(destination);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return unwritten(output.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 count = 0;
    std::optional<QString> writeError;
    std::optional<QString> error =
        transfer(base.resolved(QUrl(file.path)), file.size, deadline, [&](QByteArrayView data) {
            // The size and the sum count what was written, not what arrived.
            const qint64 written = output.write(data.data(), data.size());
            // write may return -1 or fewer bytes than given; only what was written is counted and
            // hashed.
            if (written > 0) {
                count += written;
                hash.addData(data.first(written));
                if (received)
                    received(count);
            }
            if (written == data.size())
                return true;
            // Returning false stops the transfer. The error the transfer then reports comes from
            // that stop, so the write error takes its place below.
            writeError = unwritten(output.errorString());
            return false;
        });
    // The checks run in order: write failure, size, checksum, and commit last. On any failure the
    // QSaveFile is not committed, and nothing appears at the destination.
    if (writeError)
        error = writeError;
    else if (!error && count != file.size)
        error = QStringLiteral("The model file \"%1\" arrived with %2 of its %3 bytes.")
                    .arg(file.path)
                    .arg(count)
                    .arg(file.size);
    else if (!error && hash.result().toHex() != file.sha256)
        error = QStringLiteral("The model file \"%1\" does not match its checksum.").arg(file.path);
    else if (!error && !output.commit())
        error = unwritten(output.errorString());
    return error;
}
