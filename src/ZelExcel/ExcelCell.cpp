#include "ExcelCell.h"

#include "BIFFRecord.h"

namespace miniexcel {

ExcelCell& ExcelCell::operator=(double value) {
    m_strText.clear();
    m_dValue = value;
    m_nType = Number;
    return *this;
}

ExcelCell& ExcelCell::operator=(const char* text) {
    m_strText = text ? text : "";
    m_nType = Label;
    return *this;
}

void ExcelCell::clear() {
    m_strText.clear();
    m_dValue = 0;
    m_nType = Empty;
}

void ExcelCell::Write(LittleEndianWriter* writer) const {
    if (!writer) return;
    if (m_nType == Number)
        excelNUMBER(m_nRow, m_nColumn, m_dValue).Write(*writer);
    else if (m_nType == Label)
        excelLABEL(m_nRow, m_nColumn, m_strText).Write(*writer);
}

} // namespace miniexcel
