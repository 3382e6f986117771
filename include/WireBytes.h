#pragma once
// Reading and writing fixed-width integers at byte offsets, in an explicit byte order. Records
// that cross a socket or a process boundary are built and read with these, never by laying a
// struct over the bytes.

#include <cstddef>
#include <cstdint>

namespace zel::wire {

template <class T>
inline void PutBE(uint8_t* at, T value) {
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * (sizeof(T) - 1 - i)));
}

template <class T>
inline T GetBE(const uint8_t* at) {
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value = (value << 8) | at[i];
    return static_cast<T>(value);
}

template <class T>
inline void PutLE(uint8_t* at, T value) {
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <class T>
inline T GetLE(const uint8_t* at) {
    uint64_t value = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        value = (value << 8) | at[i];
    return static_cast<T>(value);
}

}  // namespace zel::wire
