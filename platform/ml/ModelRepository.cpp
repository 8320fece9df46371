#include "ModelRepository.h"

#include "ApertiumDataIndex.h"
#include "Preferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

constexpr qint64 maximumIndexBytes = 4 * 1024 * 1024;

// Raised by each cancellation; a transfer that sees it change ends.
std::atomic<int> cancellations = 0;

int checkCancellation(void *userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return cancellations.load() != *static_cast<const int *>(userdata) ? 1 : 0;
}

struct Sink {
    std::function<bool(const char *, size_t)> take;
};

size_t collect(char *data, size_t size, size_t count, void *userdata) {
    auto *sink = static_cast<Sink *>(userdata);
    return sink->take(data, size * count) ? size * count : 0;
}

// One transfer: none on success, else a description.
std::optional<QString> transfer(const QUrl &url, const ModelRepository::Limits &limits, qint64 maximumBytes,
                                const std::function<bool(const char *, size_t)> &take) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return QStringLiteral("Cannot start a transfer.");
    CURL *handle = curl.get();
    const QByteArray address = url.toEncoded();
    const bool secure = url.scheme() == u"https";
    char message[CURL_ERROR_SIZE] = {};
    Sink sink{take};
    int startedAt = cancellations.load();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeout.count()));
    // A stall is less than one byte a second over the whole stall time.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(std::max<qint64>(1, limits.stallTimeout.count() / 1000)));
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maximumBytes));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Lumquist");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &checkCancellation);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &startedAt);
    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK)
        return std::nullopt;
    const QString detail = message[0] ? QString::fromUtf8(message) : QString::fromUtf8(curl_easy_strerror(code));
    return QStringLiteral("Cannot fetch \"%1\": %2").arg(url.toDisplayString(), detail);
}

} // namespace

void ModelRepository::cancelTransfers() { ++cancellations; }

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
    const std::optional<QString> error =
        transfer(base.resolved(QUrl(QStringLiteral("index.json"))), limits, maximumIndexBytes,
                 [&json](const char *data, size_t size) {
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
    std::optional<QString> error = transfer(base.resolved(QUrl(file.path)), limits, file.size + 1,
                                            [&](const char *data, size_t size) {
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
