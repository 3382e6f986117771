#include "Pelion/frames/ConnMsgTTbl.h"

#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/files/ZelPath.h"
#include "PelionMessages.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

const TrTableEntry CConnMsgTTbl::kBuiltIn[13] = {
    {"030000", PT_VERSION_NUMBER, TR_KIND_LOGIN},
    {"030001", PT_VERSION_FILES, TR_KIND_ORDINARY},
    {"000010", PT_PUBLIC_KEY, TR_KIND_LOGIN},
    {"000011", PT_PRIVATE_KEY, TR_KIND_LOGIN},
    {"020000", PT_LOGIN, TR_KIND_LOGIN},
    {"020000", PT_LOGIN_ALT, TR_KIND_LOGIN},
    {"020003", PT_LOGIN_RERUN, TR_KIND_LOGIN},
    {"010020", PT_ACCOUNT_LIST, TR_KIND_LOGIN},
    {"010022", PT_ACCOUNT_LIST_ALT, TR_KIND_LOGIN},
    {"010021", PT_CA_INFO, TR_KIND_LOGIN},
    {"000001", 2, TR_KIND_ORDINARY},  // never sent; a received one is ignored
    {"000002", PID_CLIENTPOLL, TR_KIND_ORDINARY},
    {"050000", PT_SERVICE, TR_KIND_ORDINARY},
};

namespace {
// Longest token of a Realconfig.cfg line.
constexpr size_t kMaxToken = 63;

// Whether a real-time row's packet type is one of the process's own copy-data ids: relayed as
// real-time, it would take over the process's own messages. (A row of a TR already present
// changes nothing for its TR: the first row of a TR text wins.)
bool OwnMessageId(int32_t type) {
    return std::find(std::begin(kPelionCopyIds), std::end(kPelionCopyIds), uint32_t(type)) != std::end(kPelionCopyIds);
}
}  // namespace

void CConnMsgTTbl::Add(const std::string& tr, int32_t type, int32_t kind) {
    // The two maps fill independently: a row may enter one and not the other.
    m_byTR.try_emplace(tr, TypeKind{type, kind});
    m_byType.try_emplace(type, TrAndKind{tr, kind});
}

void CConnMsgTTbl::Load(const Log& log) {
    for (const TrTableEntry& row : kBuiltIn)
        Add(row.tr, row.type, row.kind);
    std::string path = CEnvMgr::GetDataDir() + "/Realconfig.cfg";
    std::ifstream in(CZelPath::Resolve(path), std::ios::binary);
    if (!in) {
        CPrompt::Show(path + " can not find.");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    AddRealtimeRows(text.str(), log);
}

void CConnMsgTTbl::AddRealtimeRows(const std::string& text, const Log& log) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream tokens(line);
        std::string tr, type;
        tokens >> tr >> type;
        if (tr.empty() || tr[0] == '#')
            continue;
        int32_t value = 0;
        auto [end, error] = std::from_chars(type.data(), type.data() + type.size(), value);
        // Only a whole decimal number is a packet type; anything else would invent a type 0 row.
        if (tr.size() > kMaxToken || type.size() > kMaxToken || error != std::errc() ||
            end != type.data() + type.size() || value <= 0)
            continue;
        if (OwnMessageId(value)) {
            if (log)
                log("ERROR: Realconfig.cfg row \"" + tr + " " + type +
                    "\" refused: its packet type is one of the program's own message ids.");
            continue;
        }
        Add(tr, value, TR_KIND_REALTIME);
    }
}

CConnMsgTTbl::TypeKind CConnMsgTTbl::FindByTR(const std::string& tr) const {
    auto it = m_byTR.find(tr);
    return it == m_byTR.end() ? TypeKind{} : it->second;
}

CConnMsgTTbl::TrAndKind CConnMsgTTbl::FindByType(int32_t type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? TrAndKind{} : it->second;
}
