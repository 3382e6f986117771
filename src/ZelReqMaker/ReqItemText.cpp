// What an item's text says: the node label, the stored length and the declaration parser.
#include "ZelReqMaker/ZelReqMakerDlg.h"

#include "ZelReqMaker/ItemTypes.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The label format of a type, "%s" the name (or a constant's value) and "%d" the length.
const char* LabelFormat(int type) {
    switch (type) {
    case 1: return "%s  L(%d)";
    case 2: return "%s  UL(%d)";
    case 3: return "%s  D(%d)";
    case 4: return "%s  S(%d)";
    case 5: return "%s  VS";
    case 8: return "%s  VZS";
    case 6: return "%s  DT(%d)";
    case 7: return "%s  TM(%d)";
    case 11: return "%s  C-L(%d)";
    case 12: return "%s  C-UL(%d)";
    case 13: return "%s  C-D(%d)";
    case 14: return "%s  C-S(%d)";
    case kSkipType: return "SKIP  (%d)";
    default: return nullptr;
    }
}

std::vector<std::string> DeclarationTokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '[' || c == ']' || c == '"') {
            if (!token.empty()) tokens.push_back(std::move(token));
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    return tokens;
}

bool Keyword(const std::string& token, const char* word) {
    return strcasecmp(token.c_str(), word) == 0;
}

} // namespace

std::string CZelReqMakerDlg::GetItemTypeString(const ZelItem& item) {
    const char* format = LabelFormat(item.m_nType);
    if (!format) return {};
    // A constant given only by its value is shown by that value.
    const bool constant = item.m_nType > 10 && item.m_nType < kSkipType;
    const std::string& text = constant && item.m_strName.empty() ? item.m_strValue : item.m_strName;
    char label[512];
    if (item.m_nType == kSkipType)
        std::snprintf(label, sizeof label, format, item.m_nLen);
    else
        std::snprintf(label, sizeof label, format, text.c_str(), item.m_nLen);
    return label;
}

int CZelReqMakerDlg::ItemLength(int type, const std::string& lenField) {
    switch (type % 10) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 4;
    case 3:
        return 8;
    default:
        return std::atoi(lenField.c_str());
    }
}

void CZelReqMakerDlg::ParseItem(ZelItem& item) {
    const std::vector<std::string> tokens = DeclarationTokens(item.m_strName);
    if (tokens.empty()) return;
    bool constant = false;
    int type = -1;
    int length = 0;
    std::string name;
    std::string value;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (Keyword(token, "const")) {
            constant = true;
        } else if (Keyword(token, "int") || Keyword(token, "long")) {
            // An int is packed as a long: a Long of length 0 would shift every later field.
            type = 1;
            length = 4;
        } else if (Keyword(token, "char")) {
            type = 4;
        } else if (Keyword(token, "double")) {
            type = 3;
            length = 8;
        } else if (Keyword(token, "skip")) {
            type = kSkipType;
            name = "skip";
        } else if (name.empty()) {
            name = token;
        } else if (token == "=") {
            if (i + 1 < tokens.size()) value = tokens[i + 1];
            break;
        } else {
            length = std::atoi(token.c_str());
        }
    }
    item.m_nType = type + (constant ? 10 : 0);
    item.m_nLen = length;
    item.m_strName = name;
    item.m_strValue = value;
}

int CZelReqMakerDlg::CheckItemDup(const ZelItem& item) const {
    if (!m_pWorkRequest || (item.m_nType > 10 && item.m_strName.empty())) return 0;
    for (const auto* records : {&m_pWorkRequest->m_arrInRecord, &m_pWorkRequest->m_arrOutRecord})
        for (const ZelRecord& record : *records)
            for (const ZelItem& other : record.m_arrItem)
                if (other.m_strName == item.m_strName) return 1;
    return 0;
}
