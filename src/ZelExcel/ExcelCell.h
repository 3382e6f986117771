#pragma once
// One cell of a worksheet: empty, a number or a label. Cells are values: copying one copies its
// text. Labels are engine text (Big5); the sheet is read with code page 950.

#include "ZelExcel/ZelExcelApi.h"

#include <cstdint>
#include <string>

namespace miniexcel {

class LittleEndianWriter;

class ZEL_EXCEL_API ExcelCell {
public:
    enum Type { Empty = 0, Number = 1, Label = 2 };

    ExcelCell() = default;

    // A number; the cell's text is dropped.
    ExcelCell& operator=(double value);
    // A label with a copy of the text (null reads as the empty text).
    ExcelCell& operator=(const char* text);

    operator double() const { return m_dValue; }
    operator const char*() const { return m_strText.c_str(); }

    // Back to an empty cell.
    void clear();
    int getType() const { return m_nType; }
    std::uint32_t getRow() const { return m_nRow; }
    std::uint32_t getColumn() const { return m_nColumn; }

    // The cell's NUMBER or LABEL record at its stored row and column; an empty cell writes
    // nothing.
    void Write(LittleEndianWriter* writer) const;

private:
    friend class CMiniExcel;

    std::uint32_t m_nRow = 0;
    std::uint32_t m_nColumn = 0;
    std::string m_strText;
    double m_dValue = 0;
    int m_nType = Empty;
};

} // namespace miniexcel
