#include "MiniExcel.h"

#include "BIFFRecord.h"

namespace miniexcel {

ExcelCell& CMiniExcel::operator()(std::uint32_t row, std::uint32_t column) {
    if (row >= m_rows.size()) m_rows.resize(std::size_t{row} + 1);
    std::vector<ExcelCell>& cells = m_rows[row];
    if (column >= cells.size()) cells.resize(std::size_t{column} + 1);
    return cells[column];
}

bool CMiniExcel::Write(FILE* file) {
    if (!file) return false;
    LittleEndianWriter writer(file);
    excelBOF().Write(writer);
    for (const int type : {ExcelCell::Number, ExcelCell::Label})
        for (std::size_t row = 0; row < m_rows.size(); ++row)
            for (std::size_t column = 0; column < m_rows[row].size(); ++column) {
                ExcelCell& cell = m_rows[row][column];
                if (cell.getType() != type) continue;
                cell.m_nRow = static_cast<std::uint32_t>(row);
                cell.m_nColumn = static_cast<std::uint32_t>(column);
                cell.Write(&writer);
            }
    excelEOF().Write(writer);
    const bool closed = std::fclose(file) == 0;
    return writer.IsGood() && closed;
}

} // namespace miniexcel
