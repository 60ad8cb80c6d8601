/*
 * Counts the processors in the calling thread's affinity mask, falling back to the hardware thread
 * count, never below 1.
 */
#include "UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace blockdock {

unsigned UsableCores()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cpus)));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace blockdock
