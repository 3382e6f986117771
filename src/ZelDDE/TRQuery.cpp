#include "TRQuery.h"

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void CTRQuery::CopyFrom(const CTRQuery& other) {
    m_strName = other.m_strName;
    m_mapInItems = other.m_mapInItems;
    m_mapOutItems = other.m_mapOutItems;
}

CTRQueryItem* CTRQuery::FindOutItem(const std::string& item) {
    const std::string wanted = Upper(item);
    for (auto& [number, out] : m_mapOutItems)
        if (Upper(out.m_strName) == wanted) return &out;
    return nullptr;
}
