// Search over the large sample and many favourites lists at once, against an in-process
// server on a loopback port. The data folder comes from BLOCKDOCK_SERVER_BENCH_DATA (run.sh
// prepares it); without it a generated tree of 101 x 18 x 60 blocks is written to a
// temporary folder first.

#include "LibraryServer.h"
#include "ReplyXml.h"
#include "SampleWriter.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <latch>
#include <thread>

namespace blockdock::server {
namespace {
namespace fs = std::filesystem;

constexpr const char* kToken = "sample-token-10001";

// One server for the whole run, over the large sample.
class BenchServer {
public:
    static BenchServer& Get()
    {
        static BenchServer server;
        return server;
    }

    int port() const { return server_->port(); }
    const LibraryIndex& index() const { return index_; }

private:
    BenchServer()
    {
        const char* dir = std::getenv("BLOCKDOCK_SERVER_BENCH_DATA");
        data_ = dir ? fs::path(dir) : fs::temp_directory_path() / "blockdock-server-bench";
        std::string error;
        if (!fs::exists(data_ / "libraries") && !WriteSample({data_, 101, 18, 60}, error))
            Fail(error);
        ServerOptions options;
        options.dataDir = data_;
        options.port = 0;
        server_ = std::make_unique<LibraryServer>(options);
        if (!server_->open(error))
            Fail(error);
        std::vector<std::string> warnings;
        index_ = LibraryIndex::Load(data_ / "libraries", warnings);
        thread_ = std::thread([this] { server_->run(); });
        while (!server_->running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A user with a few folders, so that the list has something to say.
        httplib::Client client("127.0.0.1", port());
        for (int i = 1; i <= 12; ++i)
            client.Post(("/gallery/favorite?type=client&usertoken=" + std::string(kToken) + "&operate=add&favorites=folder" + std::to_string(i)).c_str(),
                        "", "text/plain");
    }

    ~BenchServer()
    {
        server_->stop();
        thread_.join();
    }

    [[noreturn]] static void Fail(const std::string& error)
    {
        std::cerr << "server bench: " << error << '\n';
        std::exit(1);
    }

    fs::path data_;
    LibraryIndex index_;
    std::unique_ptr<LibraryServer> server_;
    std::thread thread_;
};

// Plain texts, then pinyin as people type it: "hua" and "zhuo zi" match nothing in the sample, so
// every name is looked at.
const char* const kTexts[] = {"沙发", "sofa", "Office chair 05", "门", "no-such-block", "shafa", "sf", "src001", "can zhuo", "hua", "zhuo zi"};
const char* const kQueries[] = {"%E6%B2%99%E5%8F%91", "sofa", "Office%20chair%2005", "%E9%97%A8", "no-such-block", "shafa", "sf",
                                "src001", "can%20zhuo", "hua", "zhuo%20zi"};
static_assert(std::size(kTexts) == std::size(kQueries));

// The server's own work for one search: the scan of every block name and the reply document.
void BM_SearchAtServer(benchmark::State& state)
{
    const LibraryIndex& index = BenchServer::Get().index();
    const std::string query = kTexts[state.range(0)];
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string xml = SearchXml(index.search(query, 500), "1", "http://127.0.0.1:47615");
        bytes = xml.size();
        benchmark::DoNotOptimize(xml.data());
    }
    state.counters["blocks"] = static_cast<double>(index.blockCount());
    state.counters["reply_bytes"] = static_cast<double>(bytes);
    state.SetLabel(query);
}
BENCHMARK(BM_SearchAtServer)->DenseRange(0, std::size(kTexts) - 1)->Unit(benchmark::kMillisecond);

// The same searches as the panel sends them, through HTTP on loopback.
void BM_SearchOverHttp(benchmark::State& state)
{
    httplib::Client client("127.0.0.1", BenchServer::Get().port());
    client.set_keep_alive(true);
    const std::string path = std::string("/gallery/search_gallery2?search_content=") + kQueries[state.range(0)] + "&excepts=";
    for (auto _ : state) {
        const auto reply = client.Post(path.c_str(), "", "application/x-www-form-urlencoded");
        if (!reply || reply->status != 200) {
            state.SkipWithError("search failed");
            break;
        }
    }
    state.SetLabel(kQueries[state.range(0)]);
}
BENCHMARK(BM_SearchOverHttp)->DenseRange(0, std::size(kQueries) - 1)->Unit(benchmark::kMillisecond);

// 200 favourites-list requests started at the same moment, each on its own connection.
void BM_FavouritesList200AtOnce(benchmark::State& state)
{
    constexpr int kClients = 200;
    const int port = BenchServer::Get().port();
    const std::string path = std::string("/gallery/get_u_collect?type=client&usertoken=") + kToken + "&kind=dwg";
    std::int64_t answered = 0;
    std::int64_t failed = 0;
    for (auto _ : state) {
        std::latch start(kClients);
        std::atomic<int> ok{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.emplace_back([&] {
                httplib::Client client("127.0.0.1", port);
                client.set_connection_timeout(10);
                client.set_read_timeout(30);
                start.arrive_and_wait();
                const auto reply = client.Post(path.c_str(), "", "application/x-www-form-urlencoded");
                if (reply && reply->status == 200 && reply->body.find("<favorites ") != std::string::npos)
                    ++ok;
            });
        }
        for (auto& client : clients)
            client.join();
        answered += ok;
        failed += kClients - ok;
    }
    state.counters["answered"] = static_cast<double>(answered);
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_FavouritesList200AtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace blockdock::server

BENCHMARK_MAIN();
