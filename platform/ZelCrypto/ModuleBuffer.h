#pragma once
// The output buffers of the module. Each carries its size in front of the bytes the caller sees,
// so that giving it back can wipe it: outputs hold session keys, private keys and decrypted
// bodies with credentials in them.

#include <cstddef>
#include <cstdint>

namespace ModuleBuffer {
// A buffer of size bytes (at least one byte is reserved, so an empty output is still a valid
// pointer); null when memory runs out.
uint8_t* Allocate(size_t size);
// Wipes and frees a buffer from Allocate; null is ignored.
void Free(uint8_t* buffer);
}  // namespace ModuleBuffer
