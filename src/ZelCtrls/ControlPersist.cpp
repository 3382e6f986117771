// Reading and writing a control's CONTROL element, and the per-class default values.
//
// Values are escaped once, by the XML writer, and decoded once, by the XML reader, so whatever
// is written reads back unchanged.

#include "ZelCommon/xml/XMLData.h"
#include "ZelCommon/xml/XMLNode.h"
#include "ZelControl.h"
#include "base/ControlFault.h"

#include <strings.h>

#include <unordered_set>

namespace {
bool EqualsNoCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}
} // namespace

bool CZelControl::ReadDataHook(const CXMLNode&) {
    return false;
}
void CZelControl::WriteDataExtra(std::ostream&, int) {}
bool CZelControl::WriteDataHook(std::ostream&, const CBaseProperty&, int) {
    return false;
}

void CZelControl::ReadData(const CXMLNode& first) {
    for (CXMLNode node = first; node; node = node.GetNextSibling()) {
        if (ReadDataHook(node) || node.GetType() != CXMLNode::Element) continue;
        const std::string name = node.GetName();
        if (SetPropA(name, node.GetText()) || !EqualsNoCase(name, "EVENT")) continue;
        const CXMLNode::Attributes attributes = node.GetAttrs();
        if (attributes.empty()) {
            NoteControlFault(m_pForm, "event must has attribute.");
            continue;
        }
        for (const auto& [attribute, value] : attributes) {
            if (!EqualsNoCase(attribute, "NAME")) continue;
            auto it = m_mapEvent.find(value);
            if (it == m_mapEvent.end()) continue;
            it->second->m_strScript = node.GetText();
            m_attrCheck.SetAttr(it->second->m_nID, 1);
        }
    }
}

void CZelControl::WriteData(std::ostream& file, int depth) {
    CXMLData::WriteHeader(file, depth, 1, "CONTROL",
                          {{"TYPE", GetControlClass()}, {"NAME", GetControlName()}});
    // A name registered twice is listed twice but is one property.
    std::unordered_set<std::string> done;
    for (const std::string& name : m_arrPropertyOrder) {
        const CBaseProperty& property = *m_mapProperty.at(name);
        if (!done.insert(name).second || !m_attrCheck.HasAttr(property.GetOrder())) continue;
        if (WriteDataHook(file, property, depth + 1)) continue;
        std::string text;
        GetPropA(name, text);
        CXMLData::WriteAttrStr(file, name, text, depth + 1);
    }
    WriteDataExtra(file, 1);
    done.clear();
    for (const std::string& name : m_arrEventOrder) {
        const CZelEvent& event = *m_mapEvent.at(name);
        if (!done.insert(name).second || !m_attrCheck.HasAttr(event.m_nID)) continue;
        CXMLData::WriteAttrHeader(file, depth + 1, "EVENT", "NAME", event.m_strName, false);
        CXMLData::WriteString(file, CXMLData::Escape(event.m_strScript));
        CXMLData::WriteNodeEnd(file, 0, "EVENT");
    }
    CXMLData::WriteNodeEnd(file, depth, "CONTROL", true);
}

void CZelControl::LoadDefaultValue(const CXMLNode& first, CDefaultMap& defaults) {
    for (CXMLNode node = first; node; node = node.GetNextSibling()) {
        if (node.GetType() != CXMLNode::Element) continue;
        std::string name = node.GetName();
        if (m_mapProperty.count(name)) defaults[name] = node.GetText();
    }
}

void CZelControl::SetDefaultValue(const CDefaultMap& defaults) {
    std::unordered_set<std::string> done;
    for (const std::string& name : m_arrPropertyOrder) {
        auto value = defaults.find(name);
        if (value == defaults.end() || !done.insert(name).second) continue;
        SetPropA(name, value->second);
        m_attrCheck.SetAttr(m_mapProperty.at(name)->GetOrder(), 0);
    }
}
