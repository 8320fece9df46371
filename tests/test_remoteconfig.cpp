/*
 * Tests RemoteConfigClient, which fetches a JSON object of text values from an http, https or file
 * source. The source comes from an environment variable or else a preference, and fetched values
 * are kept apart from active ones until activate. configValue and allKeys read only the active
 * set, and a fetch within the expiration is answered from the cache. Failures carry a code and a
 * readable message. The fetch and activate helpers turn the callback calls into blocking ones with
 * a promise taken through MainQueue::await. The fixture clears the kept state and source in the
 * shared standard store and serves a default body at /config. A last test checks
 * RemoteConfigState's encoding of that state on its own.
 */
#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "Preferences.h"
#include "RemoteConfigClient.h"
#include "RemoteConfigState.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <memory>

namespace {

// One fetch outcome: the status plus the error, if any, that the callback delivered.
struct Fetched {
    RemoteConfigFetchStatus status;
    std::optional<ServiceError> error;
};

Fetched fetch(RemoteConfig &client, qint64 expirationDuration) {
    // The promise sits in a shared_ptr so the copied callback owns it for as long as the client
    // keeps that callback.
    auto promise = std::make_shared<std::promise<Fetched>>();
    client.fetch(expirationDuration,
                 [promise](RemoteConfigFetchStatus status, std::optional<ServiceError> error) {
                     promise->set_value({status, std::move(error)});
                 });
    return MainQueue::await(promise->get_future());
}

std::optional<ServiceError> activate(RemoteConfig &client) {
    auto promise = std::make_shared<std::promise<std::optional<ServiceError>>>();
    client.activate([promise](std::optional<ServiceError> error) { promise->set_value(std::move(error)); });
    return MainQueue::await(promise->get_future());
}

// Fetched and failed with the code, whose error says `words`.
void expectFailure(const Fetched &fetched, RemoteConfigError code, const QString &words) {
    EXPECT_EQ(fetched.status, RemoteConfigFetchStatus::Failure);
    ASSERT_TRUE(fetched.error.has_value());
    EXPECT_EQ(fetched.error->domain, QStringLiteral("lumquist.remoteconfig"));
    EXPECT_EQ(fetched.error->code, int(code)) << fetched.error->localizedDescription.toStdString();
    EXPECT_TRUE(fetched.error->localizedDescription.contains(words))
        << fetched.error->localizedDescription.toStdString();
}

void expectSuccess(const Fetched &fetched) {
    EXPECT_EQ(fetched.status, RemoteConfigFetchStatus::Success);
    // The streamed description is built only when the expectation fails, which is exactly when
    // error holds a value.
    EXPECT_FALSE(fetched.error.has_value()) << fetched.error->localizedDescription.toStdString();
}

class RemoteConfigClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The standard store is shared by all tests, so the kept state and the source are cleared
        // before each one.
        store.removeObjectForKey(RemoteConfigClient::stateKey);
        store.removeObjectForKey(RemoteConfigClient::sourceURLKey);
        // The keys are out of order, one value has spaces around it and one is the text "TRUE", so
        // later checks can show that order and text are kept as delivered.
        server.respond(QStringLiteral("/config"),
                       {200, R"({"b_key": "two", "a_key": " one ", "flag": "TRUE"})"});
    }
    void useSource(const QString &url) { store.setString(RemoteConfigClient::sourceURLKey, url); }

    Preferences &store = Preferences::standard();
    LocalHttpServer server;
};

} // namespace

TEST_F(RemoteConfigClientTest, WithoutASourceTheFetchFailsWithAClearError) {
    RemoteConfigClient client(store);
    expectFailure(fetch(client, 0), RemoteConfigError::NoSource,
                  QStringLiteral("no remote configuration source is set"));
    EXPECT_FALSE(activate(client).has_value());
    EXPECT_TRUE(client.allKeys(QString()).isEmpty());
}

TEST_F(RemoteConfigClientTest, FetchedValuesBecomeVisibleOnlyWhenActivated) {
    useSource(server.url(QStringLiteral("/config")));
    RemoteConfigClient client(store);
    // A successful fetch leaves the values fetched but not active: nothing is visible yet.
    expectSuccess(fetch(client, 3600));
    EXPECT_EQ(server.requests(QStringLiteral("/config")), 1);
    EXPECT_EQ(client.configValue(QStringLiteral("b_key")), QString());
    EXPECT_TRUE(client.allKeys(QString()).isEmpty());

    EXPECT_FALSE(activate(client).has_value());
    EXPECT_EQ(client.configValue(QStringLiteral("b_key")), QStringLiteral("two"));
    EXPECT_EQ(client.configValue(QStringLiteral("a_key")), QStringLiteral(" one ")); // as delivered
    EXPECT_EQ(client.configValue(QStringLiteral("unknown")), QString());
    // In the order the source delivered them.
    EXPECT_EQ(client.allKeys(QString()),
              QStringList({QStringLiteral("b_key"), QStringLiteral("a_key"), QStringLiteral("flag")}));
    // allKeys keeps only the keys that start with the given prefix.
    EXPECT_EQ(client.allKeys(QStringLiteral("a")), QStringList({QStringLiteral("a_key")}));
    EXPECT_TRUE(client.allKeys(QStringLiteral("z")).isEmpty());

    // A second activation without a new fetch changes nothing.
    EXPECT_FALSE(activate(client).has_value());
    EXPECT_EQ(client.configValue(QStringLiteral("b_key")), QStringLiteral("two"));
}

TEST_F(RemoteConfigClientTest, AFetchWithinTheExpirationIsAnsweredFromTheCache) {
    useSource(server.url(QStringLiteral("/config")));
    RemoteConfigClient client(store);
    expectSuccess(fetch(client, 3600));
    // The second fetch within 3600 seconds reaches no server: the request count stays at 1.
    expectSuccess(fetch(client, 3600));
    EXPECT_EQ(server.requests(QStringLiteral("/config")), 1);

    // The time of the last fetch is kept: a new client also answers from the cache.
    {
        RemoteConfigClient another(store);
        expectSuccess(fetch(another, 3600));
    }
    EXPECT_EQ(server.requests(QStringLiteral("/config")), 1);

    // An expired cache, or another source, is fetched anew.
    expectSuccess(fetch(client, 0));
    EXPECT_EQ(server.requests(QStringLiteral("/config")), 2);
    // Changing the source triggers a new fetch even within the expiration, and activating then
    // shows the new source's value.
    server.respond(QStringLiteral("/other"), {200, R"({"b_key": "three"})"});
    useSource(server.url(QStringLiteral("/other")));
    expectSuccess(fetch(client, 3600));
    EXPECT_EQ(server.requests(QStringLiteral("/other")), 1);
    EXPECT_FALSE(activate(client).has_value());
    EXPECT_EQ(client.configValue(QStringLiteral("b_key")), QStringLiteral("three"));
}

TEST_F(RemoteConfigClientTest, AnHttpsSourceMustProveWhoItIs) {
    // The HTTPS server's certificate is not one the client accepts, so the fetch fails before any
    // request is served: the count stays 0.
    LocalHttpServer impostor(LocalHttpServer::Transport::Https);
    impostor.respond(QStringLiteral("/config"), {200, R"({"b_key": "forged"})"});
    useSource(impostor.url(QStringLiteral("/config")));
    RemoteConfigClient client(store);
    expectFailure(fetch(client, 0), RemoteConfigError::Transfer, QStringLiteral("certificate problem"));
    EXPECT_EQ(impostor.requests(QStringLiteral("/config")), 0);
    EXPECT_FALSE(activate(client).has_value());
    EXPECT_TRUE(client.allKeys(QString()).isEmpty());
}

TEST_F(RemoteConfigClientTest, AnHttpErrorIsAFailureAndActivatesNothing) {
    useSource(server.url(QStringLiteral("/config")));
    RemoteConfigClient client(store);
    expectSuccess(fetch(client, 0));
    EXPECT_FALSE(activate(client).has_value());

    server.respond(QStringLiteral("/broken"), {500, R"({"b_key": "from an error page"})"});
    // The 8192-byte error body, fetched with a 64-byte limit, is still reported by its HTTP status
    // rather than as too large.
    server.respond(QStringLiteral("/broken-large"), {503, QByteArray(8192, 'x')});
    useSource(server.url(QStringLiteral("/broken")));
    expectFailure(fetch(client, 0), RemoteConfigError::HTTPStatus, QStringLiteral("HTTP status 500"));
    {
        RemoteConfigClient small(store, RemoteConfigLimits{std::chrono::seconds(5), 64});
        useSource(server.url(QStringLiteral("/broken-large")));
        expectFailure(fetch(small, 0), RemoteConfigError::HTTPStatus, QStringLiteral("HTTP status 503"));
    }
    // A path the server was never told about answers 404.
    useSource(server.url(QStringLiteral("/missing")));
    expectFailure(fetch(client, 0), RemoteConfigError::HTTPStatus, QStringLiteral("HTTP status 404"));
    EXPECT_FALSE(activate(client).has_value());
    // The failed fetches did not touch the values activated earlier.
    EXPECT_EQ(client.configValue(QStringLiteral("b_key")), QStringLiteral("two"));
}

TEST_F(RemoteConfigClientTest, ABodyThatIsNotAJsonObjectOfTextsIsAFailure) {
    // Each body breaks, in a different way, the rule that the source must be a JSON object whose
    // values are all texts.
    const QList<QByteArray> bodies = {
        "{not json", R"(["a", "b"])", R"({"a": 1})", R"({"a": {"b": "c"}})", R"({"a": null})", R"("text")",
        "",          "\xff\xfe{}"};
    RemoteConfigClient client(store);
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        // A separate path for each body, so each fetch gets its own response.
        const QString path = QStringLiteral("/malformed%1").arg(i);
        server.respond(path, {200, bodies[i]});
        useSource(server.url(path));
        SCOPED_TRACE(bodies[i].toStdString());
        expectFailure(fetch(client, 0), RemoteConfigError::Malformed,
                      QStringLiteral("remote configuration is not"));
    }
    EXPECT_FALSE(activate(client).has_value());
    EXPECT_TRUE(client.allKeys(QString()).isEmpty());
}

TEST_F(RemoteConfigClientTest, ASourceThatDoesNotAnswerTimesOut) {
    // The route is set up so the server never completes an answer.
    server.respond(QStringLiteral("/hang"), {200, {}, false});
    useSource(server.url(QStringLiteral("/hang")));
    RemoteConfigClient client(store, RemoteConfigLimits{std::chrono::milliseconds(300)});
    QElapsedTimer timer;
    timer.start();
    expectFailure(fetch(client, 0), RemoteConfigError::Timeout,
                  QStringLiteral("did not answer within 300 ms"));
    // Ending well under 5 seconds shows that the 300 ms limit, and not some longer wait, ended the
    // fetch.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(activate(client).has_value());
    EXPECT_TRUE(client.allKeys(QString()).isEmpty());
}

TEST_F(RemoteConfigClientTest, ABodyOverTheSizeLimitIsAFailure) {
    // The body is over 200 bytes, well past the 64-byte limit.
    server.respond(QStringLiteral("/large"), {200, R"({"key": ")" + QByteArray(200, 'x') + R"("})"});
    useSource(server.url(QStringLiteral("/large")));
    RemoteConfigClient client(store, RemoteConfigLimits{std::chrono::seconds(5), 64});
    expectFailure(fetch(client, 0), RemoteConfigError::TooLarge, QStringLiteral("larger than 64 bytes"));
    useSource(server.url(QStringLiteral("/config")));
    // The same store with a 4096-byte limit fetches the default body.
    RemoteConfigClient roomy(store, RemoteConfigLimits{std::chrono::seconds(5), 4096});
    expectSuccess(fetch(roomy, 0));
}

TEST_F(RemoteConfigClientTest, ActiveAndFetchedValuesSurviveANewClient) {
    useSource(server.url(QStringLiteral("/config")));
    {
        RemoteConfigClient client(store);
        expectSuccess(fetch(client, 0));
        EXPECT_FALSE(activate(client).has_value());
    }
    server.respond(QStringLiteral("/next"), {200, R"({"b_key": "next"})"});
    useSource(server.url(QStringLiteral("/next")));
    {
        RemoteConfigClient client(store);
        // A new client reads the active values kept in the store.
        EXPECT_EQ(client.configValue(QStringLiteral("b_key")), QStringLiteral("two"));
        expectSuccess(fetch(client, 0)); // fetched, not activated
    }
    RemoteConfigClient client(store);
    // A value fetched but not activated by an earlier client stays hidden until activate.
    EXPECT_EQ(client.configValue(QStringLiteral("b_key")), QStringLiteral("two"));
    EXPECT_EQ(client.configValue(QStringLiteral("a_key")), QStringLiteral(" one "));
    EXPECT_FALSE(activate(client).has_value());
    // Activation replaces the whole active set, so "a_key", missing from the new body, now reads
    // empty.
    EXPECT_EQ(client.configValue(QStringLiteral("b_key")), QStringLiteral("next"));
    EXPECT_EQ(client.configValue(QStringLiteral("a_key")), QString());
}

TEST_F(RemoteConfigClientTest, AnUnreadableKeptStateStartsEmpty) {
    // A kept state that cannot be decoded is treated as no state at all.
    store.setString(RemoteConfigClient::stateKey, QStringLiteral("{not json"));
    RemoteConfigClient client(store);
    EXPECT_TRUE(client.allKeys(QString()).isEmpty());
}

TEST_F(RemoteConfigClientTest, ReadsAFileSource) {
    // The space in the file name makes the fully encoded URL contain an escape, which the client
    // must decode to find the file.
    QFile file(TestEnvironment::root() + QStringLiteral("/remote config.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"from_file": "yes"})");
    file.close();
    useSource(QUrl::fromLocalFile(file.fileName()).toString(QUrl::FullyEncoded));
    RemoteConfigClient client(store);
    expectSuccess(fetch(client, 0));
    EXPECT_FALSE(activate(client).has_value());
    EXPECT_EQ(client.configValue(QStringLiteral("from_file")), QStringLiteral("yes"));

    // A missing file is a Transfer failure.
    useSource(QUrl::fromLocalFile(TestEnvironment::root() + QStringLiteral("/absent.json")).toString());
    expectFailure(fetch(client, 0), RemoteConfigError::Transfer, QStringLiteral("cannot be read"));
}

TEST_F(RemoteConfigClientTest, RefusesOtherKindsOfSource) {
    RemoteConfigClient client(store);
    for (const QString &source :
         {QStringLiteral("ftp://127.0.0.1/config.json"), QStringLiteral("not a url")}) {
        useSource(source);
        SCOPED_TRACE(source.toStdString());
        expectFailure(fetch(client, 0), RemoteConfigError::UnsupportedSource,
                      QStringLiteral("not an http, https or file URL"));
    }
}

TEST_F(RemoteConfigClientTest, TheVariableNamesTheSourceBeforeThePreference) {
    useSource(QStringLiteral("http://127.0.0.1:1/from-preference"));
    // With no environment variable set, the source comes from the preference.
    EXPECT_EQ(RemoteConfigClient::sourceURL(store), QStringLiteral("http://127.0.0.1:1/from-preference"));
    // The variable names a reachable server while the preference names a port that is not served,
    // so success proves the variable came first.
    qputenv("LUMQUIST_REMOTE_CONFIG_URL", server.url(QStringLiteral("/config")).toUtf8());
    RemoteConfigClient client(store);
    const Fetched fetched = fetch(client, 0);
    // The variable is unset before any check so it cannot leak into later tests.
    qunsetenv("LUMQUIST_REMOTE_CONFIG_URL");
    expectSuccess(fetched);
    EXPECT_EQ(server.requests(QStringLiteral("/config")), 1);
}

TEST_F(RemoteConfigClientTest, AClientGoingAwayEndsItsFetchAndLeavesTheStoreAlone) {
    server.respond(QStringLiteral("/slow"), {200, {}, false});
    // A suite of its own, so this test can check afterwards that no state was written.
    auto kept = Preferences::suite(QStringLiteral("remote-config-going"));
    ASSERT_TRUE(kept);
    kept->setString(RemoteConfigClient::sourceURLKey, server.url(QStringLiteral("/slow")));
    auto outcome = std::make_shared<std::promise<Fetched>>();
    {
        // Far longer than any test may take: only the client's going can end the fetch.
        RemoteConfigClient client(*kept, RemoteConfigLimits{std::chrono::hours(1)});
        client.fetch(0, [outcome](RemoteConfigFetchStatus status, std::optional<ServiceError> error) {
            outcome->set_value({status, std::move(error)});
        });
        // Waits until the request has reached the server, so the fetch is truly in flight when the
        // client is destroyed.
        ASSERT_TRUE(MainQueue::runUntil([&] { return server.requests(QStringLiteral("/slow")) == 1; }));
    }
    auto answer = outcome->get_future();
    // The future must already be ready when the block ends, so the client's destruction completed
    // the callback itself.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "the callback ran before the client was gone";
    expectFailure(answer.get(), RemoteConfigError::Transfer, QStringLiteral("cancelled"));
    // A cancelled fetch writes no state.
    EXPECT_FALSE(kept->stringForKey(RemoteConfigClient::stateKey).has_value());
}

TEST_F(RemoteConfigClientTest, AFileSourceMustBeARegularFile) {
    const QByteArray fifo = QFile::encodeName(TestEnvironment::root() + QStringLiteral("/never.fifo"));
    QFile::remove(QFile::decodeName(fifo));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // A writer that never writes: reading would wait for it rather than end.
    const int writer = ::open(fifo.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // Far longer than any test may take: only the refusal can end the fetch.
    RemoteConfigClient client(store, RemoteConfigLimits{std::chrono::hours(1)});
    // Both a FIFO and a directory must be refused as not regular files, instead of being read.
    for (const QString &path : {QFile::decodeName(fifo), TestEnvironment::root()}) {
        SCOPED_TRACE(path.toStdString());
        useSource(QUrl::fromLocalFile(path).toString());
        expectFailure(fetch(client, 0), RemoteConfigError::Transfer, QStringLiteral("not a regular file"));
    }
    ::close(writer);
}

TEST(RemoteConfigState, KeepsDeliveryOrderAndTheLastValueOfARepeatedKey) {
    const auto values = RemoteConfigState::decodeValues(R"({"b": "1", "a": "2", "b": "3", "é\"": "\u00e9"})");
    ASSERT_TRUE(values.has_value());
    const RemoteConfigState::Values expected = {{QStringLiteral("b"), QStringLiteral("3")},
                                                {QStringLiteral("a"), QStringLiteral("2")},
                                                {QStringLiteral("é\""), QStringLiteral("é")}};
    EXPECT_EQ(*values, expected);

    RemoteConfigState state;
    state.active = expected;
    // A newline in a value, a fractional time and quotes in the source check that encode and
    // decode round-trip every field exactly.
    state.fetched = RemoteConfigState::Values{{QStringLiteral("x"), QStringLiteral("line\nbreak")}};
    state.fetchTime = 1781234567.125;
    state.fetchSource = QStringLiteral("https://example.org/config?k=\"v\"");
    const auto decoded = RemoteConfigState::decode(state.encode());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->active, state.active);
    EXPECT_EQ(decoded->fetched, state.fetched);
    EXPECT_EQ(decoded->fetchTime, state.fetchTime);
    EXPECT_EQ(decoded->fetchSource, state.fetchSource);

    // Members of the wrong kind are left out; a text that is no object is no state.
    const auto odd = RemoteConfigState::decode(
        R"({"active": {"a": 1}, "fetched": [1], "fetchTime": "x", "more": {"d": {}}})");
    ASSERT_TRUE(odd.has_value());
    EXPECT_TRUE(odd->active.isEmpty());
    EXPECT_FALSE(odd->fetched.has_value());
    EXPECT_EQ(odd->fetchTime, 0);
    // An array, an unfinished object, a number and two objects in a row are each rejected as a
    // whole.
    for (const QByteArray &text : {QByteArray("[]"), QByteArray("{"), QByteArray("3"), QByteArray("{} {}")})
        EXPECT_FALSE(RemoteConfigState::decode(text).has_value()) << text.toStdString();
}
