#include "BlockdockApp.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("blockdock %s\n", BLOCKDOCK_VERSION);
        return 0;
    }
    // Xlib converts window titles through the C library's locale. In one that is not UTF-8 (LANG
    // unset, as under cron and in containers) it cannot, and the Chinese titles reach the window
    // system as Latin-1 bytes; C.UTF-8, which every Debian system has, is taken instead.
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        setenv("LC_ALL", "C.UTF-8", 1);  // for the toolkit, which sets the locale from the environment
        std::setlocale(LC_ALL, "C.UTF-8");
    }

    blockdock::CBlockdockApp app;
    return app.run(argc, argv);
}
