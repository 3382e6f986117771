#include "ConnTCPMainServer.h"

#include "../frames/ConnMsgTTbl.h"
#include "ServerPacketHeader.h"

#include <arpa/inet.h>
#include <cstdio>

bool CConnTCPMainServer::SendRaw(const uint8_t* buffer, size_t length) {
    int error = 0;
    if (!SendRetrying(buffer, length, error)) {
        char text[64];
        std::snprintf(text, sizeof text, "SOCKET ERROR in Send[%d]", error);
        LogText(text, true);
        return false;
    }
    if (m_bStatistics) m_nBytesSent += length;
    if (IsLogging()) {
        auto [frame, frameLength] = WireFrame(buffer, length);
        LogPacket(buffer, length, 1, false, IsHiddenFrame(frame, frameLength));
    }
    return true;
}

int CConnTCPMainServer::RecvN(uint8_t* buffer, size_t& length, int& error) {
    bool closed = false;
    int result = RecvRetrying(buffer, length, error, closed);
    if (result < 0) {
        char text[96];
        std::snprintf(text, sizeof text,
                      closed ? "SOCKET CLOSED in Recv[%d,size=%d]" : "SOCKET ERROR in Recv[%d,size=%d]",
                      error, int(length));
        LogText(text, true);
    }
    return result;
}

void CConnTCPMainServer::JoinSegment(std::vector<uint8_t> frame) {
    m_lastJoin = m_segments.Add(std::move(frame), m_joined);
}

int CConnTCPMainServer::RecvPacket(size_t& length, int& error) {
    std::vector<uint8_t> frame;
    ServerPacketHeader header;
    if (!ReadFrame(frame) || !ServerPacketHeader::Read(frame.data(), frame.size(), header)) {
        error = -1;
        return -1;
    }
    length = frame.size();
    const CReplyRules::Verdict verdict = m_rules.Judge(header, m_pTRTable);
    // Once keyed, every sealed body counts: one that is not opened in its turn would make the
    // next fail its check anyway. A frame that cannot be placed ends the connection now, as a
    // frame failing its tag does, and the login starts again; before the key it is dropped.
    const bool keyed = m_rules.Keyed();
    if (verdict != CReplyRules::Verdict::Take) {
        LogText(CReplyRules::Describe(verdict, header), true);
        if (keyed || verdict == CReplyRules::Verdict::Plain ||
            verdict == CReplyRules::Verdict::PushedBeforeTheKey) {
            error = -1;
            return -1;
        }
        return 0;
    }
    // The server writes each reply's segments together: on a keyed connection anything else
    // inside an unfinished reply is not the server's.
    if (keyed && !m_segments.Follows(frame)) {
        LogText(CReplyRules::Describe("a frame inside another reply", header), true);
        error = -1;
        return -1;
    }
    JoinSegment(std::move(frame));
    // A dropped reply is never answered: its requester's own time-out reports it.
    for (const std::string& text : m_segments.Dropped())
        LogText("PROTOCOL ERROR: " + text, true);
    if (m_lastJoin == CSegmentJoin::Result::Error) {
        LogText("PROTOCOL ERROR: segments over the limit", false);
        return -1;
    }
    if (m_lastJoin != CSegmentJoin::Result::Complete) return 0;
    return int(QueueReceived(std::move(m_joined)));
}

bool CConnTCPMainServer::Send(const uint8_t* frame, size_t length) {
    std::vector<uint8_t> wire;
    {
        // The owner sends from its thread; the lock keeps sequence and queue order together.
        std::lock_guard lock(m_sendLock);
        wire = CServerPacket::CompleteFrame(frame, length, ntohl(GetLocalIp()), m_sequence, false);
        if (wire.empty()) return false;
        // Sealed once numbered, under the lock: the body is bound to its sequence, and the
        // server takes sealed bodies only in the order they were sealed.
        if (wire[ServerPacketHeader::kLengthSize + ServerPacketHeader::kEncrypted] == 1 &&
            !(m_sealer && m_sealer(wire)))
            return false;
        // Known as waiting before it can be answered.
        ServerPacketHeader request;
        ServerPacketHeader::Read(wire.data() + ServerPacketHeader::kLengthSize,
                                 wire.size() - ServerPacketHeader::kLengthSize, request);
        m_rules.Sent(request);
        m_sendQueue.Push(std::move(wire));
    }
    return true;
}

void CConnTCPMainServer::Dispatch(const uint8_t* frame, size_t length) {
    ServerPacketHeader header;
    if (!ServerPacketHeader::Read(frame, length, header)) return;
    int32_t type = m_pTRTable ? m_pTRTable->FindByTR(CServerPacket::TrText(header.trNumber)).type : 0;
    // A service reply (PT_SERVICE) goes to the owner too, which opens it in its turn and drops it.
    if (type == 0) type = 5; // PT_RESULT
    CWinMsg::Send(m_hOwner, UM_SERVER_PACKET, m_nConnId, type,
                  std::string_view(reinterpret_cast<const char*>(frame), length));
}
