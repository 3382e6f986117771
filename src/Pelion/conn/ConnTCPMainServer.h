#pragma once
// The main-server connection (id 1): takes only the frames its requests and the server's pushed
// types allow (sealed once the session key went out), joins the segments of long replies,
// counts traffic for the statistics and writes its socket failures to the close log too. Once
// keyed it ends at a frame it cannot place (no request of its own, inside another reply), since
// every sealed body has its turn in the count the owner opens them by.

#include "ConnTCP.h"
#include "../frames/ReplyRules.h"
#include "../frames/SegmentJoin.h"
#include "../frames/ServerPacket.h"

class CConnTCPMainServer : public CConnTCP {
public:
    CConnTCPMainServer() : CConnTCP(1) {}
    ~CConnTCPMainServer() override { Stop(); }

    bool SendRaw(const uint8_t* buffer, size_t length) override;
    int RecvN(uint8_t* buffer, size_t& length, int& error) override;
    int RecvPacket(size_t& length, int& error) override;
    bool Send(const uint8_t* frame, size_t length) override;
    void Dispatch(const uint8_t* frame, size_t length) override;
    size_t JoiningBytes() const override { return m_segments.OpenBytes(); }
    void JoinSegment(std::vector<uint8_t> frame) override;
    // Whether the session key has gone out on this connection.
    bool IsKeyed() const { return m_rules.Keyed(); }

private:
    CReplyRules m_rules;
    CSegmentJoin m_segments;
    CSegmentJoin::Result m_lastJoin = CSegmentJoin::Result::Pending;
    std::vector<uint8_t> m_joined;
    CSendSequence m_sequence;
    std::mutex m_sendLock;
};
