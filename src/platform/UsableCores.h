#pragma once
// How many threads a job spread over the machine should run.

namespace blockdock {

// The processors this process may run on (its affinity mask, so `taskset` narrows it), at least 1.
unsigned UsableCores();

} // namespace blockdock
