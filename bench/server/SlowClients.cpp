// Latency of ordinary requests while many clients trickle their request headers.
//
// Usage: blockdock_slow_clients PORT SLOW_CLIENTS SECONDS
// SLOW_CLIENTS connections each send one header line every 2 s and never finish the header;
// one the server closes is opened again at once. Meanwhile a catalogue request and a
// favourites list are sent in turn every 50 ms, each on a new connection as the panel does.
// Prints the median and worst latency of those requests; exits 1 when one went unanswered.

#include "LoopbackPort.h"

#include <httplib.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool Send(int fd, const std::string& text)
{
    return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Keeps `count` connections trickling header lines until `stop`; returns how many the server closed.
long TrickleHeaders(int port, int count, const std::atomic<bool>& stop)
{
    const std::string start = "POST /oss/selpageinfo HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    std::vector<int> fds(static_cast<std::size_t>(count), -1);
    long closed = 0;
    auto open = [&](int& fd) {
        fd = blockdock::test::ConnectLoopback(port);
        if (fd >= 0 && !Send(fd, start)) {
            close(fd);
            fd = -1;
        }
    };
    for (int& fd : fds)
        open(fd);
    auto nextLine = Clock::now() + std::chrono::seconds(2);
    while (!stop) {
        // A closed connection (the server's answer, then its end) is replaced.
        std::vector<pollfd> waiting;
        for (const int fd : fds)
            waiting.push_back({fd, POLLIN, 0});
        poll(waiting.data(), waiting.size(), 100);
        for (std::size_t i = 0; i < fds.size(); ++i) {
            char buffer[512];
            if (fds[i] >= 0 && (waiting[i].revents & (POLLIN | POLLHUP | POLLERR)) && recv(fds[i], buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
                close(fds[i]);
                fds[i] = -1;
                ++closed;
            }
            if (fds[i] < 0)
                open(fds[i]);
        }
        if (Clock::now() >= nextLine) {
            for (int& fd : fds) {
                if (fd >= 0 && !Send(fd, "X-Slow: 1\r\n")) {
                    close(fd);
                    fd = -1;
                }
            }
            nextLine += std::chrono::seconds(2);
        }
    }
    for (const int fd : fds) {
        if (fd >= 0)
            close(fd);
    }
    return closed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PORT SLOW_CLIENTS SECONDS\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int slowClients = std::atoi(argv[2]);
    const auto duration = std::chrono::seconds(std::atoi(argv[3]));

    std::atomic<bool> stop{false};
    long closedByServer = 0;
    std::thread slow([&] { closedByServer = TrickleHeaders(port, slowClients, stop); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let them all connect

    const std::string targets[] = {"/oss/selpageinfo", "/gallery/get_u_collect?type=client&usertoken=sample-token-10001&kind=dwg"};
    std::vector<double> latencies;
    int unanswered = 0;
    const auto end = Clock::now() + duration;
    for (std::size_t i = 0; Clock::now() < end; ++i) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(std::chrono::seconds(60));
        const auto started = Clock::now();
        const auto reply = client.Post(targets[i % 2], "", "text/plain");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        if (!reply || reply->status != 200)
            ++unanswered;
        else
            latencies.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop = true;
    slow.join();

    std::sort(latencies.begin(), latencies.end());
    const double median = latencies.empty() ? 0 : latencies[latencies.size() / 2];
    const double worst = latencies.empty() ? 0 : latencies.back();
    std::printf("slow_clients=%d requests=%zu unanswered=%d median_ms=%.2f worst_ms=%.2f slow_connections_closed_by_server=%ld\n", slowClients,
                latencies.size() + static_cast<std::size_t>(unanswered), unanswered, median, worst, closedByServer);
    return unanswered == 0 ? 0 : 1;
}
