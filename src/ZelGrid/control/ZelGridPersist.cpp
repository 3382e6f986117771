// The grid control in the form file: its CONTROL element with one CELL child for every cell a
// designer changed, the record of what the file said of each cell, and the resetting of cells.
//
// Values go through the XML writer, which escapes them, and come back decoded by the reader,
// so any cell text reads back as it was written.
#include "../cells/GridCellBase.h"
#include "IZelFormVar.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/xml/XMLData.h"
#include "ZelCommon/xml/XMLNode.h"
#include "ZelCtrls/base/ControlFault.h"
#include "ZelGridCtrl.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace {

std::string IndexText(int left, int top, int right, int bottom) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", left, top, right, bottom);
    return text;
}

std::string CellKey(int left, int top, int right, int bottom, const std::string& attr) {
    return "CELL[" + IndexText(left, top, right, bottom) + "]." + attr;
}

// A cell colour left at "the default" takes the default cell's.
COLORREF Resolved(const CFormColor& colour, const CFormColor& fallback) {
    const COLORREF rgb = colour.GetRGBColor();
    return rgb == CLR_DEFAULT ? fallback.GetRGBColor() : rgb;
}

std::string FullName(IZelFormVar* var) {
    return var ? var->GetFullName() : std::string();
}

} // namespace

void CZelGridCtrl::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, m_defProperty);
}

int CZelGridCtrl::CheckUserSaveProp() {
    std::string text;
    if (m_bUseColItemSet && !m_bUserGridSave) text = "UserGridSave Property Value is \"FALSE\"";
    if (m_bUserGridSave && getSaveRow("SAVEROWS").empty()) text += "SaveRows Property Value is Empty";
    if (text.empty()) return 1;
    CPrompt::Show(text);
    return 0;
}

void CZelGridCtrl::WriteData(std::ostream& file, int depth) {
    CheckUserSaveProp();
    CXMLData::WriteHeader(file, depth, 1, "CONTROL",
                          {{"TYPE", GetControlClass()}, {"NAME", GetControlName()}});
    std::unordered_set<std::string> done;
    for (const std::string& name : m_arrPropertyOrder) {
        const CBaseProperty& property = *m_mapProperty.at(name);
        if (!done.insert(name).second || name.find('.') != std::string::npos) continue;
        if (name == "CELLWIDTH") {
            // The widths the grid shows now, whatever was set.
            std::string widths;
            for (int col = 0; col < GetColumnCount(); ++col)
                widths += (col ? "," : "") + std::to_string(GetColumnWidth(col));
            CXMLData::WriteAttrStr(file, name, widths, depth + 1);
            continue;
        }
        if (!m_attrCheck.HasAttr(property.GetOrder()) || property.GetType() == PT_METHOD) continue;
        std::string text;
        GetPropA(name, text);
        CXMLData::WriteAttrStr(file, name, text, depth + 1);
    }
    WriteDataHook(file, nullptr, depth + 1);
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

bool CZelGridCtrl::WriteDataHook(std::ostream& file, const CBaseProperty*, int depth) {
    for (int col = 0; col < GetColumnCount(); ++col)
        for (int row = 0; row < GetRowCount(); ++row) {
            const CGridCellBase* cell = GetCell(row, col);
            if (!cell || !cell->IsModified()) continue;
            if (m_bQueryResult &&
                std::find(m_arrSaveRow.begin(), m_arrSaveRow.end(), row) == m_arrSaveRow.end())
                continue;
            CRect range{col, row, col, row};
            const CCellID owner = GetMergeCellID(row, col);
            const CGridCellBase* origin = GetCell(owner.row, owner.col);
            if (origin && origin->IsMergeOrigin()) {
                const CCellRange& area = origin->GetMergeArea();
                range = {area.GetMinCol(), area.GetMinRow(), area.GetMaxCol(), area.GetMaxRow()};
                // Reading any element of a block sets its first cell, so every element carries
                // what the block shows; a covered cell's own (hidden) settings would overwrite it.
                cell = origin;
            }
            WriteCellProp(file, cell, range, depth, false);
        }
    return true;
}

void CZelGridCtrl::WriteCellProp(std::ostream& file, const CGridCellBase* cell, const CRect& range, int depth,
                                 bool tailRelative) {
    if (!cell) return;
    const int tailShift = tailRelative ? GetRowCount() - GetFixedTailRowCount() : 0;
    const std::string index =
        IndexText(range.left, range.top - tailShift, range.right, range.bottom - tailShift);
    const int row = range.top;
    const bool merged = range.left != range.right || range.top != range.bottom;
    const CGridDefaultCell* def = GetDefaultCell(false, false);
    const auto child = [&file, depth](const std::string& tag, const std::string& value) {
        CXMLData::WriteAttrStr(file, tag, value, depth + 1);
    };

    CXMLData::WriteAttrHeader(file, depth, "CELL", "IDX", index, true);
    child("ORGROWCOL", index);
    const std::string text = cell->GetText();
    if (!text.empty() || merged) child("TEXT", text);
    if (const std::string var = FullName(cell->GetFormVar()); !var.empty()) {
        child("FORMVAR", var);
        child("STARTIDX", std::to_string(cell->GetStartIndex()));
        child("ENDIDX", std::to_string(cell->GetEndIndex()));
        child("INC", std::to_string(cell->GetInc()));
        child("INCHORZ", std::to_string(cell->GetIncHorz()));
    }
    if (const std::string format = cell->GetStrFormat(); !format.empty()) child("FORMAT", format);
    if (const std::string var = FullName(cell->GetBackCond()); !var.empty()) child("BACKCOND", var);
    if (const std::string var = FullName(cell->GetForeCond()); !var.empty()) child("FORECOND", var);
    if (row >= GetFixedRowCount() &&
        Resolved(cell->GetBackClr(), def->GetBackClr()) != def->GetBackClr().GetRGBColor())
        child("BACKCOLOR", cell->GetBackClr().toString());
    if (Resolved(cell->GetTextClr(), def->GetTextClr()) != def->GetTextClr().GetRGBColor())
        child("FORECOLOR", cell->GetTextClr().toString());
    const std::uint32_t format = cell->GetFormat();
    if (format & DT_CENTER)
        child("ALIGN", "1");
    else if (format & DT_RIGHT)
        child("ALIGN", "2");
    if (const std::string tip = cell->GetToolTip(); !tip.empty()) child("TOOLTIP", tip);
    if (cell->IsTrackFocusCell()) {
        int first = -1;
        int last = -1;
        cell->GetFocusColumn(first, last);
        child("TRACKRANGE", std::to_string(first) + "," + std::to_string(last));
        if (row >= GetFixedRowCount()) child("TRACKCOLOR", cell->GetTrackColor().toString());
    }
    if (cell->GetGridLines() != def->GetGridLines()) child("BORDER", std::to_string(cell->GetGridLines()));
    if (const int type = CellTypeCode(cell); type > 0) child("TYPE", std::to_string(type));
    if (const std::string info = cell->GetCellTypeInfo(); !info.empty()) child("TYPEINFO", info);
    if (const std::string var = FullName(cell->GetCellDND()); !var.empty()) child("DND", var);
    if (const std::string var = FullName(cell->GetCellDNDEx()); !var.empty()) child("DNDEX", var);
    if (const std::string info = cell->GetCellDDEInfo(); !info.empty()) child("DDEINFO", info);
    if (cell->GetMultiLine()) child("MULTILINE", "1");
    if (cell->GetUnsup5()) child("UNSUP5", "1");
    CXMLData::WriteNodeEnd(file, depth, "CELL");
}

bool CZelGridCtrl::ReadDataHook(const CXMLNode& node) {
    if (node.GetType() != CXMLNode::Element || strcasecmp(node.GetName().c_str(), "CELL") != 0) return false;
    std::string index;
    CRect block;
    const CXMLNode::Attributes attributes = node.GetAttrs();
    if (attributes.empty()) NoteControlFault(m_pForm, "cell must have more than 1 attribute");
    for (const auto& [attribute, value] : attributes) {
        if (strcasecmp(attribute.c_str(), "IDX") != 0) continue;
        index = value;
        SetPropA("CELL[" + value + "].IDX", value);
        block = GetIndex("[" + value + "]");
    }
    std::vector<CDefAttrItem> items;
    for (const CXMLNode& child : node.ChildElements()) {
        // Cells the grid does not have (a file written for a bigger grid) are skipped.
        if (!GetCell(block.top, block.left)) continue;
        const std::string attr = child.GetName();
        const std::string name = CellKey(block.left, block.top, block.right, block.bottom, attr);
        const std::string value = child.GetText();
        SetPropA(name, value);
        items.push_back({attr, name, value});
    }
    m_mapDefAttr[index] = std::move(items);
    return true;
}

void CZelGridCtrl::InitCellProp(int row, int col, bool keep) {
    const auto set = [this, row, col, keep](const std::string& attr, const std::string& reset) {
        const std::string name = CellKey(col, row, col, row, attr);
        std::string value = reset;
        if (keep) GetPropA(name, value);
        SetPropA(name, value);
    };
    SetPropA(CellKey(col, row, col, row, "IDX"), IndexText(col, row, col, row));
    set("BACKCOLOR", "8,0,0,0");
    set("FORECOLOR", "2,0,0,0");
    set("BACKCOND", "");
    set("FORECOND", "");
    const CCellRange selected = GetSelectedCellRange();
    if (static_cast<long>(selected.GetMaxCol() - selected.GetMinCol() + 1) *
            (selected.GetMaxRow() - selected.GetMinRow() + 1) >=
        1) {
        for (const char* attr : {"DND", "TEXT", "FORMVAR", "FORMAT"})
            set(attr, "");
        set("STARTIDX", "0");
        set("INC", "1");
        set("DNDEX", "");
        set("ORGROWCOL", "");
    }
    set("ENDIDX", "0");
    if (GetFrameFocusCell()) {
        set("TRACKRANGE", "-1,-1");
        set("TRACKCOLOR", "0,0,0,0");
    }
    set("ALIGN", "0");
    set("BORDER", "3");
    set("TYPE", "0");
    for (const char* attr : {"TYPEINFO", "TOOLTIP", "SELECTED", "DDEINFO", "MULTILINE", "UNSUP5"})
        set(attr, "");
}

void CZelGridCtrl::RemoveAllCellProp() {
    for (std::uint16_t saved : m_arrSaveRow) {
        const int row = saved;
        if (row >= GetRowCount()) continue;
        for (int col = 0; col < GetColumnCount(); ++col) {
            InitCellProp(row, col, false);
            SetModified(true, row, col);
            if (GetItemState(row, col) & GVIS_FIXEDROW)
                SetItemBkColour(row, col, CFormColor(GetSys3DFaceColor()));
        }
    }
    for (int row = std::max(GetRowCount() - GetFixedTailRowCount(), 0); row < GetRowCount(); ++row)
        for (int col = 0; col < GetColumnCount(); ++col) {
            const CGridCellBase* cell = GetCell(row, col);
            if (!cell || !cell->IsFixedRow() || row <= GetFixedRowCount()) continue;
            InitCellProp(row, col, false);
            SetModified(true, row, col);
        }
    MoveFixedTailRow();
    Refresh();
}

void CZelGridCtrl::RecoverCellProp() {
    for (const auto& [index, items] : m_mapDefAttr)
        for (const CDefAttrItem& item : items)
            SetPropA(item.m_strName, item.m_strValue);
}

void CZelGridCtrl::ReplaceCellProp(const std::string& source, const std::string& target) {
    const auto it = m_mapDefAttr.find(source);
    if (it == m_mapDefAttr.end()) return;
    for (const CDefAttrItem& item : it->second)
        SetPropA("CELL[" + target + "]." + item.m_strAttr, item.m_strValue);
}
