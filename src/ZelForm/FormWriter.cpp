// Writing a form back as a form file, in the order and layout the reader expects.

#include "ZelForm.h"

#include "IZelFormVar.h"
#include "ZelCommon/XMLData.h"
#include "ZelCtrls/Property.h"
#include "ZelCtrls/ZelEvent.h"
#include "ZelCtrls/ZelRefColor.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
// The file's base name: after the last separator, every ".xml" and ".fgx" taken out.
std::string FormBaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const char* extension : {".xml", ".fgx"})
        for (size_t at; (at = name.find(extension)) != std::string::npos;)
            name.erase(at, 4);
    return name;
}
} // namespace

void CZelForm::WriteXML(std::ostream& file) {
    CXMLData::WriteString(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    CXMLData::WriteString(file, "<?xml-stylesheet href='form.xsl' type='text/xsl'?>\r\n");
    const std::string baseName = FormBaseName(m_strFileName);
    CXMLData::WriteHeader(file, 0, 1, "FORM", {{"NAME", baseName}, {"CODE", baseName}});
    WriteData(file, 0);

    // Request copies are written by the request side once the form has them.
    CXMLData::WriteNodeStart(file, 1, "REQUEST");
    CXMLData::WriteNodeEnd(file, 1, "REQUEST", true);

    CXMLData::WriteNodeStart(file, 1, "EXFORMVAR");
    if (CFormVarGroup* group = m_formVars.Find("EXFORMVAR")) {
        std::vector<ZelItem*> items;
        for (const auto& [name, item] : *group)
            if (item && item->m_pFormVar) items.push_back(item);
        std::sort(items.begin(), items.end(),
                  [](ZelItem* a, ZelItem* b) { return a->m_pFormVar->GetName() < b->m_pFormVar->GetName(); });
        for (ZelItem* item : items) {
            CXMLData::WriteHeader(
                file, 2, 0, "FORMVAR",
                {{"TYPE", std::to_string(item->m_nType)}, {"LEN", std::to_string(item->m_nLen)}});
            CXMLData::WriteWide(file, CXMLData::Escape(item->m_pFormVar->GetName()));
            CXMLData::WriteNodeEnd(file, 0, "FORMVAR");
        }
    }
    CXMLData::WriteNodeEnd(file, 1, "EXFORMVAR", true);

    CXMLData::WriteNodeStart(file, 1, "REFCOLOR");
    for (ZelRefColor* rule : m_arrRefColor)
        rule->WriteData(file, 1);
    CXMLData::WriteNodeEnd(file, 1, "REFCOLOR", true);

    std::vector<std::pair<std::string, IZelControl*>> controls(m_mapControls.begin(), m_mapControls.end());
    auto hasBuddy = [](IZelControl* control) {
        std::string buddy;
        return control->GetPropA("BUDDY_CTRL", buddy) && !buddy.empty();
    };
    std::stable_sort(controls.begin(), controls.end(), [&](const auto& a, const auto& b) {
        const bool buddyA = hasBuddy(a.second);
        const bool buddyB = hasBuddy(b.second);
        if (buddyA != buddyB) return buddyA;
        return a.first < b.first;
    });
    for (const auto& [name, control] : controls)
        control->WriteData(file, 1);

    m_script.WriteData(file, 0);
    CXMLData::WriteNodeEnd(file, 0, "FORM");
}

void CZelForm::WriteData(std::ostream& file, int depth) {
    std::vector<std::string> names;
    for (const auto& [name, property] : m_mapProperty)
        if (m_attrCheck.HasAttr(property->GetOrder())) names.push_back(name);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string text;
        GetPropA(name, text);
        CXMLData::WriteAttrStr(file, name, text, depth + 1);
    }
    names.clear();
    for (const auto& [name, event] : m_mapEvent)
        if (m_attrCheck.HasAttr(event->m_nID)) names.push_back(name);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        CXMLData::WriteAttrHeader(file, depth + 1, "EVENT", "NAME", name, false);
        CXMLData::WriteWide(file, CXMLData::Escape(m_mapEvent.at(name)->m_strScript));
        CXMLData::WriteNodeEnd(file, 0, "EVENT");
    }
}
