// The zip operations as a command, so run.sh can time them beside Info-ZIP in the same way.
// packages_zip_tool extract ZIP DEST [THREADS] | pack FOLDER ZIP [THREADS]
// THREADS: how many threads do the work; without it, one per usable core.
#include "ExtractZip.h"
#include "PackZip.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const unsigned threads = argc == 5 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 0;
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "extract") == 0) {
        const blockdock::ExtractResult result =
            blockdock::ExtractZip(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), nullptr, threads);
        return result.opened && result.complete ? 0 : 1;
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "pack") == 0)
        return blockdock::PackZip(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), threads) ? 0 : 1;
    std::fprintf(stderr, "usage: %s extract ZIP DEST [THREADS] | pack FOLDER ZIP [THREADS]\n", argv[0]);
    return 2;
}
