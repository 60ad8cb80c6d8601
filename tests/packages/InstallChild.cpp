// A process that installs one package and reports each message on standard error, for the tests
// that kill an install or starve it of space.
// packages_install_child URL ROOT LIBRARY VER [pause-at PERCENT] [pause-before-rename N]
//                        [file-size-limit BYTES]
// pause-before-rename stops for good just before the N-th rename (1-based) into ROOT, the
// commit's renameat2 and the version file's rename alike, after saying "paused".
#include "MessagePump.h"
#include "PackageInstallWorker.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long pauseBeforeRename = -1;
long renames = 0;
std::string root;  // with a trailing "/"

void PauseForever()
{
    std::fprintf(stderr, "paused\n");
    for (;;)
        ::pause();
}

void CountRename(const char* to)
{
    if (std::strncmp(to, root.c_str(), root.size()) == 0 && ++renames == pauseBeforeRename)
        PauseForever();
}

// Prints "wParam lParam" for every report; stops for good at the first extraction report at or
// above pauseAt, after saying so.
class PrintingPump final : public blockdock::MessagePump {
public:
    explicit PrintingPump(long pauseAt) : pauseAt_(pauseAt) {}
    void setHandler(Handler) override {}
    void post(const blockdock::Message& message) override
    {
        std::fprintf(stderr, "%llu %lld\n", static_cast<unsigned long long>(message.wParam),
                     static_cast<long long>(message.lParam));
        if (pauseAt_ >= 0 && message.wParam == 100 && message.lParam >= pauseAt_)
            PauseForever();
    }
    std::int64_t send(const blockdock::Message& message) override
    {
        post(message);
        return 0;
    }

private:
    long pauseAt_;
};

} // namespace

// The link wraps both (-Wl,--wrap) in the code linked into this program.
extern "C" int __real_renameat2(int, const char*, int, const char*, unsigned);
extern "C" int __real_rename(const char*, const char*);

extern "C" int __wrap_renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    CountRename(to);
    return __real_renameat2(fromDir, from, toDir, to, flags);
}

extern "C" int __wrap_rename(const char* from, const char* to)
{
    CountRename(to);
    return __real_rename(from, to);
}

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    long pauseAt = -1;
    for (int i = 5; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "pause-at") == 0) {
            pauseAt = std::atol(argv[i + 1]);
        } else if (std::strcmp(argv[i], "pause-before-rename") == 0) {
            pauseBeforeRename = std::atol(argv[i + 1]);
        } else if (std::strcmp(argv[i], "file-size-limit") == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t bytes = std::strtoull(argv[i + 1], nullptr, 10);
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    }
    root = std::string(argv[2]) + '/';
    PrintingPump pump(pauseAt);
    blockdock::LibraryRecord record;
    record.name = QString::fromUtf8(argv[3]);
    record.url = QString::fromUtf8(argv[1]);
    record.ver = QString::fromUtf8(argv[4]);
    // The extraction's diagnostic lines are not wanted.
    if (!std::freopen("/dev/null", "w", stdout))
        return 2;
    blockdock::PackageInstallWorker({record.name, record, QString::fromUtf8(argv[2])}, pump);
    return 0;
}
