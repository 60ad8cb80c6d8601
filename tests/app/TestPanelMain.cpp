// The panel with the end-to-end tests' hooks: the same program as blockdock otherwise.
#include "BlockdockApp.h"
#include "TestHooks.h"

int main(int argc, char** argv)
{
    blockdock::CBlockdockApp app;
    return app.run(argc, argv, blockdock::RunTestHook);
}
