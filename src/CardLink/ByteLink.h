#pragma once
// The byte stream under the reader's block protocol: the serial port in the library, a buffer of
// given bytes in the fuzz harness.

#include <cstddef>
#include <cstdint>

namespace cardlink {

class ByteLink {
public:
    virtual ~ByteLink() = default;
    // Clears what is pending, writes all bytes and waits until they are out: 0, or a negative status.
    virtual int Write(const uint8_t* bytes, size_t count) = 0;
    // One byte, or false when none has come within the link's wait.
    virtual bool ReadByte(uint8_t& byte) = 0;
};

} // namespace cardlink
