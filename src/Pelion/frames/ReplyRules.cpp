#include "ReplyRules.h"

#include "ConnMsgTTbl.h"
#include "ServerPacket.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kSessionKeyTr = 11;

// The TRs that may come in the clear on a keyed connection.
constexpr uint32_t kPlainTypes[] = {
    2,  // the keep-alive: it carries nothing, and the client sends it in the clear too
    10, // the server's public key: it comes before there is a session key
    11, // the answer to the session key: the server has no key until it has read the request
};

} // namespace

bool CReplyRules::MayComePlain(uint32_t tr) {
    return std::find(std::begin(kPlainTypes), std::end(kPlainTypes), tr) != std::end(kPlainTypes);
}

bool CReplyRules::Pushed(const CConnMsgTTbl* table, uint32_t tr) {
    return table && table->FindByTR(CServerPacket::TrText(tr)).kind == TR_KIND_REALTIME;
}

void CReplyRules::Sent(const ServerPacketHeader& request) {
    std::lock_guard lock(m_lock);
    // A sequence comes round again after 65534 requests: the newer request is the one waiting.
    m_waiting[request.sequence] = Request{request.trNumber, request.requestKey};
    if (request.trNumber == kSessionKeyTr) m_bKeyed = true;
}

CReplyRules::Verdict CReplyRules::Judge(const ServerPacketHeader& frame, const CConnMsgTTbl* table) {
    std::lock_guard lock(m_lock);
    if (m_bKeyed && frame.encrypted != 1 && !MayComePlain(frame.trNumber)) return Verdict::Plain;
    const auto waiting = m_waiting.find(frame.sequence);
    if (waiting == m_waiting.end()) {
        if (!Pushed(table, frame.trNumber)) return Verdict::Unasked;
        // Before the key anybody on the way could have written it: the broker pushes only to a
        // session logged in, and seals what it pushes.
        if (!m_bKeyed) return Verdict::PushedBeforeTheKey;
        return frame.encrypted == 1 ? Verdict::Take : Verdict::Plain;
    }
    if (waiting->second.tr != frame.trNumber || waiting->second.key != frame.requestKey)
        return Verdict::NotItsRequest;
    if (frame.moreSegments == 0) m_waiting.erase(waiting);
    return Verdict::Take;
}

bool CReplyRules::Keyed() const {
    std::lock_guard lock(m_lock);
    return m_bKeyed;
}

size_t CReplyRules::Waiting() const {
    std::lock_guard lock(m_lock);
    return m_waiting.size();
}

std::string CReplyRules::Describe(Verdict verdict, const ServerPacketHeader& frame) {
    return Describe(verdict == Verdict::Plain                ? "a frame in the clear on a sealed session"
                    : verdict == Verdict::PushedBeforeTheKey ? "a pushed frame before the session key"
                    : verdict == Verdict::NotItsRequest      ? "a frame that is not the reply of its request"
                    : verdict == Verdict::Unasked            ? "a frame that answers no request"
                                                             : "a frame taken",
                    frame);
}

std::string CReplyRules::Describe(const char* what, const ServerPacketHeader& frame) {
    char text[160];
    std::snprintf(text, sizeof text, "PROTOCOL ERROR: %s (TR %u key %u sequence %u)", what, frame.trNumber,
                  unsigned(frame.requestKey), unsigned(frame.sequence));
    return text;
}
