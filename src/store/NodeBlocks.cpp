#include "NodeBlocks.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace blockdock {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer sees every node's own allocation, and so a use after it was freed.
constexpr bool kCarve = false;
#else
constexpr bool kCarve = true;
#endif

// Blocks are aligned to their size, so a node finds its block from its own address.
constexpr std::size_t kBlockBytes = 16 * 1024;
constexpr std::size_t kSlotAlign = alignof(std::max_align_t);
// The carving thread's stake in a block: so large that nodes freed meanwhile never bring the
// count to zero. When the thread moves on it hands back the stake less the nodes it carved.
constexpr std::int64_t kStake = std::int64_t{1} << 40;

struct alignas(kSlotAlign) Block {
    std::atomic<std::int64_t> live{kStake};
};

void Drop(Block* block, std::int64_t count)
{
    if (block->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
        block->~Block();
        ::operator delete(block, std::align_val_t(kBlockBytes));
    }
}

struct Carver {
    Block* block = nullptr;
    std::size_t next = kBlockBytes;
    std::int64_t carved = 0;

    void retire()
    {
        if (block)
            Drop(block, kStake - carved);
        block = nullptr;
    }
    ~Carver() { retire(); }
};

thread_local Carver carver;

std::size_t SlotSize(std::size_t size)
{
    return (size + kSlotAlign - 1) / kSlotAlign * kSlotAlign;
}

} // namespace

void* AllocateNodeMemory(std::size_t size)
{
    if (!kCarve)
        return ::operator new(size);
    Carver& c = carver;
    const std::size_t slot = SlotSize(size);
    if (c.next + slot > kBlockBytes) {
        c.retire();
        c.block = new (::operator new(kBlockBytes, std::align_val_t(kBlockBytes))) Block;
        c.next = SlotSize(sizeof(Block));
        c.carved = 0;
    }
    void* node = reinterpret_cast<char*>(c.block) + c.next;
    c.next += slot;
    ++c.carved;
    return node;
}

void FreeNodeMemory(void* node) noexcept
{
    if (!node)
        return;
    if (!kCarve) {
        ::operator delete(node);
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(node);
    Drop(reinterpret_cast<Block*>(address & ~(std::uintptr_t{kBlockBytes} - 1)), 1);
}

} // namespace blockdock
