#pragma once
// The records of a BIFF2 worksheet: a 2-byte type and a 2-byte data length, then the data, all
// little-endian. A sheet is BOF, its value records, EOF.

#include "LittleEndianWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace miniexcel {

class BIFFRecord {
public:
    BIFFRecord(std::uint16_t type, std::uint16_t length) : m_nType(type), m_nLength(length) {}
    virtual ~BIFFRecord() = default;

    // The header, then the record's data.
    virtual void Write(LittleEndianWriter& writer) const;

protected:
    std::uint16_t m_nType;
    std::uint16_t m_nLength;
};

// Version 2, worksheet.
class excelBOF : public BIFFRecord {
public:
    excelBOF() : BIFFRecord(0x0009, 4) {}
    void Write(LittleEndianWriter& writer) const override;
};

class excelEOF : public BIFFRecord {
public:
    excelEOF() : BIFFRecord(0x000A, 0) {}
};

// Row, column and the three cell-attribute bytes that open every value record.
class excelValueAttributes {
public:
    excelValueAttributes(std::uint32_t row, std::uint32_t column) : m_nRow(row), m_nColumn(column) {}

    // Indexes beyond the format's 16 bits are written as their low 16 bits.
    void WriteAttributes(LittleEndianWriter& writer) const;

private:
    std::uint32_t m_nRow;
    std::uint32_t m_nColumn;
    std::uint8_t m_attributes[3] = {0, 0, 0};
};

class excelNUMBER : public BIFFRecord, public excelValueAttributes {
public:
    excelNUMBER(std::uint32_t row, std::uint32_t column, double value);
    void Write(LittleEndianWriter& writer) const override;

private:
    double m_dValue;
};

// The text is cut to the 255 bytes its length byte can count, without splitting a Big5
// character.
class excelLABEL : public BIFFRecord, public excelValueAttributes {
public:
    static constexpr std::size_t kMaxText = 255;

    excelLABEL(std::uint32_t row, std::uint32_t column, std::string_view text);
    void Write(LittleEndianWriter& writer) const override;

private:
    std::string_view m_text;
};

} // namespace miniexcel
