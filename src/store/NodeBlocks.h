#pragma once
// Memory for library tree nodes. A load makes and drops a hundred thousand nodes at once, from
// several threads; the general heap spends more on that than the scan itself. Each thread carves
// nodes from 16 KB blocks of its own, and a block goes back to the heap when its last node does.

#include <cstddef>

namespace blockdock {

// Any thread; size at most 1 KB.
void* AllocateNodeMemory(std::size_t size);
// Any thread, whichever made it.
void FreeNodeMemory(void* node) noexcept;

} // namespace blockdock
