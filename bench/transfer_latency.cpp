// How soon a web transfer answers its caller's cancellation and its deadline, against a local
// server that accepts the connection and never answers. Prints, for each, the median and the
// largest delay over the runs:
//   cancel: from raising the cancellation (at a random moment) to the transfer's end
//   deadline N ms: from the start to the transfer's end
#include "URLTransfer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void print(const char *what, std::vector<double> delays) {
    std::sort(delays.begin(), delays.end());
    std::printf("%-16s median %6.0f ms   max %6.0f ms   (%zu runs)\n", what, delays[delays.size() / 2],
                delays.back(), delays.size());
}

} // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // Connections complete in the kernel's backlog; nothing ever reads or answers them.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, 128) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("listen");
        return 1;
    }
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(ntohs(address.sin_port)) + "/silent";
    const URLTransfer::Limits noDeadline{1000, 1h, 1h, 1h};

    std::mt19937 random(7);
    std::uniform_int_distribution<int> moment(200, 1200);
    std::vector<double> cancels;
    for (int i = 0; i < runs; ++i) {
        std::atomic<bool> cancel = false;
        std::atomic<Clock::rep> raisedAt = 0;
        const URLTransfer transfer(url, noDeadline, {{}, {}, [&cancel] { return cancel.load(); }});
        std::thread raise([&cancel, &raisedAt, wait = moment(random)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            raisedAt = Clock::now().time_since_epoch().count();
            cancel = true;
        });
        transfer.perform();
        const Clock::time_point ended = Clock::now();
        raise.join();
        cancels.push_back(milliseconds(ended - Clock::time_point(Clock::duration(raisedAt.load()))));
    }
    print("cancel", cancels);

    for (const auto deadline : {300ms, 700ms}) {
        std::vector<double> ends;
        for (int i = 0; i < runs; ++i) {
            const URLTransfer transfer(url, {1000, 1h, 1h, deadline}, {});
            const Clock::time_point start = Clock::now();
            transfer.perform();
            ends.push_back(milliseconds(Clock::now() - start));
        }
        char what[32];
        std::snprintf(what, sizeof what, "deadline %lld ms", static_cast<long long>(deadline.count()));
        print(what, ends);
    }
    ::close(listener);
    return 0;
}
