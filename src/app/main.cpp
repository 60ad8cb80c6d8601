#include "BlockdockApp.h"

int main(int argc, char** argv)
{
    blockdock::CBlockdockApp app;
    return app.run(argc, argv);
}
