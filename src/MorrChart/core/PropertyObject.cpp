// Registration, lookup by name, index and position, values by name, removal and order.
#include "MorrChart/core/PropertyObject.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

CPropertyObject::~CPropertyObject() {
    ReomveAllProperty();
}

void CPropertyObject::InsertAt(size_t position, std::unique_ptr<CPropertyNode> entry) {
    position = std::min(position, m_arProperty.size());
    m_arProperty.insert(m_arProperty.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
}

void CPropertyObject::AppendProperty(int kind, const std::string& name, const std::string& text,
                                     CPropertyNode::Setter setter) {
    if (kind == PROP_CHILD) return;
    auto entry = std::make_unique<CPropertyNode>();
    entry->m_nType = kind;
    entry->m_strName = name;
    entry->m_strValue = text;
    entry->m_setter = std::move(setter);
    m_arProperty.push_back(std::move(entry));
}

void CPropertyObject::AppendProperty(int kind, const std::string& name, CPropertyNode::Getter getter,
                                     CPropertyNode::Setter setter) {
    if (kind == PROP_CHILD) return;
    auto entry = std::make_unique<CPropertyNode>();
    entry->m_nType = kind;
    entry->m_strName = name;
    entry->m_getter = std::move(getter);
    entry->m_setter = std::move(setter);
    m_arProperty.push_back(std::move(entry));
}

std::unique_ptr<CPropertyNode> CPropertyObject::MakeChildEntry(CPropertyObject* child, int renumber) const {
    if (renumber) child->SetIdx(GetNewIdx(child->GetName()));
    auto entry = std::make_unique<CPropertyNode>();
    entry->m_nType = PROP_CHILD;
    entry->m_strName = child->GetName();
    entry->m_pChild = child;
    return entry;
}

void CPropertyObject::AppendProperty(CPropertyObject* child, int renumber) {
    if (child) m_arProperty.push_back(MakeChildEntry(child, renumber));
}

void CPropertyObject::AppendProperty(const CPropertyNode& entry) {
    m_arProperty.push_back(std::make_unique<CPropertyNode>(entry));
}

void CPropertyObject::InsertProperty(int position, CPropertyObject* child, int renumber) {
    if (position < 0) throw std::invalid_argument("InsertProperty: negative position");
    if (child) InsertAt(static_cast<size_t>(position), MakeChildEntry(child, renumber));
}

void CPropertyObject::InsertProperty(CPropertyObject* child, int renumber) {
    if (child) InsertProperty(GetInsertPos(child), child, renumber);
}

CPropertyNode* CPropertyObject::FindFirstNamed(const std::string& name) const {
    for (const auto& entry : m_arProperty)
        if (entry->m_strName == name) return entry.get();
    return nullptr;
}

CPropertyNode* CPropertyObject::FindValueEntry(const std::string& name) const {
    for (const auto& entry : m_arProperty)
        if (entry->m_nType != PROP_CHILD && entry->m_strName == name) return entry.get();
    return nullptr;
}

CPropertyNode* CPropertyObject::FindProperty(int kind, const std::string& name, const std::string&) const {
    for (const auto& entry : m_arProperty)
        if (entry->m_nType == kind && kind != PROP_CHILD && entry->m_strName == name) return entry.get();
    return nullptr;
}

CPropertyNode* CPropertyObject::FindProperty(const CPropertyObject* child) const {
    for (const auto& entry : m_arProperty)
        if (entry->m_nType == PROP_CHILD && entry->m_pChild == child && child &&
            entry->m_strName == child->GetName())
            return entry.get();
    return nullptr;
}

CPropertyNode* CPropertyObject::FindProperty(const std::string& name, int index) const {
    if (index < 0) return nullptr;
    for (const auto& entry : m_arProperty)
        if (entry->m_nType == PROP_CHILD && entry->m_pChild && entry->m_strName == name &&
            entry->m_pChild->GetIdx() == index)
            return entry.get();
    return nullptr;
}

CPropertyNode* CPropertyObject::FindPropertyByPos(const std::string& name, int position) const {
    if (position < 0) return nullptr;
    for (const auto& entry : m_arProperty)
        if (entry->m_nType == PROP_CHILD && entry->m_strName == name && position-- == 0) return entry.get();
    return nullptr;
}

int CPropertyObject::FindPos(const CPropertyObject* child) const {
    for (size_t i = 0; i < m_arProperty.size(); ++i)
        if (m_arProperty[i]->m_nType == PROP_CHILD && m_arProperty[i]->m_pChild == child)
            return static_cast<int>(i);
    return -1;
}

int CPropertyObject::GetInsertPos(const CPropertyObject* child) const {
    for (size_t i = m_arProperty.size(); i-- > 0;)
        if (m_arProperty[i]->m_strName == child->GetName()) return static_cast<int>(i + 1);
    return static_cast<int>(m_arProperty.size());
}

int CPropertyObject::GetNewIdx(const std::string& name) const {
    int next = 0;
    for (const auto& entry : m_arProperty)
        if (entry->m_nType == PROP_CHILD && entry->m_pChild && entry->m_strName == name)
            next = std::max(next, entry->m_pChild->GetIdx() + 1);
    return next;
}

std::string CPropertyObject::GetPropA(const std::string& path) {
    // The entry may sit in a child's table; its getter runs on that child.
    CPropertyObject* owner = this;
    CPropertyNode* entry = FindPath(path, &owner);
    if (!entry) return {};
    if (entry->m_getter) entry->m_strValue = entry->m_getter(*owner);
    return entry->m_strValue;
}

int CPropertyObject::SetPropA(const std::string& path, int value) {
    return SetPropA(path, std::to_string(value));
}

int CPropertyObject::SetPropA(const std::string& path, const CRect& rect) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
    return SetPropA(path, std::string(text));
}

void CPropertyObject::ModifyProperty(int kind, const std::string& name, const std::string& text) {
    if (CPropertyNode* entry = FindProperty(kind, name, text)) entry->m_strValue = text;
}

void CPropertyObject::ModifyProperty(const std::string& name, const std::string& text) {
    CPropertyNode* entry = FindValueEntry(name);
    if (!entry) return;
    entry->m_strValue = text;
    if (entry->m_setter) entry->m_setter(*this, text);
}

int CPropertyObject::CopyProp(CPropertyObject& source) {
    for (const auto& from : source.m_arProperty) {
        if (from->m_nType == PROP_CHILD) continue;
        CPropertyNode* to = FindProperty(from->m_strName);
        if (to && to->m_setter) to->m_setter(*this, from->m_strValue);
        ModifyProperty(from->m_nType, from->m_strName, from->m_strValue);
    }
    return 0;
}

void CPropertyObject::RemoveProperty(int kind, const std::string& name, const std::string& text) {
    auto it = std::find_if(m_arProperty.begin(), m_arProperty.end(), [&](const auto& e) {
        return e->m_nType == kind && e->m_strName == name && e->m_strValue == text;
    });
    if (it != m_arProperty.end()) m_arProperty.erase(it);
}

void CPropertyObject::RemoveProperty(const CPropertyObject* child) {
    int position = FindPos(child);
    if (position >= 0 && m_arProperty[static_cast<size_t>(position)]->m_strName == child->GetName())
        m_arProperty.erase(m_arProperty.begin() + position);
}

void CPropertyObject::ReomveAllProperty() {
    m_arProperty.clear();
}

void CPropertyObject::SwapProperty(const CPropertyObject* a, const CPropertyObject* b) {
    int first = FindPos(a), second = FindPos(b);
    if (first < 0 || second < 0) throw std::invalid_argument("SwapProperty: not a child of this table");
    std::swap(m_arProperty[static_cast<size_t>(first)], m_arProperty[static_cast<size_t>(second)]);
}
