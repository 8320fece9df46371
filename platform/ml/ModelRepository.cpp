#include "ModelRepository.h"

#include "ApertiumDataIndex.h"
#include "Preferences.h"
#include "URLTransfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace {

constexpr qint64 maximumIndexBytes = qint64(4) << 20;

// Raised by each cancellation; a repository made before it sees it changed.
std::atomic<int> cancellations = 0;

} // namespace

void ModelRepository::cancelTransfers() {
    ++cancellations;
}

std::chrono::milliseconds ModelRepository::Limits::deadline(qint64 bytes) const {
    return deadlineAllowance +
           std::chrono::milliseconds(bytes * 1000 / std::max<qint64>(floorBytesPerSecond, 1));
}

std::optional<QString> ModelRepository::transfer(const QUrl &url, qint64 maximumBytes,
                                                 const std::function<bool(QByteArrayView)> &receive) const {
    const URLTransfer transfer(
        url.toEncoded(),
        {maximumBytes, limitValues.connectTimeout, limitValues.stallTimeout,
         limitValues.deadline(maximumBytes)},
        {receive, {}, [this] { return cancellations.load() != cancellationsAtStart; }});
    const URLTransfer::Result result = transfer.perform();
    if (result.outcome == URLTransfer::Outcome::Done)
        return std::nullopt;
    return QStringLiteral("Cannot fetch \"%1\": %2").arg(url.toDisplayString(), result.error);
}

QString ModelRepository::configuredURL() {
    const std::optional<QString> url = Preferences::standard().stringForKey(urlKey);
    return url && !url->trimmed().isEmpty() ? url->trimmed() : defaultURL;
}

ModelRepository::ModelRepository(const QString &url, Limits limits)
    : base(QUrl(url)), limitValues(limits), cancellationsAtStart(cancellations.load()) {
    // A folder's address ends in "/", so that file paths resolve inside it.
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
}

ModelRepository::ModelRepository(const QString &url) : ModelRepository(url, Limits{}) {}

std::optional<ModelFile> ModelRepository::describe(const QString &folder, const QString &path) const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    const std::optional<QString> error = transfer(QUrl::fromLocalFile(folder + u'/' + path),
                                                  ModelIndex::maximumFileBytes, [&](QByteArrayView data) {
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
        if (!QFileInfo::exists(folder + QStringLiteral("index.json")))
            return ApertiumDataIndex::generate(folder, [this](const QString &folder, const QString &path) {
                return describe(folder, path);
            });
    }
    QByteArray json;
    const std::optional<QString> error = transfer(base.resolved(QUrl(QStringLiteral("index.json"))),
                                                  maximumIndexBytes, [&json](QByteArrayView data) {
                                                      json.append(data);
                                                      return true;
                                                  });
    if (error)
        return *error;
    return ModelIndex::parse(json);
}

std::optional<QString> ModelRepository::fetchFile(const ModelFile &file, const QString &destination,
                                                  const std::function<void(qint64)> &received) const {
    if (!ModelIndex::isSafeRelativePath(file.path))
        return QStringLiteral("The model file \"%1\" lies outside its folder.").arg(file.path);
    QDir().mkpath(QFileInfo(destination).path());
    QFile output(destination);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("Cannot write \"%1\".").arg(destination);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 count = 0;
    std::optional<QString> error =
        transfer(base.resolved(QUrl(file.path)), file.size, [&](QByteArrayView data) {
            count += data.size();
            hash.addData(data);
            if (received)
                received(count);
            return output.write(data.data(), data.size()) == data.size();
        });
    output.close();
    if (!error && count != file.size)
        error = QStringLiteral("The model file \"%1\" arrived with %2 of its %3 bytes.")
                    .arg(file.path)
                    .arg(count)
                    .arg(file.size);
    else if (!error && hash.result().toHex() != file.sha256)
        error = QStringLiteral("The model file \"%1\" does not match its checksum.").arg(file.path);
    if (error)
        QFile::remove(destination);
    return error;
}
