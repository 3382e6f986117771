#pragma once
// A sparse one-sheet table of cells kept in memory and written as a BIFF2 worksheet (the format
// of Excel 2.x), which spreadsheet programs still read. All numbers are written before all
// labels, each group row by row.

#include "ZelExcel/ExcelCell.h"
#include "ZelExcel/ZelExcelApi.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace miniexcel {

class ZEL_EXCEL_API CMiniExcel {
public:
    // The cell at (row, column), growing the sheet with empty rows and cells to reach it.
    ExcelCell& operator()(std::uint32_t row, std::uint32_t column);

    std::size_t GetRowCount() const { return m_rows.size(); }

    // Writes BOF, the cells' records and EOF, then closes the file, as the callers expect.
    // False when a byte could not be written or the file did not close cleanly; nothing
    // happens for a null file.
    bool Write(FILE* file);

private:
    std::vector<std::vector<ExcelCell>> m_rows;
};

} // namespace miniexcel
