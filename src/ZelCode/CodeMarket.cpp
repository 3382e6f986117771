#include "ZelCode/CodeMarket.h"

const CCodeFields* CCodeMarket::Find(std::string_view code) const {
    auto it = m_codes.find(code);
    return it == m_codes.end() ? nullptr : &it->second;
}

CCodeFields* CCodeMarket::Find(std::string_view code) {
    auto it = m_codes.find(code);
    return it == m_codes.end() ? nullptr : &it->second;
}

CCodeFields& CCodeMarket::Add(std::string_view code) {
    auto it = m_codes.find(code);
    if (it != m_codes.end())
        return it->second;
    it = m_codes.emplace(std::string(code), CCodeFields()).first;
    m_order.push_back(&*it);
    return it->second;
}

void CCodeMarket::Reserve(size_t codes) {
    m_codes.reserve(codes);
    m_order.reserve(codes);
}
