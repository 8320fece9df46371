/*
 * Implements the remote-configuration client through a private Impl that owns the state, a mutex
 * and a worker queue. The constructor queues load(), which reads the kept state from the store and
 * wakes lookups waiting in loadedState(). fetch and activate are queued behind it and run on the
 * worker, each saving the encoded state after changing it. configValue and allKeys run on the
 * caller's thread and block until load has finished. The destructor sets stopping, which ends a
 * running transfer and keeps later work away from the store, then waits for the worker to reach
 * the task it queues.
 */
#include "RemoteConfigClient.h"

#include "DispatchQueue.h"
#include "Preferences.h"
#include "RemoteConfigState.h"
#include "URLTransfer.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>

#include <condition_variable>
#include <future>
#include <mutex>
#include <variant>

Q_LOGGING_CATEGORY(lcRemoteConfig, "lumquist.remoteconfig")

namespace {

using Values = RemoteConfigState::Values;
// Either the value or the error that took its place.
template <typename T> using Outcome = std::variant<T, ServiceError>;

ServiceError makeError(RemoteConfigError code, const QString &description) {
    return ServiceError{QStringLiteral("lumquist.remoteconfig"), int(code), description};
}

ServiceError cancelled() {
    return makeError(RemoteConfigError::Transfer,
                     QStringLiteral("the remote configuration fetch was cancelled"));
}

// Milliseconds since the epoch as fractional seconds: 1500 ms gives 1.5.
double secondsSince1970() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

ServiceError unsupportedSource() {
    return makeError(RemoteConfigError::UnsupportedSource,
                     QStringLiteral("the remote configuration source is not an http, https or file URL"));
}

// The body at the source. Error descriptions never repeat the URL, which may carry a secret.
Outcome<QByteArray> download(const QString &source, const RemoteConfigLimits &limits,
                             const std::atomic<bool> &stopping) {
    QByteArray body;
    // A client going away ends the transfer.
    const URLTransfer transfer(source.toUtf8(), {limits.maximumBytes, {}, {}, limits.timeout},
                               {[&body](QByteArrayView data) {
                                    body.append(data);
                                    return true;
                                },
                                {},
                                [&stopping] { return stopping.load(); }});
    const URLTransfer::Result result = transfer.perform();
    // Each outcome becomes a RemoteConfigError; Failed and Refused fall through to the general
    // Transfer error, which carries the transfer's own error text.
    switch (result.outcome) {
    case URLTransfer::Outcome::Done:
        return body;
    case URLTransfer::Outcome::Cancelled:
        return cancelled();
    case URLTransfer::Outcome::Unsupported:
        return unsupportedSource();
    case URLTransfer::Outcome::HTTPStatus:
        return makeError(
            RemoteConfigError::HTTPStatus,
            QStringLiteral("the remote configuration source answered HTTP status %1").arg(result.httpStatus));
    case URLTransfer::Outcome::TooLarge:
        return makeError(
            RemoteConfigError::TooLarge,
            QStringLiteral("the remote configuration is larger than %1 bytes").arg(limits.maximumBytes));
    // A timeout and a stall give the same Timeout error, quoting the configured limit.
    case URLTransfer::Outcome::TimedOut:
    case URLTransfer::Outcome::Stalled:
        return makeError(RemoteConfigError::Timeout,
                         QStringLiteral("the remote configuration source did not answer within %1 ms")
                             .arg(limits.timeout.count()));
    case URLTransfer::Outcome::Failed:
    case URLTransfer::Outcome::Refused:
        break;
    }
    return makeError(RemoteConfigError::Transfer,
                     QStringLiteral("the remote configuration cannot be read: %1").arg(result.error));
}

// Anything decodeValues rejects becomes a Malformed error.
Outcome<Values> parse(const QByteArray &body) {
    if (std::optional<Values> values = RemoteConfigState::decodeValues(body))
        return std::move(*values);
    return makeError(RemoteConfigError::Malformed,
                     QStringLiteral("the remote configuration is not a JSON object of text values"));
}

} // namespace

class RemoteConfigClient::Impl {
public:
    Impl(Preferences &store, RemoteConfigLimits limits) : store(store), limits(limits) {}

    // All three run on the worker, which alone changes the state; the lookups read it under the
    // lock once it is loaded.
    void load();
    void fetch(qint64 expirationDuration, const FetchCompletion &completion);
    void activate(const ActivateCompletion &completion);

    void save(const QByteArray &encodedState) { store.setString(stateKey, QString::fromUtf8(encodedState)); }
    // Holds the lock, once the kept state is loaded.
    std::unique_lock<std::mutex> loadedState() const {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wakeups; the mutex is released while waiting, so load()
        // can take it.
        loadedCondition.wait(lock, [this] { return loaded; });
        return lock;
    }

    Preferences &store;
    const RemoteConfigLimits limits;
    // Set when the client goes: a transfer under way ends, and the store is not touched again.
    std::atomic<bool> stopping{false};
    // Guards state, loaded and activeIndex; mutable so the const lookups can lock it.
    mutable std::mutex mutex;
    mutable std::condition_variable loadedCondition;
    bool loaded = false;
    RemoteConfigState state;
    QHash<QString, qsizetype> activeIndex; // where each active key is in state.active

    // After the active values changed; under the lock.
    void indexActive() {
        // For a key that appears twice in active, insert keeps the later index, so lookups see the
        // last value.
        activeIndex.clear();
        activeIndex.reserve(state.active.size());
        for (qsizetype i = 0; i < state.active.size(); ++i)
            activeIndex.insert(state.active[i].first, i);
    }
    // Its tasks hold a raw Impl pointer, so it must be destroyed before the members they use.
    DispatchQueue worker{QStringLiteral("lumquist.remoteconfig")}; // last: stops first
};

// When stopping is already set the store is skipped and the state left empty, yet loaded is still
// set so that waiting lookups are released.
void RemoteConfigClient::Impl::load() {
    RemoteConfigState kept;
    if (!stopping) {
        if (const std::optional<QString> text = store.stringForKey(stateKey)) {
            // Text that does not decode is only warned about; the client starts empty, and the
            // text stays in the store until the next save.
            if (std::optional<RemoteConfigState> decoded = RemoteConfigState::decode(text->toUtf8()))
                kept = std::move(*decoded);
            else
                qCWarning(lcRemoteConfig)
                    << "the kept remote configuration cannot be read; starting without one";
        }
    }
    {
        std::lock_guard lock(mutex);
        state = std::move(kept);
        indexActive();
        loaded = true;
    }
    // Notified after the lock is released; every waiter checks loaded again.
    loadedCondition.notify_all();
}

void RemoteConfigClient::Impl::fetch(qint64 expirationDuration, const FetchCompletion &completion) {
    if (stopping) {
        completion(RemoteConfigFetchStatus::Failure, cancelled());
        return;
    }
    // Read again on each fetch, so a changed source applies at the next fetch.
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
        // Example: fetched at 1000, now 1030, expiration 60, same source: age 30 is under 60, so
        // the cached answer. fetchTime 0 means never fetched; a negative age, a changed source or
        // an expiration of 0 or less forces a download.
        const double age = secondsSince1970() - state.fetchTime;
        cached = state.fetchTime > 0 && state.fetchSource == source && age >= 0 &&
                 age < double(expirationDuration);
    }
    if (cached) {
        completion(RemoteConfigFetchStatus::Success, std::nullopt);
        return;
    }

    // Runs outside the lock, so lookups go on during the transfer; stopping lets the destructor
    // end it.
    Outcome<QByteArray> body = download(source, limits, stopping);
    if (auto *error = std::get_if<ServiceError>(&body)) {
        completion(RemoteConfigFetchStatus::Failure, std::move(*error));
        return;
    }
    Outcome<Values> values = parse(std::get<QByteArray>(body));
    if (auto *error = std::get_if<ServiceError>(&values)) {
        completion(RemoteConfigFetchStatus::Failure, std::move(*error));
        return;
    }
    if (stopping) { // the store may be going
        completion(RemoteConfigFetchStatus::Failure, cancelled());
        return;
    }
    QByteArray encodedState;
    {
        // Replaces fetched values that were never activated; active values and their index stay as
        // they are until activate.
        std::lock_guard lock(mutex);
        state.fetched = std::move(std::get<Values>(values));
        state.fetchTime = secondsSince1970();
        state.fetchSource = source;
        encodedState = state.encode();
    }
    // Saved outside the lock, from an encoding taken under it.
    save(encodedState);
    completion(RemoteConfigFetchStatus::Success, std::nullopt);
}

void RemoteConfigClient::Impl::activate(const ActivateCompletion &completion) {
    if (stopping) {
        completion(cancelled());
        return;
    }
    QByteArray encodedState;
    {
        std::lock_guard lock(mutex);
        // With nothing fetched, encodedState stays empty, nothing is saved, and the completion
        // still reports no error.
        if (state.fetched) {
            state.active = std::move(*state.fetched);
            state.fetched.reset();
            indexActive();
            encodedState = state.encode();
        }
    }
    if (!encodedState.isEmpty())
        save(encodedState);
    completion(std::nullopt);
}

// initialiseLibrary runs before the worker can start any transfer.
RemoteConfigClient::RemoteConfigClient(Preferences &store, RemoteConfigLimits limits) {
    URLTransfer::initialiseLibrary();
    // Impl exists before the first task is queued; tasks keep only its raw pointer, which lives as
    // long as d.
    d = std::make_unique<Impl>(store, limits);
    // Reading the kept state waits for no one: lookups wait for it, a start does not.
    d->worker.async([impl = d.get()] { impl->load(); });
}

RemoteConfigClient::~RemoteConfigClient() {
    // A transfer under way ends within about a second; what is queued after it, callbacks
    // included, runs without the store. Then the worker stops.
    d->stopping = true;
    // idle lives in this frame, so the wait must last until the worker reaches the task that sets
    // it.
    std::promise<void> idle;
    d->worker.async([&idle] { idle.set_value(); });
    idle.get_future().wait();
}

void RemoteConfigClient::fetch(qint64 expirationDuration, FetchCompletion completion) {
    // The completion moves into the task; each path through Impl::fetch calls it once, on the
    // worker.
    d->worker.async([impl = d.get(), expirationDuration, completion = std::move(completion)] {
        impl->fetch(expirationDuration, completion);
    });
}

void RemoteConfigClient::activate(ActivateCompletion completion) {
    d->worker.async([impl = d.get(), completion = std::move(completion)] { impl->activate(completion); });
}

// Waits for load, then finds the key through activeIndex instead of scanning active.
QString RemoteConfigClient::configValue(const QString &key) const {
    const auto lock = d->loadedState();
    const auto found = d->activeIndex.constFind(key);
    return found == d->activeIndex.cend() ? QString() : d->state.active[*found].second;
}

QStringList RemoteConfigClient::allKeys(const QString &prefix) const {
    const auto lock = d->loadedState();
    QStringList keys;
    // Scans active in stored order, so keys keep the source's order; an empty prefix returns every
    // key.
    for (const auto &[key, value] : d->state.active)
        if (key.startsWith(prefix))
            keys.append(key);
    return keys;
}

// A non-empty environment variable overrides the preference; with neither set, the result is empty
// and fetch fails with NoSource.
QString RemoteConfigClient::sourceURL(const Preferences &store) {
    if (QString url = qEnvironmentVariable("LUMQUIST_REMOTE_CONFIG_URL"); !url.isEmpty())
        return url;
    return store.stringForKey(sourceURLKey).value_or(QString());
}
