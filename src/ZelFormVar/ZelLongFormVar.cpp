#include "ZelLongFormVar.h"

#include "FormVarNumber.h"

#include <charconv>

const char* CZelLongFormVar::TextPtr(int index, bool asUnsigned) {
    const int32_t* value = At(index);
    if (!value) return "";
    // Plain decimal digits, as "%d" or "%u" in any locale, without the formatter's cost: a grid
    // reads each shown element this way on every real-time record.
    char* const buffer = TextBuffer();
    const std::to_chars_result end =
        asUnsigned ? std::to_chars(buffer, buffer + kBufferSize - 1, static_cast<uint32_t>(*value))
                   : std::to_chars(buffer, buffer + kBufferSize - 1, *value);
    *end.ptr = '\0';
    return buffer;
}

std::string CZelLongFormVar::Text(int index, bool asUnsigned) {
    const int32_t* value = At(index);
    if (!value) return {};
    return asUnsigned ? std::to_string(static_cast<uint32_t>(*value)) : std::to_string(*value);
}

const char* CZelLongFormVar::GetStrPtr(int index) {
    return TextPtr(index, m_nType == 2);
}
std::string CZelLongFormVar::GetStr(int index) {
    return Text(index, m_nType == 2);
}

void CZelLongFormVar::SetStr(const std::string& value, int index) {
    Store(formvar::TextToLong(value), index, false);
}
void CZelLongFormVar::InsertStr(const std::string& value, int index) {
    Insert(formvar::TextToLong(value), index);
}

int32_t CZelLongFormVar::GetLong(int index) {
    const int32_t* value = At(index);
    return value ? *value : 0;
}

void CZelLongFormVar::SetDouble(double value, int index) {
    Store(formvar::DoubleToLong(value), index, false);
}
void CZelLongFormVar::InsertDouble(double value, int index) {
    Insert(formvar::DoubleToLong(value), index);
}

void CZelLongFormVar::AppendValues(IZelFormVar& other) {
    const int size = other.GetSize();
    m_values.reserve(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        m_values.push_back(other.GetLong(i));
}
