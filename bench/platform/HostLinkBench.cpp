// Host link throughput between two processes: copy-data round trips, and posted messages whose
// order the receiver checks. The receiver is this program started again with --peer FOLDER.
#include "hostlink/HostLink.h"
#include "hostlink/HostLinkWindow.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace blockdock;

extern char** environ;

namespace {

constexpr std::uint32_t CheckOrder = 1;
constexpr int PostBatch = 1000;

// Answers copy-data at once; counts posts and answers CheckOrder with whether all of them came in
// order, 0, 1, 2, ... since the last check.
int runPeer(const char* folder)
{
    std::atomic<std::int64_t> expected = 0;
    std::atomic<bool> outOfOrder = false;
    HostLinkHandlers handlers;
    handlers.posted = [&](const Message& m) {
        if (m.lParam != expected++)
            outOfOrder = true;
    };
    handlers.copyData = [&](WindowHandle, std::uint32_t code, const QString& text) {
        if (code != CheckOrder)
            return true;
        const bool ok = !outOfOrder && expected == text.toLongLong();
        expected = 0;
        outOfOrder = false;
        return ok;
    };
    auto window = HostLinkWindow::open(QString::fromLocal8Bit(folder), std::move(handlers));
    if (!window)
        return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(window->handle()));
    std::fflush(stdout);
    // Until the benchmark closes our stdin.
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

struct Peer {
    std::string folder;
    pid_t pid = -1;
    int stdinFd = -1;
    WindowHandle handle = 0;
};

Peer* peer = nullptr;

bool startPeer(Peer& p, const char* self)
{
    char folder[] = "/tmp/hostlink-bench-XXXXXX";
    if (!::mkdtemp(folder))
        return false;
    p.folder = folder;
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string selfPath = self;
    std::string flag = "--peer";
    char* argv[] = {selfPath.data(), flag.data(), folder, nullptr};
    const int rc = posix_spawn(&p.pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0)
        return false;
    p.stdinFd = in[1];
    char line[32] = {};
    const ssize_t n = ::read(out[0], line, sizeof line - 1);
    ::close(out[0]);
    p.handle = n > 0 ? std::strtoull(line, nullptr, 10) : 0;
    return p.handle != 0;
}

void stopPeer(Peer& p)
{
    if (p.stdinFd >= 0)
        ::close(p.stdinFd);
    if (p.pid > 0)
        ::waitpid(p.pid, nullptr, 0);
    ::rmdir(p.folder.c_str());
}

void BM_CopyDataRoundTrip(benchmark::State& state)
{
    HostLink link(QString::fromStdString(peer->folder), 1);
    const QString text = state.range(0) == 0 ? QStringLiteral("x")
                                             : QStringLiteral("/home/user/Documents/Tessellary/门窗/平开门/单扇平开门 900.dwg");
    for (auto _ : state) {
        if (link.sendCopyData(peer->handle, 412, text) != true) {
            state.SkipWithError("copy-data failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyDataRoundTrip)->Arg(0)->Arg(1)->UseRealTime();

void BM_PostInOrder(benchmark::State& state)
{
    HostLink link(QString::fromStdString(peer->folder), 1);
    for (auto _ : state) {
        for (int i = 0; i < PostBatch; ++i)
            link.post(peer->handle, Message{UM_HOST_REQUEST, 1, i});
        if (link.sendCopyData(peer->handle, CheckOrder, QString::number(PostBatch)) != true) {
            state.SkipWithError("posts lost or out of order");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * PostBatch);
}
BENCHMARK(BM_PostInOrder)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peer") == 0)
        return runPeer(argv[2]);
    std::signal(SIGPIPE, SIG_IGN);
    Peer p;
    if (!startPeer(p, "/proc/self/exe")) {
        std::fprintf(stderr, "cannot start the peer window\n");
        stopPeer(p);
        return 1;
    }
    peer = &p;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopPeer(p);
    return 0;
}
