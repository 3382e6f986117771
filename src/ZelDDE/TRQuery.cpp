#include "TRQuery.h"

#include "ZelCommon/NoCaseText.h"

void CTRQuery::CopyFrom(const CTRQuery& other) {
    m_strName = other.m_strName;
    m_mapInItems = other.m_mapInItems;
    m_mapOutItems = other.m_mapOutItems;
}

CTRQueryItem* CTRQuery::FindOutItem(const std::string& item) {
    for (auto& [number, out] : m_mapOutItems)
        if (zel::EqualNoCase(out.m_strName, item)) return &out;
    return nullptr;
}
