// The order definitions file: the request and reply layouts of every order TR code, read by the
// first button of the process into a map that every button of the library shares.
#include "OrderBtnBase.h"

#include "ZelCommon/EnvMgr.h"
#include "ZelCommon/XMLParser.h"

#include <strings.h>

#include <cstdlib>

namespace {

// One per library (the code is linked into each button library with hidden symbols).
CZelRequestMap& Definitions() {
    static CZelRequestMap definitions;
    return definitions;
}

bool Is(const std::string& name, const char* wanted) {
    return strcasecmp(name.c_str(), wanted) == 0;
}

int Number(const std::string& text) {
    return std::atoi(text.c_str());
}

// An ITEM, CONST or SKIP child of a record; false for an item to leave out (USE not "Y") and
// for any other element.
bool ReadItem(const CXMLNode& element, ZelItem& item) {
    const std::string name = element.GetName();
    if (Is(name, "ITEM")) {
        item.m_strName = element.GetText();
        bool use = true;
        for (const auto& [attr, value] : element.GetAttrs()) {
            if (Is(attr, "LEN")) {
                item.m_nLen = Number(value);
            } else if (Is(attr, "TYPE")) {
                item.m_nType = Number(value);
                // Fixed-width types imply their length; a LEN written after TYPE still wins.
                if (item.m_nType == 1 || item.m_nType == 2) item.m_nLen = 4;
                if (item.m_nType == 3) item.m_nLen = 8;
            } else if (Is(attr, "USE")) {
                use = Is(value, "Y");
            }
        }
        return use;
    }
    if (Is(name, "CONST")) {
        item.m_nType = 10;
        item.m_strName = element.GetText();
        for (const auto& [attr, value] : element.GetAttrs()) {
            if (Is(attr, "LEN"))
                item.m_nLen = Number(value);
            else if (Is(attr, "TYPE"))
                item.m_nType = Number(value) + 10;
            else if (Is(attr, "VALUE"))
                item.m_strValue = value;
        }
        return true;
    }
    if (Is(name, "SKIP")) {
        item.m_nType = 1000;
        item.m_strName = "SKIP";
        for (const auto& [attr, value] : element.GetAttrs())
            if (Is(attr, "LEN")) item.m_nLen = Number(value);
        return true;
    }
    return false; // RTDATA and anything else
}

} // namespace

const CZelRequestMap& CZelOrderBase::GetOrderDefinitions() {
    return Definitions();
}

void CZelOrderBase::ReleaseOrderDefinitions() {
    Definitions().clear();
}

void CZelOrderBase::LoadOrderXML() {
    if (!Definitions().empty()) return;
    CXMLParser parser;
    if (!parser.Open(CEnvMgr::GetRequestDir() + "/" + m_kind.orderFile, true)) return;
    m_xmlTraverse.ClearHandlers();
    auto& elements = m_xmlTraverse.ElementHandlers();
    auto& attributes = m_xmlTraverse.AttrHandlers();
    elements["REQUEST"] = &CZelOrderBase::hdlRequest;
    attributes["REQUEST"] = &CZelOrderBase::hdlAttrRequest;
    elements["REQUEST.IN"] = nullptr;
    elements["REQUEST.IN.RECORD"] = &CZelOrderBase::hdlRequestInRecord;
    attributes["REQUEST.IN.RECORD"] = &CZelOrderBase::hdlAttrRequestInRecord;
    elements["REQUEST.OUT"] = nullptr;
    elements["REQUEST.OUT.RECORD"] = &CZelOrderBase::hdlRequestOutRecord;
    attributes["REQUEST.OUT.RECORD"] = &CZelOrderBase::hdlAttrRequestOutRecord;
    if (CXMLNode root = parser.GetRoot()) m_xmlTraverse.TraverseNode(root, "");
    m_pCurRequest = nullptr;
    m_pDuplicate.reset();
    m_curRecord = ZelRecord();
}

void CZelOrderBase::hdlRequest(std::string&, std::string&, uint32_t&, uint32_t&) {
    m_xmlTraverse.Traverse();
}

void CZelOrderBase::hdlAttrRequest(std::string&, std::string&, uint32_t&, uint32_t&) {
    auto request = std::make_unique<ZelRequest>();
    for (const auto& [attr, value] : m_xmlTraverse.GetCurrentNode().GetAttrs()) {
        if (Is(attr, "CODE"))
            request->m_strCode = value;
        else if (Is(attr, "NAME"))
            request->m_strName = value;
        else if (Is(attr, "TYPE"))
            request->m_nType = Number(value);
        else if (Is(attr, "ENCRYPT"))
            request->m_nEncrypt = Number(value);
        else if (Is(attr, "CERTUSE"))
            request->m_nCertUse = Number(value);
        else if (Is(attr, "MIDHDR"))
            request->m_nMidHdr = Number(value);
        else if (Is(attr, "USENEXTPREV"))
            request->m_nUseNextPrev = Number(value);
    }
    m_pCurRequest = request.get();
    auto [entry, added] = Definitions().try_emplace(request->m_strCode);
    if (added) {
        entry->second = std::move(request);
        m_pDuplicate.reset();
    } else {
        // The first definition of a code stays; the later one is read and dropped.
        m_pDuplicate = std::move(request);
    }
}

void CZelOrderBase::hdlAttrRequestInRecord(std::string&, std::string&, uint32_t&, uint32_t&) {
    m_curRecord = ZelRecord();
    for (const auto& [attr, value] : m_xmlTraverse.GetCurrentNode().GetAttrs()) {
        if (Is(attr, "TYPE"))
            m_curRecord.m_nType = Number(value);
        else if (Is(attr, "LEN"))
            m_curRecord.m_strLen = value;
        else if (Is(attr, "LENTYPE"))
            m_curRecord.m_nLenType = Number(value);
    }
}

void CZelOrderBase::hdlAttrRequestOutRecord(std::string& name, std::string& text, uint32_t& word1,
                                            uint32_t& word2) {
    hdlAttrRequestInRecord(name, text, word1, word2);
}

void CZelOrderBase::ReadRecordItems(std::vector<ZelRecord>& records) {
    for (const CXMLNode& element : m_xmlTraverse.GetCurrentNode().GetChildElements()) {
        ZelItem item;
        if (ReadItem(element, item)) m_curRecord.m_arrItem.push_back(std::move(item));
    }
    records.push_back(std::move(m_curRecord));
    m_curRecord = ZelRecord();
}

void CZelOrderBase::hdlRequestInRecord(std::string&, std::string&, uint32_t&, uint32_t&) {
    if (m_pCurRequest) ReadRecordItems(m_pCurRequest->m_arrInRecord);
}

void CZelOrderBase::hdlRequestOutRecord(std::string&, std::string&, uint32_t&, uint32_t&) {
    if (m_pCurRequest) ReadRecordItems(m_pCurRequest->m_arrOutRecord);
}
