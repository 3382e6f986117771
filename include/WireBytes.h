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

#include <string>
#include <string_view>

namespace zel::wire {

// Writes a record field after field, little-endian; texts and byte arrays as a 32-bit length
// followed by the bytes.
class CWriter {
public:
    explicit CWriter(std::string& out) : m_out(out) {}
    template <class T>
    void Put(T value) {
        uint8_t bytes[sizeof(T)];
        PutLE(bytes, value);
        m_out.append(reinterpret_cast<const char*>(bytes), sizeof(T));
    }
    void PutBytes(std::string_view bytes) {
        Put(static_cast<uint32_t>(bytes.size()));
        m_out.append(bytes);
    }

private:
    std::string& m_out;
};

// Reads what CWriter wrote. Every read checks the bounds: once one fails, it and all later
// reads return false and nothing past the end is touched.
class CReader {
public:
    CReader(const uint8_t* data, size_t length) : m_data(data), m_length(data ? length : 0) {}
    template <class T>
    bool Get(T& value) {
        if (!m_ok || m_length - m_pos < sizeof(T)) return m_ok = false;
        value = GetLE<T>(m_data + m_pos);
        m_pos += sizeof(T);
        return true;
    }
    // The bytes stay in the reader's buffer.
    bool GetBytes(std::string_view& bytes) {
        uint32_t size = 0;
        if (!Get(size) || m_length - m_pos < size) return m_ok = false;
        bytes = std::string_view(reinterpret_cast<const char*>(m_data + m_pos), size);
        m_pos += size;
        return true;
    }
    bool Ok() const { return m_ok; }

private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace zel::wire
