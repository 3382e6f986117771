#include "ModuleBuffer.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>

namespace {
// Keeps the caller's bytes aligned like any allocation.
constexpr size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= sizeof(size_t));
}  // namespace

uint8_t* ModuleBuffer::Allocate(size_t size) {
    if (size > SIZE_MAX - kHeader - 1)
        return nullptr;
    auto* base = static_cast<uint8_t*>(std::malloc(kHeader + size + 1));
    if (!base)
        return nullptr;
    std::memcpy(base, &size, sizeof(size));
    return base + kHeader;
}

void ModuleBuffer::Free(uint8_t* buffer) {
    if (!buffer)
        return;
    uint8_t* base = buffer - kHeader;
    size_t size;
    std::memcpy(&size, base, sizeof(size));
    OPENSSL_cleanse(base, kHeader + size + 1);
    std::free(base);
}
