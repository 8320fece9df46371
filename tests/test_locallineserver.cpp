// What a client of the widget host's reload socket can make the host hold: the app's
// single-instance socket is the same server.
#include "CapturedLog.h"
#include "LocalLineServer.h"
#include "MainQueue.h"
#include "TimelineReloadListener.h"
#include "WidgetCenter.h"

#include <QLocalSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Connects a fresh client to WidgetCenter::socketPath(), where each test's listener listens. If no
// connection is made within 5 s the test fails, but the client is still returned so the later
// expectations report too.
std::unique_ptr<QLocalSocket> connectedClient() {
    auto client = std::make_unique<QLocalSocket>();
    client->connectToServer(WidgetCenter::socketPath());
    EXPECT_TRUE(client->waitForConnected(5000));
    return client;
}

void send(QLocalSocket &client, const QByteArray &data) {
    client.write(data);
    EXPECT_TRUE(client.waitForBytesWritten(5000));
}

} // namespace

TEST(LocalLineServer, ALineWithoutEndEndsItsConnectionAndOthersAreStillHeard) {
    TimelineReloadListener listener;
    ASSERT_TRUE(listener.listen());
    int requests = 0;
    QObject::connect(&listener, &TimelineReloadListener::reloadRequested, [&] { ++requests; });

    const auto flooding = connectedClient();
    // Every byte is 'x', so the line never ends, and its length passes maxLineLength by 64. The
    // host is expected to drop this client rather than keep its bytes.
    send(*flooding, QByteArray(LocalLineServer::maxLineLength + 64, 'x'));
    EXPECT_TRUE(MainQueue::runUntil([&] { return flooding->state() == QLocalSocket::UnconnectedState; }))
        << "the host keeps buffering a line that never ends";

    // A client that connects after the drop shows that the listener still accepts connections and
    // reads lines.
    const auto asking = connectedClient();
    send(*asking, WidgetCenter::reloadMessage);
    EXPECT_TRUE(MainQueue::runUntil([&] { return requests == 1; }));
}

TEST(LocalLineServer, PastTheLimitOfIdleConnectionsTheOldestIsLetGo) {
    TimelineReloadListener listener;
    ASSERT_TRUE(listener.listen());
    int requests = 0;
    QObject::connect(&listener, &TimelineReloadListener::reloadRequested, [&] { ++requests; });

    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Runs maxConnections + 1 times, since i goes up to the limit inclusive. That gives one client
    // more than the limit, and none of them sends anything.
    for (std::size_t i = 0; i <= LocalLineServer::maxConnections; ++i)
        idle.push_back(connectedClient());
    // The first client, the oldest, is the one expected to go. The newest must stay connected and
    // still be heard when it sends the reload message.
    EXPECT_TRUE(MainQueue::runUntil([&] { return idle.front()->state() == QLocalSocket::UnconnectedState; }))
        << "every idle connection is kept";
    EXPECT_EQ(idle.back()->state(), QLocalSocket::ConnectedState);

    send(*idle.back(), WidgetCenter::reloadMessage);
    EXPECT_TRUE(MainQueue::runUntil([&] { return requests == 1; }));
}

TEST(LocalLineServer, ABurstOfConnectionsPastTheLimitIsSaidOnce) {
    TimelineReloadListener listener;
    ASSERT_TRUE(listener.listen());
    const CapturedLog log;
    constexpr int connections = 1000;
    std::vector<std::unique_ptr<QLocalSocket>> clients;
    // All 1000 clients start connecting without waiting in between, so the server meets them as
    // one burst.
    for (int i = 0; i < connections; ++i) {
        clients.push_back(std::make_unique<QLocalSocket>());
        clients.back()->connectToServer(WidgetCenter::socketPath());
    }
    const std::size_t kept = LocalLineServer::maxConnections;
    const auto letGo = [&] {
        return std::count_if(clients.begin(), clients.end(), [](const std::unique_ptr<QLocalSocket> &client) {
            return client->state() == QLocalSocket::UnconnectedState;
        });
    };
    // Waits up to 30 s until exactly connections - kept clients are unconnected; with a limit of
    // 16 that would be 984. kept is cast to long so that the subtraction stays signed.
    EXPECT_TRUE(
        MainQueue::runUntil([&] { return letGo() == connections - long(kept); }, std::chrono::seconds(30)))
        << letGo() << " let go";
    // Said as the burst begins, and counted once it is over.
    const QString counted = QStringLiteral("%1 connections were closed").arg(connections - long(kept));
    EXPECT_TRUE(MainQueue::runUntil([&] { return !log.linesContaining(counted).isEmpty(); },
                                    std::chrono::seconds(30)));
    // Every log line naming a connection is counted, so a total of two means no per-connection
    // message was written beyond the opening note and the total.
    const QStringList lines = log.linesContaining(QStringLiteral("connection"));
    EXPECT_EQ(lines.size(), 2) << lines.size()
                               << " lines for one burst, the first: " << lines.value(0).toStdString();
}
