// Topic start and stop: a hot link's topic gets a fresh query copy and sends its request through
// the main program; the reply registers the topic's real-time keys, its last stop releases them.
#include "ZelDDEMgr.h"

#include "DdeTopic.h"
#include "IZelMainProc.h"
#include "RequestInfo.h"
#include "ZelCommon/UtilLib.h"
#include "ZelDDEPlugIn.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

void CZelDDEMgr::OnTopicStart(const std::string& topic) {
    const CDdeTopic parts = CDdeTopic::Split(topic);
    const std::string tr = FindQueryTR(parts.group, parts.nome);
    std::unique_ptr<CTRQuery> copy;
    if (!LoadQuery(parts.group, parts.nome, copy)) return;
    // Every start replaces the copy: its values start empty and the reply posts them all again.
    CTRQuery& query = *(m_state.m_mapTopicQuery[parts.key] = std::move(copy));
    auto inCode = m_mapInCode.find(tr);
    if (inCode == m_mapInCode.end()) {
        qWarning("ZelDDE: There is no INCODE value.");
        return;
    }
    std::vector<uint8_t> input;
    const int length = BuildInputRecord(query.m_mapInItems, parts.code, input, inCode->second);
    if (length < 0) {
        qWarning("ZelDDE: the input record of %s needs more than %zu bytes; nothing sent", tr.c_str(),
                 kMaxInputRecord);
        return;
    }
    if (!m_pMainProc || !m_window) return;
    CRequestInfo request;
    request.m_nID = 0;
    request.m_hReplyWnd = m_window->GetHwnd();
    request.m_strTrCode = tr;
    request.m_nSequence = 0;  // the reply comes back as copy-data 5 under the plain TR code
    m_pMainProc->SendRequest(&request, input.data(), length);
}

int CZelDDEMgr::BuildInputRecord(const CTRQuery::Items& items, const std::string& code, std::vector<uint8_t>& out,
                                 const std::string& inCodeName) {
    out.clear();
    size_t total = 0;
    for (const auto& [number, item] : items) {
        if (item.m_nLength < 0) return -1;
        total += static_cast<size_t>(item.m_nLength);
    }
    if (total > kMaxInputRecord) return -1;
    out.assign(total + 1, 0);  // one zero byte after the record, as the request expects text to end
    const std::string trimmed = TrimRight(code);
    std::string value;
    size_t at = 0;
    for (const auto& [number, item] : items) {
        const std::string& name = item.m_strName;
        if (name == inCodeName) {
            value = code;
        } else if (name == "Market") {
            value.clear();
        } else if (name == "FOFlag_IN") {
            if (trimmed.size() == 5 || trimmed.size() == 4 || trimmed.size() == 8) value = "F";
            else if (trimmed.size() == 10) value = "O";
        } else if (name == "IndCodeType") {
            if (!trimmed.empty() && (trimmed[0] == '0' || trimmed[0] == '1')) value = trimmed.substr(0, 1);
        }
        // Any other name carries on the value before it.
        const size_t length = static_cast<size_t>(item.m_nLength);
        std::memcpy(out.data() + at, value.data(), std::min(length, value.size()));
        at += length;
    }
    return static_cast<int>(total);
}

void CZelDDEMgr::OnTopicStop(const std::string& topic) {
    const size_t open = topic.find('<'), close = topic.find('>');
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    // Whatever group the last link named: the keys were remembered under the topic key.
    RegisterTopicRealtime(topic.substr(0, open), topic.substr(close + 1), topic.substr(open + 1, close - open - 1),
                          false);
}

void CZelDDEMgr::MakeRTKeys(const std::string& group, const std::string& code, const std::string& nome,
                            std::vector<std::string>& out) const {
    std::string list;
    FindRDKey(group, nome, list);
    size_t from = 0;
    for (size_t comma; (comma = list.find(',', from)) != std::string::npos; from = comma + 1)
        out.push_back(list.substr(from, comma - from) + "," + code);
    out.push_back(list.substr(from) + "," + code);
}

void CZelDDEMgr::RegisterTopicRealtime(const std::string& group, const std::string& code, const std::string& nome,
                                       bool on) {
    const std::string key = "<" + nome + ">" + code;
    std::vector<std::string> keys;
    if (on) {
        MakeRTKeys(group, code, nome, keys);
        m_mapTopicRTKeys[key].insert(keys.begin(), keys.end());
    } else {
        // Exactly the keys this topic registered, less those another live topic still holds.
        auto held = m_mapTopicRTKeys.find(key);
        if (held == m_mapTopicRTKeys.end()) return;
        const std::set<std::string> mine = std::move(held->second);
        m_mapTopicRTKeys.erase(held);
        for (const std::string& rtKey : mine)
            if (std::none_of(m_mapTopicRTKeys.begin(), m_mapTopicRTKeys.end(),
                             [&](const auto& other) { return other.second.count(rtKey) > 0; }))
                keys.push_back(rtKey);
        qInfo("ZelDDE: topic %s stopped, %zu real-time keys released", CUtilLib::ANSItoUTF8(key).c_str(),
              keys.size());
    }
    if (m_pMainProc && !keys.empty()) m_pMainProc->RegisterRealtime(m_pPlugIn, keys, on ? 1 : 0);
}
