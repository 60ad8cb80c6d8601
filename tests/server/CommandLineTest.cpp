// The command line, and the executable itself: start, serve, stop on SIGTERM.

#include "ServerFixture.h"
#include "ServerOptions.h"

namespace blockdock::server::testing {
namespace {

// Copies the literals into the vector of std::string that ParseCommandLine takes.
CommandLine Parse(std::initializer_list<const char*> args)
{
    return ParseCommandLine(std::vector<std::string>(args.begin(), args.end()));
}

TEST(CommandLine, ServeOptions)
{
    // Every serve option in one line. "--listen" splits at the colon into host and port, and port
    // 0 is accepted.
    const auto line = Parse({"--data", "/srv/d", "--listen", "127.0.0.1:0", "--user", "7:token-seven", "--user", "8:token-eight",
                             "--migration-delay-ms", "5000", "--public-url", "http://example.com:8080/", "--search-nom", "0",
                             "--connections-per-address", "0"});
    ASSERT_EQ(line.error, "");
    EXPECT_EQ(line.mode, CommandLine::Mode::Serve);
    EXPECT_EQ(line.server.dataDir, "/srv/d");
    EXPECT_EQ(line.server.host, "127.0.0.1");
    EXPECT_EQ(line.server.port, 0);
    ASSERT_EQ(line.server.users.size(), 2u);
    // Users keep their command-line order, and the id is the part before the colon.
    EXPECT_EQ(line.server.users[1].id, 8);
    EXPECT_EQ(line.server.migrationDelay.count(), 5000);
    EXPECT_EQ(line.server.publicUrl, "http://example.com:8080") << "no trailing slash";
    EXPECT_EQ(line.server.searchNom, "0");
    // 0 switches the per-address cap off rather than allowing no connections.
    EXPECT_EQ(line.server.connectionsPerAddress, 0u) << "no cap";

    // With only --data given, host and port take their defaults.
    const auto defaults = Parse({"--data", "d"});
    EXPECT_EQ(defaults.server.host, "127.0.0.1");
    EXPECT_EQ(defaults.server.port, 47615);
}

TEST(CommandLine, SampleOptions)
{
    // Without --libraries, --categories and --blocks, the sample shape stays 0.
    const auto small = Parse({"--make-sample", "out"});
    ASSERT_EQ(small.error, "");
    EXPECT_EQ(small.mode, CommandLine::Mode::MakeSample);
    EXPECT_EQ(small.sample.libraries, 0);
    const auto large = Parse({"--make-sample", "out", "--libraries", "101", "--categories", "18", "--blocks", "60"});
    ASSERT_EQ(large.error, "");
    EXPECT_EQ(large.sample.libraries, 101);
    EXPECT_EQ(large.sample.categories, 18);
    EXPECT_EQ(large.sample.blocks, 60);
}

TEST(CommandLine, RefusesBadArguments)
{
    // Each argument list must come back with a non-empty error. These include a port above 65535,
    // an empty host, a user without a token or with a token shorter than accepted, a negative
    // number, a non-http URL, a sample option while serving, a partial or zero sample shape, and
    // an unknown flag.
    const std::vector<std::vector<const char*>> bad = {
        {},                                         // no data folder
        {"--data"},                                 // no value
        {"--data", "d", "--listen", "127.0.0.1"},   // no port
        {"--data", "d", "--listen", "127.0.0.1:70000"},
        {"--data", "d", "--listen", ":80"},
        {"--data", "d", "--user", "7"},
        {"--data", "d", "--user", "7:short"},
        {"--data", "d", "--migration-delay-ms", "-1"},
        {"--data", "d", "--connections-per-address", "-1"},
        {"--data", "d", "--public-url", "ftp://x"},
        {"--data", "d", "--libraries", "3"},        // a sample option when serving
        {"--make-sample", "out", "--libraries", "3"},  // shape incomplete
        {"--make-sample", "out", "--blocks", "0", "--libraries", "1", "--categories", "1"},
        {"--data", "d", "--frobnicate"},
    };
    for (const auto& args : bad) {
        const auto line = ParseCommandLine(std::vector<std::string>(args.begin(), args.end()));
        // Joins the arguments for the failure message only.
        std::string joined;
        for (const char* arg : args)
            joined += std::string(arg) + ' ';
        EXPECT_NE(line.error, "") << joined;
    }
}

TEST(Executable, WritesASampleServesItAndStopsOnSigterm)
{
    const std::string binary = ServerBinary();
    TempDir dir;
    int status = -1;
    // The quotes keep a temporary path with spaces as one argument. The first run writes a sample
    // into the empty folder.
    RunCommand("'" + binary + "' --make-sample '" + dir.path().string() + "'", &status);
    ASSERT_EQ(status, 0);
    // The second run targets a folder that already holds libraries and must exit with 1. 2>&1
    // sends its message to standard output.
    RunCommand("'" + binary + "' --make-sample '" + dir.path().string() + "' 2>&1", &status);
    EXPECT_EQ(status, 1) << "a folder that holds libraries is not overwritten";

    ServerProcess server(dir.path());
    ASSERT_TRUE(server.started());
    const int port = server.port();

    httplib::Client client("127.0.0.1", port);
    // An empty POST to this route answers with the sample's category list, which contains the
    // expected name.
    const auto reply = client.Post("/oss/selpageinfo", "", "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_NE(reply->body.find("<name>客厅家具</name>"), std::string::npos);

    // terminate returns the exit status. The server must exit with 0 within 10 s of being told to
    // stop.
    EXPECT_EQ(server.terminate(std::chrono::seconds(10)), 0);
}

}  // namespace
}  // namespace blockdock::server::testing
