// The list control's properties and its column table in the form file.

#include "ZelListCtrl.h"

#include "IZelForm.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/xml/XMLData.h"
#include "ZelCommon/xml/XMLNode.h"
#include "ZelCtrls/CtrlFactories.h"
#include "ZelCtrls/base/ControlFault.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

ZEL_CTRLS_FACTORY(ZelListCtrl, CZelListCtrl)

namespace {

// A decimal number the way "%d" reads it: leading blanks, a sign, digits; 0 without digits.
// Out-of-range values saturate instead of wrapping.
int ReadDecimal(const std::string& text) {
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX || (errno == ERANGE && value > 0)) return INT_MAX;
    if (value < INT_MIN || (errno == ERANGE && value < 0)) return INT_MIN;
    return static_cast<int>(value);
}

bool EqualsNoCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace

CDefaultMap& CZelListCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelListCtrl::CZelListCtrl() {
    m_strClassName = "ZelListCtrl";
    CPropertyMap& map = m_mapProperty;
    using C = CZelListCtrl;
    AddProperty(map, PT_COLOR, "SELFORECOLOR", &C::getSelForeColor, &C::setSelForeColor);
    AddProperty(map, PT_COLOR, "SELBACKCOLOR", &C::getSelBackColor, &C::setSelBackColor);
    AddProperty(map, PT_COLOR, "HEADCOLOR", &C::getHeadColor, &C::setHeadColor, AS_REDRAW);
    AddProperty(map, PT_COLOR, "BORDERCOLOR", &C::getBorderColor, &C::setBorderColor, AS_REDRAW);
    AddProperty(map, PT_BOOL, "FLAT", &C::getFlat, &C::setFlat, AS_RECREATE);
    AddProperty(map, PT_BOOL, "HBORDER", &C::getHBorder, &C::setHBorder, AS_RECREATE);
    AddProperty(map, PT_INT, "ITEM.WIDTH", &C::getItemWidth, &C::setItemWidth);
    AddProperty(map, PT_STRING, "ITEM.HEAD", &C::getItemHead, &C::setItemHead);
    AddProperty(map, PT_STRING, "ITEM.FORMVAR", &C::getItemFormVar, &C::setItemFormVar);
    AddProperty(map, PT_STRING, "ITEM.FORMVAR2", &C::getItemFormVar2, &C::setItemFormVar2);
    AddProperty(map, PT_STRING, "ITEM.FORMAT", &C::getItemFormat, &C::setItemFormat);
    AddProperty(map, PT_CHOICE, "ITEM.ALIGN", &C::getItemAlign, &C::setItemAlign, AS_NONE, "");
    AddProperty(map, PT_COLOR, "ITEM.FORECOLOR", &C::getItemForeColor, &C::setItemForeColor);
    AddProperty(map, PT_COLOR, "ITEM.BACKCOLOR", &C::getItemBackColor, &C::setItemBackColor);
    AddProperty(map, PT_COLOR, "ITEM.BACKCOLOR2", &C::getItemBackColor2, &C::setItemBackColor2);
    AddProperty(map, PT_STRING, "ITEM.BORDER", &C::getItemBorder, &C::setItemBorder);
    AddProperty(map, PT_STRING, "ITEM.FORECOND", &C::getItemForeCond, &C::setItemForeCond);
    AddProperty(map, PT_INT, "COLUMNS", &C::getColumns, &C::setColumns, AS_RECREATE);
    AddProperty(map, PT_DATASET, "ITEMS", &C::getItems, &C::setItems, AS_RECREATE);
    AddEvent(m_mapEvent, "DBLCLICK", "", "(strRow, strCol, strRealCol)");
    AddEvent(m_mapEvent, "CLICK", "", "(strRow, strCol, strRealCol)");
    SetDefaultValue(ClassDefaults());
}

CZelListCtrl::~CZelListCtrl() {
    // The window draws through this object: it goes before the columns do.
    delete m_pWnd.data();
}

void CZelListCtrl::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

// ---- columns ----

const CListItem* CZelListCtrl::LookupColumn(const std::string& name) const {
    std::string inside;
    const size_t open = name.find('[');
    const size_t close = open == std::string::npos ? std::string::npos : name.find(']', open);
    if (close != std::string::npos) inside = name.substr(open + 1, close - open - 1);
    const int index = ReadDecimal(inside);
    if (index < 0 || index >= static_cast<int>(m_arrItems.size())) {
        CPrompt::Show(name + "[" + inside + "]" + " Invalid index in CListCtrl");
        return nullptr;
    }
    return &m_arrItems[static_cast<size_t>(index)];
}

CListItem* CZelListCtrl::LookupColumn(const std::string& name) {
    return const_cast<CListItem*>(std::as_const(*this).LookupColumn(name));
}

void CZelListCtrl::MarkColumnsWritten() {
    SetAttrFlag(PT_DATASET, "ITEMS", true);
}

IZelFormVar* CZelListCtrl::BindFormVar(const std::string& name) const {
    return m_pForm && !name.empty() ? m_pForm->GetFormVar(name.c_str()) : nullptr;
}

std::string CZelListCtrl::FullName(IZelFormVar* var) {
    return var ? var->GetFullName() : std::string();
}

void CZelListCtrl::DeleteFormVar(const std::string& formVarName) {
    auto unbind = [&formVarName](IZelFormVar*& var) {
        if (var && var->GetFullName() == formVarName) var = nullptr;
    };
    for (CListItem& item : m_arrItems) {
        unbind(item.m_pFormVar);
        unbind(item.m_pFormVar2);
        unbind(item.m_pForeCond);
    }
}

// Column accessors: a found column is read or written; a missing one has shown its message
// and is left alone.
#define ZEL_LIST_COLUMN_SETTER(Setter, Type, Expression)                                                     \
    void CZelListCtrl::Setter(const std::string& name, Type value) {                                         \
        CListItem* item = LookupColumn(name);                                                                \
        if (!item) return;                                                                                   \
        Expression;                                                                                          \
        MarkColumnsWritten();                                                                                \
    }

ZEL_LIST_COLUMN_SETTER(setItemWidth, int, item->m_nWidth = value)
ZEL_LIST_COLUMN_SETTER(setItemHead, const std::string&, item->m_strHead = value)
ZEL_LIST_COLUMN_SETTER(setItemFormVar, const std::string&, item->m_pFormVar = BindFormVar(value))
ZEL_LIST_COLUMN_SETTER(setItemFormVar2, const std::string&, item->m_pFormVar2 = BindFormVar(value))
ZEL_LIST_COLUMN_SETTER(setItemFormat, const std::string&, item->m_strFormat = value)
ZEL_LIST_COLUMN_SETTER(setItemAlign, int, item->m_nAlign = value)
ZEL_LIST_COLUMN_SETTER(setItemForeColor, const CFormColor&, item->m_foreColor = value)
ZEL_LIST_COLUMN_SETTER(setItemBackColor, const CFormColor&, item->m_backColor = value)
ZEL_LIST_COLUMN_SETTER(setItemBackColor2, const CFormColor&, item->m_backColor2 = value)
ZEL_LIST_COLUMN_SETTER(setItemBorder, const std::string&, item->m_strBorder = value)
ZEL_LIST_COLUMN_SETTER(setItemForeCond, const std::string&, item->m_pForeCond = BindFormVar(value))
#undef ZEL_LIST_COLUMN_SETTER

int CZelListCtrl::getItemWidth(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? item->m_nWidth : 100;
}
std::string CZelListCtrl::getItemHead(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? item->m_strHead : std::string();
}
std::string CZelListCtrl::getItemFormVar(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? FullName(item->m_pFormVar) : std::string();
}
std::string CZelListCtrl::getItemFormVar2(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? FullName(item->m_pFormVar2) : std::string();
}
std::string CZelListCtrl::getItemFormat(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? item->m_strFormat : std::string();
}
int CZelListCtrl::getItemAlign(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? item->m_nAlign : 0;
}
CFormColor CZelListCtrl::getItemForeColor(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? item->m_foreColor : CListItem().m_foreColor;
}
CFormColor CZelListCtrl::getItemBackColor(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? item->m_backColor : CListItem().m_backColor;
}
CFormColor CZelListCtrl::getItemBackColor2(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? item->m_backColor2 : CListItem().m_backColor2;
}
std::string CZelListCtrl::getItemBorder(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? item->m_strBorder : CListItem().m_strBorder;
}
std::string CZelListCtrl::getItemForeCond(const std::string& name) const {
    const CListItem* item = LookupColumn(name);
    return item ? FullName(item->m_pForeCond) : std::string();
}

int CZelListCtrl::getColumns(const std::string&) const {
    // The table itself is the count: columns that a file's ITEM elements added are counted too.
    return static_cast<int>(m_arrItems.size());
}

void CZelListCtrl::setColumns(const std::string&, int columns) {
    const size_t count = static_cast<size_t>(std::clamp(columns, 0, kMaxColumns));
    if (count < m_arrItems.size()) m_arrItems.resize(count);
    while (m_arrItems.size() < count) {
        CListItem item;
        item.m_strHead = "TITLE" + std::to_string(m_arrItems.size());
        m_arrItems.push_back(std::move(item));
    }
}

std::string CZelListCtrl::getItems(const std::string&) const {
    // The name of the designer's dialog that edits the column table.
    return "ListCtrlItemSet";
}
void CZelListCtrl::setItems(const std::string&, const std::string&) {}

// ---- control-wide properties ----

CFormColor CZelListCtrl::getSelForeColor(const std::string&) const {
    return m_selForeColor;
}
void CZelListCtrl::setSelForeColor(const std::string&, const CFormColor& color) {
    m_selForeColor = color;
}
CFormColor CZelListCtrl::getSelBackColor(const std::string&) const {
    return m_selBackColor;
}
void CZelListCtrl::setSelBackColor(const std::string&, const CFormColor& color) {
    m_selBackColor = color;
}
CFormColor CZelListCtrl::getHeadColor(const std::string&) const {
    return m_headColor;
}
void CZelListCtrl::setHeadColor(const std::string&, const CFormColor& color) {
    m_headColor = color;
}
CFormColor CZelListCtrl::getBorderColor(const std::string&) const {
    return m_borderColor;
}
void CZelListCtrl::setBorderColor(const std::string&, const CFormColor& color) {
    m_borderColor = color;
}
int CZelListCtrl::getFlat(const std::string&) const {
    return m_bFlat;
}
void CZelListCtrl::setFlat(const std::string&, int flat) {
    m_bFlat = flat;
}
int CZelListCtrl::getHBorder(const std::string&) const {
    return m_bHBorder;
}
void CZelListCtrl::setHBorder(const std::string&, int hborder) {
    m_bHBorder = hborder;
}

// ---- the column table in the form file ----

bool CZelListCtrl::WriteDataHook(std::ostream& file, const CBaseProperty& property, int depth) {
    const std::string& name = property.GetName();
    // Column properties live inside the ITEM elements written under ITEMS.
    if (name.find("ITEM.") != std::string::npos) return true;
    if (name != "ITEMS") return false;
    for (size_t i = 0; i < m_arrItems.size(); ++i) {
        CListItem& item = m_arrItems[i];
        const int level = depth + 1;
        CXMLData::WriteHeader(file, depth, 1, "ITEM", {{"IDX", std::to_string(i)}});
        CXMLData::WriteAttrStr(file, "HEAD", item.m_strHead, level);
        CXMLData::WriteAttrStr(file, "WIDTH", std::to_string(item.m_nWidth), level);
        if (item.m_pFormVar) CXMLData::WriteAttrStr(file, "FORMVAR", item.m_pFormVar->GetFullName(), level);
        if (item.m_pFormVar2)
            CXMLData::WriteAttrStr(file, "FORMVAR2", item.m_pFormVar2->GetFullName(), level);
        if (!item.m_strFormat.empty()) CXMLData::WriteAttrStr(file, "FORMAT", item.m_strFormat, level);
        CXMLData::WriteAttrStr(file, "ALIGN", std::to_string(item.m_nAlign), level);
        CXMLData::WriteAttrStr(file, "FORECOLOR", item.m_foreColor.toString(), level);
        CXMLData::WriteAttrStr(file, "BACKCOLOR", item.m_backColor.toString(), level);
        CXMLData::WriteAttrStr(file, "BACKCOLOR2", item.m_backColor2.toString(), level);
        CXMLData::WriteAttrStr(file, "BORDER", item.m_strBorder, level);
        if (item.m_pForeCond)
            CXMLData::WriteAttrStr(file, "FORECOND", item.m_pForeCond->GetFullName(), level);
        CXMLData::WriteNodeEnd(file, level, "ITEM");
    }
    return true;
}

bool CZelListCtrl::ReadDataHook(const CXMLNode& node) {
    if (node.GetType() != CXMLNode::Element || !EqualsNoCase(node.GetName(), "ITEM")) return false;
    const CXMLNode::Attributes attributes = node.GetAttrs();
    if (attributes.empty()) NoteControlFault(m_pForm, "cell must have more than one attribute.");
    int index = 0;
    for (const auto& [attribute, value] : attributes) {
        if (!EqualsNoCase(attribute, "IDX")) continue;
        index = ReadDecimal(value);
        if (index < 0 || index >= kMaxColumns) {
            // Refused rather than allocated: a column index from a file is capped.
            NoteControlFault(m_pForm, "ITEM IDX[" + value + "]" + " Invalid index in CListCtrl");
            return true;
        }
        if (m_arrItems.size() <= static_cast<size_t>(index))
            m_arrItems.resize(static_cast<size_t>(index) + 1);
        m_arrItems[static_cast<size_t>(index)] = CListItem();
    }
    // Columns read from a file are written back with the form.
    MarkColumnsWritten();
    const std::string prefix = "ITEM[" + std::to_string(index) + "].";
    for (const CXMLNode& child : node.ChildElements())
        SetPropA(prefix + child.GetName(), child.GetText());
    return true;
}
