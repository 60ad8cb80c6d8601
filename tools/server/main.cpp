// blockdock-server: the reference library server, and the writer of its sample data.

#include "LibraryServer.h"
#include "SampleWriter.h"
#include "ServerOptions.h"

#include <sys/resource.h>

#include <csignal>
#include <iostream>
#include <thread>

using namespace blockdock::server;

int main(int argc, char** argv)
{
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::cerr << "blockdock-server: " << line.error << "\n\n" << UsageText();
        return 2;
    }
    if (line.mode == CommandLine::Mode::Help) {
        std::cout << UsageText();
        return 0;
    }
    if (line.mode == CommandLine::Mode::MakeSample) {
        std::string error;
        if (!WriteSample(line.sample, error)) {
            std::cerr << "blockdock-server: " << error << '\n';
            return 1;
        }
        std::cout << "sample data written to " << line.sample.dir.string() << '\n';
        return 0;
    }

    // SIGINT and SIGTERM are taken by a thread of their own, so that stopping runs outside a
    // signal handler; every thread started later inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Waiting connections cost a descriptor each; take all the system allows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    LibraryServer server(line.server);
    std::string error;
    const bool opened = server.open(error);
    for (const auto& warning : server.warnings())
        std::cerr << "blockdock-server: " << warning << '\n';
    if (!opened) {
        std::cerr << "blockdock-server: " << error << '\n';
        return 1;
    }
    std::thread([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    }).detach();
    // Scripts wait for this line to learn the address, the port included when it was 0.
    std::cout << "listening on " << server.listenUrl() << std::endl;
    return server.run() ? 0 : 1;
}
