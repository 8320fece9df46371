#include "ModelRepository.h"

#include "ApertiumDataIndex.h"
#include "Preferences.h"
#include "URLTransfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>

namespace {

constexpr qint64 maximumIndexBytes = 4 * 1024 * 1024;

// Raised by each cancellation; a transfer that sees it change ends.
std::atomic<int> cancellations = 0;

// One transfer: none on success, else a description.
std::optional<QString> transfer(const QUrl &url, const ModelRepository::Limits &limits, qint64 maximumBytes,
                                const std::function<bool(const char *, size_t)> &take) {
    const int startedAt = cancellations.load();
    URLTransfer transfer(url.toEncoded(), "http,https,file", maximumBytes, take,
                         [startedAt] { return cancellations.load() != startedAt; });
    CURL *handle = transfer.handle();
    if (!handle)
        return QStringLiteral("Cannot start a transfer.");
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeout.count()));
    // A stall is less than one byte a second over the whole stall time.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     long(std::max<qint64>(1, limits.stallTimeout.count() / 1000)));
    const int code = transfer.perform();
    if (code == CURLE_OK)
        return std::nullopt;
    return QStringLiteral("Cannot fetch \"%1\": %2").arg(url.toDisplayString(), transfer.errorText(code));
}

} // namespace

void ModelRepository::cancelTransfers() {
    ++cancellations;
}

QString ModelRepository::configuredURL() {
    const std::optional<QString> url = Preferences::standard().stringForKey(urlKey);
    return url && !url->trimmed().isEmpty() ? url->trimmed() : defaultURL;
}

ModelRepository::ModelRepository(const QString &url, Limits limits) : base(QUrl(url)), limits(limits) {
    // A folder's address ends in "/", so that file paths resolve inside it.
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
}

ModelRepository::ModelRepository(const QString &url) : ModelRepository(url, Limits{}) {}

std::variant<ModelIndex, QString> ModelRepository::fetchIndex() const {
    const QString scheme = base.scheme();
    if (scheme != u"file" && scheme != u"http" && scheme != u"https")
        return QStringLiteral("The model repository \"%1\" is not a file, http or https address.")
            .arg(base.toDisplayString());
    if (base.isLocalFile()) {
        const QString folder = base.toLocalFile();
        if (!QFileInfo::exists(folder + QStringLiteral("index.json")))
            return ApertiumDataIndex::generate(folder);
    }
    QByteArray json;
    const std::optional<QString> error = transfer(base.resolved(QUrl(QStringLiteral("index.json"))), limits,
                                                  maximumIndexBytes, [&json](const char *data, size_t size) {
                                                      json.append(data, qsizetype(size));
                                                      return json.size() <= maximumIndexBytes;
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
        transfer(base.resolved(QUrl(file.path)), limits, file.size + 1, [&](const char *data, size_t size) {
            count += qint64(size);
            if (count > file.size)
                return false;
            hash.addData(QByteArrayView(data, qsizetype(size)));
            if (received)
                received(count);
            return output.write(data, qint64(size)) == qint64(size);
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
