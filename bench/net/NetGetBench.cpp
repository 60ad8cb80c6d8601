// One download through one back end, for bench/net/run.sh to time against curl:
//   blockdock_net_get_bench BACKEND URL FILE
// Prints the bytes written and the process's peak resident memory in KiB.

#include "HttpBackend.h"

#include <QFileInfo>
#include <QString>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BACKEND URL FILE\n", argv[0]);
        return 2;
    }
    const int backend = std::atoi(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[3]);
    if (backend < 0 || backend > 2
        || !blockdock::HttpBackendAt(backend).getToFile(QString::fromLocal8Bit(argv[2]), file, {}))
        return 1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld bytes, peak %ld KiB\n", static_cast<long long>(QFileInfo(file).size()), usage.ru_maxrss);
    return 0;
}
