#include "RemoteConfigClient.h"

#include "DispatchQueue.h"
#include "Preferences.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <variant>

Q_LOGGING_CATEGORY(lcRemoteConfig, "lumquist.remoteconfig")

namespace {

using Json = nlohmann::ordered_json;
// Key and value pairs in the order the source delivered them.
using Values = QList<std::pair<QString, QString>>;
template <typename T> using Outcome = std::variant<T, ServiceError>;

ServiceError makeError(RemoteConfigError code, const QString &description) {
    return ServiceError{QStringLiteral("lumquist.remoteconfig"), int(code), description};
}

struct State {
    std::optional<Values> fetched; // fetched and not activated yet
    Values active;
    double fetchTime = 0; // of the last successful fetch, seconds since 1970; 0 for none
    QString fetchSource;  // the source of that fetch
};

std::optional<Values> valuesOf(const Json &json) {
    if (!json.is_object())
        return std::nullopt;
    Values values;
    for (const auto &[key, value] : json.items()) {
        if (!value.is_string())
            return std::nullopt;
        values.append(
            {QString::fromStdString(key), QString::fromStdString(value.get_ref<const std::string &>())});
    }
    return values;
}

Json jsonOf(const Values &values) {
    Json object = Json::object();
    for (const auto &[key, value] : values)
        object[key.toStdString()] = value.toStdString();
    return object;
}

QString serialized(const State &state) {
    Json json = Json::object();
    json["active"] = jsonOf(state.active);
    if (state.fetched)
        json["fetched"] = jsonOf(*state.fetched);
    json["fetchTime"] = state.fetchTime;
    json["fetchSource"] = state.fetchSource.toStdString();
    return QString::fromStdString(json.dump());
}

State load(const Preferences &store) {
    State state;
    const std::optional<QString> text = store.stringForKey(RemoteConfigClient::stateKey);
    if (!text)
        return state;
    const Json json = Json::parse(text->toStdString(), nullptr, false);
    if (!json.is_object()) {
        qCWarning(lcRemoteConfig) << "the kept remote configuration cannot be read; starting without one";
        return state;
    }
    if (const auto it = json.find("active"); it != json.end())
        state.active = valuesOf(*it).value_or(Values{});
    if (const auto it = json.find("fetched"); it != json.end())
        state.fetched = valuesOf(*it);
    if (const auto it = json.find("fetchTime"); it != json.end() && it->is_number())
        state.fetchTime = it->get<double>();
    if (const auto it = json.find("fetchSource"); it != json.end() && it->is_string())
        state.fetchSource = QString::fromStdString(it->get<std::string>());
    return state;
}

double secondsSince1970() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    qint64 maximumBytes;
    QByteArray body;
    bool tooLarge = false;
};

size_t collect(char *data, size_t size, size_t count, void *userdata) {
    auto *sink = static_cast<Sink *>(userdata);
    const size_t bytes = size * count;
    if (sink->body.size() + qint64(bytes) > sink->maximumBytes) {
        sink->tooLarge = true;
        return 0; // anything but `bytes` ends the transfer with an error
    }
    sink->body.append(data, qsizetype(bytes));
    return bytes;
}

ServiceError unsupportedSource() {
    return makeError(RemoteConfigError::UnsupportedSource,
                     QStringLiteral("the remote configuration source is not an http, https or file URL"));
}

// The body at the source. Error descriptions never repeat the URL, which may carry a secret.
Outcome<QByteArray> download(const QString &source, const RemoteConfigLimits &limits) {
    const auto isScheme = [&](QLatin1String prefix) {
        return source.startsWith(prefix, Qt::CaseInsensitive);
    };
    const bool secure = isScheme(QLatin1String("https://"));
    // libcurl would take a text without a scheme for an http URL.
    if (!secure && !isScheme(QLatin1String("http://")) && !isScheme(QLatin1String("file://")))
        return unsupportedSource();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return makeError(RemoteConfigError::Transfer, QStringLiteral("a transfer cannot be started"));
    CURL *handle = curl.get();
    const QByteArray address = source.toUtf8();
    char message[CURL_ERROR_SIZE] = {};
    Sink sink{limits.maximumBytes, {}};

    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A redirect may not leave https.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L); // several threads; no SIGALRM for timeouts
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(limits.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maximumBytes));
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Lumquist");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, message);

    const CURLcode result = curl_easy_perform(handle);
    // The status first: an error page that is too large or too slow is still an HTTP error.
    long status = 0; // stays 0 for file://, and without an answer
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 0 && (status < 200 || status > 299))
        return makeError(
            RemoteConfigError::HTTPStatus,
            QStringLiteral("the remote configuration source answered HTTP status %1").arg(status));
    if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return makeError(
            RemoteConfigError::TooLarge,
            QStringLiteral("the remote configuration is larger than %1 bytes").arg(limits.maximumBytes));
    if (result == CURLE_OPERATION_TIMEDOUT)
        return makeError(RemoteConfigError::Timeout,
                         QStringLiteral("the remote configuration source did not answer within %1 ms")
                             .arg(limits.timeout.count()));
    if (result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_URL_MALFORMAT)
        return unsupportedSource();
    if (result != CURLE_OK)
        return makeError(
            RemoteConfigError::Transfer,
            QStringLiteral("the remote configuration cannot be read: %1")
                .arg(QString::fromUtf8(message[0] ? message : curl_easy_strerror(result)).trimmed()));
    return std::move(sink.body);
}

Outcome<Values> parse(const QByteArray &body) {
    const Json json = Json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (json.is_discarded())
        return makeError(RemoteConfigError::Malformed,
                         QStringLiteral("the remote configuration is not valid JSON"));
    if (std::optional<Values> values = valuesOf(json))
        return std::move(*values);
    return makeError(RemoteConfigError::Malformed,
                     QStringLiteral("the remote configuration is not a JSON object of text values"));
}

} // namespace

class RemoteConfigClient::Impl {
public:
    Impl(Preferences &store, RemoteConfigLimits limits) : store(store), limits(limits), state(load(store)) {}

    // Both run on the worker, which alone changes the state; the lookups read it under the lock.
    void fetch(qint64 expirationDuration, const FetchCompletion &completion);
    void activate(const ActivateCompletion &completion);

    void save(const QString &serializedState) { store.setString(stateKey, serializedState); }

    Preferences &store;
    const RemoteConfigLimits limits;
    mutable std::mutex mutex;
    State state;
    DispatchQueue worker{QStringLiteral("lumquist.remoteconfig")}; // last: stops first
};

void RemoteConfigClient::Impl::fetch(qint64 expirationDuration, const FetchCompletion &completion) {
    const QString source = sourceURL(store);
    if (source.isEmpty()) {
        completion(
            RemoteConfigFetchStatus::Failure,
            makeError(RemoteConfigError::NoSource,
                      QStringLiteral("no remote configuration source is set (LUMQUIST_REMOTE_CONFIG_URL "
                                     "or the preference %1)")
                          .arg(sourceURLKey)));
        return;
    }
    bool cached = false;
    {
        std::lock_guard lock(mutex);
        const double age = secondsSince1970() - state.fetchTime;
        cached = state.fetchTime > 0 && state.fetchSource == source && age >= 0 &&
                 age < double(expirationDuration);
    }
    if (cached) {
        completion(RemoteConfigFetchStatus::Success, std::nullopt);
        return;
    }

    Outcome<QByteArray> body = download(source, limits);
    if (auto *error = std::get_if<ServiceError>(&body)) {
        completion(RemoteConfigFetchStatus::Failure, std::move(*error));
        return;
    }
    Outcome<Values> values = parse(std::get<QByteArray>(body));
    if (auto *error = std::get_if<ServiceError>(&values)) {
        completion(RemoteConfigFetchStatus::Failure, std::move(*error));
        return;
    }
    QString serializedState;
    {
        std::lock_guard lock(mutex);
        state.fetched = std::move(std::get<Values>(values));
        state.fetchTime = secondsSince1970();
        state.fetchSource = source;
        serializedState = serialized(state);
    }
    save(serializedState);
    completion(RemoteConfigFetchStatus::Success, std::nullopt);
}

void RemoteConfigClient::Impl::activate(const ActivateCompletion &completion) {
    QString serializedState;
    {
        std::lock_guard lock(mutex);
        if (state.fetched) {
            state.active = std::move(*state.fetched);
            state.fetched.reset();
            serializedState = serialized(state);
        }
    }
    if (!serializedState.isEmpty())
        save(serializedState);
    completion(std::nullopt);
}

RemoteConfigClient::RemoteConfigClient(Preferences &store, RemoteConfigLimits limits) {
    initialiseCurl();
    d = std::make_unique<Impl>(store, limits);
}

RemoteConfigClient::~RemoteConfigClient() = default;

void RemoteConfigClient::fetch(qint64 expirationDuration, FetchCompletion completion) {
    d->worker.async([impl = d.get(), expirationDuration, completion = std::move(completion)] {
        impl->fetch(expirationDuration, completion);
    });
}

void RemoteConfigClient::activate(ActivateCompletion completion) {
    d->worker.async([impl = d.get(), completion = std::move(completion)] { impl->activate(completion); });
}

QString RemoteConfigClient::configValue(const QString &key) const {
    std::lock_guard lock(d->mutex);
    for (const auto &[activeKey, value] : d->state.active)
        if (activeKey == key)
            return value;
    return {};
}

QStringList RemoteConfigClient::allKeys(const QString &prefix) const {
    std::lock_guard lock(d->mutex);
    QStringList keys;
    for (const auto &[key, value] : d->state.active)
        if (key.startsWith(prefix))
            keys.append(key);
    return keys;
}

QString RemoteConfigClient::sourceURL(const Preferences &store) {
    if (QString url = qEnvironmentVariable("LUMQUIST_REMOTE_CONFIG_URL"); !url.isEmpty())
        return url;
    return store.stringForKey(sourceURLKey).value_or(QString());
}
