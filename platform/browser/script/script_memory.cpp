/*
 * Counts every byte the engine holds, headers included, against one limit. Each block is prefixed
 * with a max-aligned header that holds its requested size, so reallocate and release know what
 * they give back. Only a refusal by the limit sets m_refused; a malloc failure does not.
 */
#include "platform/browser/script/script_memory.h"

#include <cstdlib>
#include <cstring>

namespace tuvi::browser {

namespace {

// Each block starts with its size, so that a reallocation or release knows what it gives back.
struct alignas(std::max_align_t) BlockHeader {
    size_t size;
};

BlockHeader* header_of(void* block)
{
    return static_cast<BlockHeader*>(block) - 1;
}

}

void* ScriptMemory::allocate(size_t size)
{
    if (size == 0)
        return nullptr;
    // The header counts too: a 100-byte request must fit 100 + sizeof(BlockHeader).
    if (!fits(size + sizeof(BlockHeader))) {
        m_refused = true;
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->size = size;
    m_in_use += sizeof(BlockHeader) + size;
    // The caller's pointer starts past the header and keeps max_align_t alignment.
    return header + 1;
}

void* ScriptMemory::reallocate(void* block, size_t size)
{
    if (!block)
        return allocate(size);
    if (size == 0) {
        release(block);
        return nullptr;
    }
    BlockHeader* header = header_of(block);
    size_t old_size = header->size;
    // Only growth is checked against the limit; shrinking is never refused, and the header stays
    // counted as before.
    if (size > old_size && !fits(size - old_size)) {
        m_refused = true;
        return nullptr;
    }
    auto* moved = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + size));
    if (!moved)
        return nullptr;
    moved->size = size;
    m_in_use = m_in_use - old_size + size;
    return moved + 1;
}

void ScriptMemory::release(void* block)
{
    if (!block)
        return;
    BlockHeader* header = header_of(block);
    m_in_use -= sizeof(BlockHeader) + header->size;
    std::free(header);
}

}
