// The command line, and the executable itself: start, serve, stop on SIGTERM.

#include "ServerFixture.h"
#include "ServerOptions.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace blockdock::server::testing {
namespace {

CommandLine Parse(std::initializer_list<const char*> args)
{
    return ParseCommandLine(std::vector<std::string>(args.begin(), args.end()));
}

TEST(CommandLine, ServeOptions)
{
    const auto line = Parse({"--data", "/srv/d", "--listen", "127.0.0.1:0", "--user", "7:token-seven", "--user", "8:token-eight",
                             "--migration-delay-ms", "5000", "--public-url", "http://example.com:8080/", "--search-nom", "0"});
    ASSERT_EQ(line.error, "");
    EXPECT_EQ(line.mode, CommandLine::Mode::Serve);
    EXPECT_EQ(line.server.dataDir, "/srv/d");
    EXPECT_EQ(line.server.host, "127.0.0.1");
    EXPECT_EQ(line.server.port, 0);
    ASSERT_EQ(line.server.users.size(), 2u);
    EXPECT_EQ(line.server.users[1].id, 8);
    EXPECT_EQ(line.server.migrationDelay.count(), 5000);
    EXPECT_EQ(line.server.publicUrl, "http://example.com:8080") << "no trailing slash";
    EXPECT_EQ(line.server.searchNom, "0");

    const auto defaults = Parse({"--data", "d"});
    EXPECT_EQ(defaults.server.host, "127.0.0.1");
    EXPECT_EQ(defaults.server.port, 47615);
}

TEST(CommandLine, SampleOptions)
{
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
    const std::vector<std::vector<const char*>> bad = {
        {},                                         // no data folder
        {"--data"},                                 // no value
        {"--data", "d", "--listen", "127.0.0.1"},   // no port
        {"--data", "d", "--listen", "127.0.0.1:70000"},
        {"--data", "d", "--listen", ":80"},
        {"--data", "d", "--user", "7"},
        {"--data", "d", "--user", "7:short"},
        {"--data", "d", "--migration-delay-ms", "-1"},
        {"--data", "d", "--public-url", "ftp://x"},
        {"--data", "d", "--libraries", "3"},        // a sample option when serving
        {"--make-sample", "out", "--libraries", "3"},  // shape incomplete
        {"--make-sample", "out", "--blocks", "0", "--libraries", "1", "--categories", "1"},
        {"--data", "d", "--frobnicate"},
    };
    for (const auto& args : bad) {
        const auto line = ParseCommandLine(std::vector<std::string>(args.begin(), args.end()));
        std::string joined;
        for (const char* arg : args)
            joined += std::string(arg) + ' ';
        EXPECT_NE(line.error, "") << joined;
    }
}

TEST(Executable, WritesASampleServesItAndStopsOnSigterm)
{
    const std::string binary = BLOCKDOCK_BINARY_DIR "/tools/server/blockdock-server";
    TempDir dir;
    int status = -1;
    RunCommand("'" + binary + "' --make-sample '" + dir.path().string() + "'", &status);
    ASSERT_EQ(status, 0);
    RunCommand("'" + binary + "' --make-sample '" + dir.path().string() + "' 2>&1", &status);
    EXPECT_EQ(status, 1) << "a folder that holds libraries is not overwritten";

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(binary.c_str(), binary.c_str(), "--data", dir.path().c_str(), "--listen", "127.0.0.1:0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    ASSERT_TRUE(line.starts_with("listening on http://127.0.0.1:")) << line;
    const int port = std::stoi(line.substr(line.rfind(':') + 1));

    httplib::Client client("127.0.0.1", port);
    const auto reply = client.Post("/oss/selpageinfo", "", "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_NE(reply->body.find("<name>客厅家具</name>"), std::string::npos);

    kill(pid, SIGTERM);
    int exitStatus = 0;
    ASSERT_EQ(waitpid(pid, &exitStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(exitStatus));
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0);
}

}  // namespace
}  // namespace blockdock::server::testing
