#pragma once
// Writes numbers to an open file byte by byte, least significant byte first, whatever the
// machine's own order, and remembers whether every byte reached the file.

#include "ZelExcel/ZelExcelApi.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace miniexcel {

class ZEL_EXCEL_API LittleEndianWriter {
public:
    explicit LittleEndianWriter(FILE* file) : m_pFile(file) {}

    void Write8(std::uint8_t value);
    void Write16(std::uint16_t value);
    void Write32(std::uint32_t value);
    // The IEEE 754 bytes of the value.
    void WriteDouble(double value);
    void WriteBytes(const char* bytes, std::size_t count);

    // False once a byte could not be written.
    bool IsGood() const { return m_bGood; }
    FILE* GetFile() const { return m_pFile; }

private:
    FILE* m_pFile;
    bool m_bGood = true;
};

} // namespace miniexcel
