#include "ValueBlocks.h"

#include <array>
#include <cstdlib>

namespace zel::anal {
namespace {

// Smaller blocks come cheaply from the allocator's own free lists.
constexpr int64_t kSmallestKept = 1024;

class CBlockCache {
public:
    ~CBlockCache() {
        for (Block& block : m_blocks)
            std::free(block.values);
    }
    double* Take(int64_t size) {
        for (Block& block : m_blocks)
            if (block.values && block.size == size) {
                double* values = block.values;
                block = {};
                return values;
            }
        return nullptr;
    }
    // Keeps the block in a free slot, else in place of the oldest kept one.
    void Keep(double* values, int64_t size) {
        Block* slot = &m_blocks[m_next];
        for (Block& block : m_blocks)
            if (!block.values) {
                slot = &block;
                break;
            }
        if (slot == &m_blocks[m_next]) m_next = (m_next + 1) % m_blocks.size();
        std::free(slot->values);
        *slot = {values, size};
    }

private:
    struct Block {
        double* values = nullptr;
        int64_t size = 0;
    };
    std::array<Block, 8> m_blocks{};
    size_t m_next = 0;
};

CBlockCache& Cache() {
    static CBlockCache cache;
    return cache;
}

} // namespace

double* TakeValues(int64_t size) {
    if (size <= 0) return nullptr;
    if (size >= kSmallestKept)
        if (double* values = Cache().Take(size)) return values;
    return static_cast<double*>(std::malloc(static_cast<size_t>(size) * sizeof(double)));
}

void GiveValues(double* values, int64_t size) {
    if (!values) return;
    if (size >= kSmallestKept)
        Cache().Keep(values, size);
    else
        std::free(values);
}

} // namespace zel::anal
