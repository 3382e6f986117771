#include "LittleEndianWriter.h"

#include <cstring>

namespace miniexcel {

void LittleEndianWriter::Write8(std::uint8_t value) {
    if (std::fputc(value, m_pFile) == EOF) m_bGood = false;
}

void LittleEndianWriter::Write16(std::uint16_t value) {
    Write8(static_cast<std::uint8_t>(value));
    Write8(static_cast<std::uint8_t>(value >> 8));
}

void LittleEndianWriter::Write32(std::uint32_t value) {
    Write16(static_cast<std::uint16_t>(value));
    Write16(static_cast<std::uint16_t>(value >> 16));
}

void LittleEndianWriter::WriteDouble(double value) {
    static_assert(sizeof(double) == sizeof(std::uint64_t));
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Write32(static_cast<std::uint32_t>(bits));
    Write32(static_cast<std::uint32_t>(bits >> 32));
}

void LittleEndianWriter::WriteBytes(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        Write8(static_cast<std::uint8_t>(bytes[i]));
}

} // namespace miniexcel
