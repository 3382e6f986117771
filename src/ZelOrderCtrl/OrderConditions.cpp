// The order insurance conditions of the accounts: each account's condition file in the user
// folder, read once into a cache that every button of the library shares and that RELOADCOND
// refreshes, and the list tests the order checks make on it.
#include "OrderBtnBase.h"

#include "IZelFormVar.h"
#include "OrdCondMap.h"
#include "ZelCode/CodeTable.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelCommon/files/ZelPath.h"
#include "ZelUserInfo.h"

#include <strings.h>

namespace {

// By account, as the user's account list spells it.
std::map<std::string, std::unique_ptr<COrdCondMap>>& Cache() {
    static std::map<std::string, std::unique_ptr<COrdCondMap>> cache;
    return cache;
}

// An account typed in other letters or with blanks around it has the same file as the account
// of the list.
std::string ListSpelling(const ZelUserInfo* user, const std::string& account) {
    const ZelAccInfo* info = user ? user->FindAccount(account) : nullptr;
    return info ? info->Key() : account;
}

// The account must not lead the file name out of the user folder.
bool IsPlainFileName(const std::string& name) {
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return !name.empty();
}

std::string ConditionFile(const std::string& account) {
    return CEnvMgr::GetDataUserDir() + "/" + account + "ORDCOND.xml";
}

std::string WithoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

int CheckList(const COrdCondMap& map, const std::string& name, const std::string& value) {
    const std::set<std::string>* values = map.Find(name);
    if (!values || values->empty()) return -1;
    return values->count(value) ? 1 : 0;
}

} // namespace

COrdCondMap* CZelOrderBase::GetCondition(const std::string& account) {
    if (account.empty()) return nullptr;
    const std::string key = ListSpelling(GetUserInfo(), account);
    auto& cache = Cache();
    if (const auto found = cache.find(key); found != cache.end()) return found->second.get();
    if (IsPlainFileName(key)) {
        // An account without a file has no conditions; it is looked for again at the next order.
        if (!CRegularFile(CZelPath::Resolve(ConditionFile(key)).string()).IsOpen()) return nullptr;
        COrdCondMap* map = (cache[key] = std::make_unique<COrdCondMap>(m_kind.conditions)).get();
        LoadCondition(key);
        return map;
    }
    // No condition file can be found for such an account, so its orders cannot be checked.
    auto map = std::make_unique<COrdCondMap>(m_kind.conditions);
    map->SetFault(key + "ORDCOND.xml");
    return (cache[key] = std::move(map)).get();
}

void CZelOrderBase::LoadCondition(const std::string& account) {
    const std::string key = ListSpelling(GetUserInfo(), account);
    const auto found = Cache().find(key);
    if (found == Cache().end() || !IsPlainFileName(key)) return;
    COrdCondMap& map = *found->second;
    const std::string path = ConditionFile(key);
    // A file taken away since leaves the account without conditions.
    if (!CZelPath::Exists(path)) return;
    CXMLParser parser;
    // The reader reports a file that does not parse in its own box.
    const bool opened = parser.Open(path, true);
    const CXMLNode root = opened ? parser.GetRoot() : CXMLNode();
    if (!opened || strcasecmp(root.GetName().c_str(), "USRDEFDATA") != 0) {
        map.SetFault(path);
        return;
    }
    for (const CXMLNode& condition : root.ChildElements()) {
        const std::string name = condition.GetName();
        for (const CXMLNode& item : condition.ChildElements())
            if (strcasecmp(item.GetName().c_str(), "ITEM") == 0) map.Add(name, item.GetText());
    }
}

COrdCondMap* CZelOrderBase::ClearIndiCondition(const std::string& account) {
    const auto found = Cache().find(ListSpelling(GetUserInfo(), account));
    if (found == Cache().end()) return nullptr;
    found->second->Clear();
    return found->second.get();
}

void CZelOrderBase::UpdateMaps(const std::string& which) {
    if (which.empty()) {
        CPrompt::Show("No Account sent");
        return;
    }
    if (ClearIndiCondition(which)) LoadCondition(which);
}

void CZelOrderBase::ReleaseConditions() {
    Cache().clear();
}

void CZelOrderBase::ShowConditionFault(const COrdCondMap& map) {
    CPrompt::Show(CUtilLib::UTF8toANSI("下單保險設定檔無法使用，此帳號暫停下單：") + map.GetFault());
}

int CZelOrderBase::CheckCode(const COrdCondMap& map, const std::string& name, const std::string& code) {
    return CheckList(map, name, WithoutTrailingBlanks(code));
}

int CZelOrderBase::CheckCategory(const COrdCondMap& map, const std::string& name, const std::string& code) {
    return CheckList(map, name, CCodeTable::GetWanted("stock", code, "IndCode"));
}

int CZelOrderBase::CheckFCategory(const COrdCondMap& map, const std::string& name, const std::string& code) {
    return CheckList(map, name, CCodeTable::GetWanted("future", code, "Market"));
}

int CZelOrderBase::CheckOCategory(const COrdCondMap& map, const std::string& name, const std::string& code) {
    const std::string product = CCodeTable::GetWanted("option", code, "Market");
    const int listed = CheckList(map, name, product);
    // The index options of other series belong to TXO.
    if (listed == 0 && product.starts_with("TX")) return CheckList(map, name, "TXO");
    return listed;
}

int CZelOrderBase::SetConditionError(const std::string& line, ZelAskInfo& record) {
    record.m_strSendFlag.clear();
    IZelFormVar* message = nullptr;
    IsManagedFormVar("MESSAGE_OUT", message);
    for (auto entry = m_arrSendList.begin(); entry != m_arrSendList.end();) {
        if (*entry != line) {
            ++entry;
            continue;
        }
        if (message) message->SetStr(CUtilLib::UTF8toANSI("超過設定條件請參閱下單保險設定"), std::atoi(line.c_str()));
        entry = m_arrSendList.erase(entry);
    }
    // The server counts the lines as they come in the body: those left close up.
    for (size_t i = 0; i < m_arrSendList.size(); ++i)
        if (const auto kept = m_mapAskInfo.find(m_arrSendList[i]); kept != m_mapAskInfo.end())
            kept->second->m_nOrdinal = static_cast<int>(i);
    return static_cast<int>(m_arrSendList.size());
}
