#include "SegmentJoin.h"

#include "ServerPacket.h"
#include "ServerPacketHeader.h"

#include <cstdio>

std::string CSegmentJoin::Key(const uint8_t* frame) {
    ServerPacketHeader header;
    ServerPacketHeader::Read(frame, ServerPacketHeader::kSize, header);
    char text[16];
    std::snprintf(text, sizeof text, "%02d", int(header.sequence));
    return text;
}

CSegmentJoin::Result CSegmentJoin::Add(const uint8_t* frame, size_t length, std::vector<uint8_t>& out) {
    constexpr size_t kHead = ServerPacketHeader::kSize;
    if (length < kHead) return Result::Error;
    const std::string key = Key(frame);
    auto found = m_segments.find(key);
    if (found != m_segments.end()) {
        if (found->second.size() - kHead + (length - kHead) > CServerPacket::kMaxBodyLength)
            return Result::Error;
        found->second.insert(found->second.end(), frame + kHead, frame + length);
    } else if (frame[ServerPacketHeader::kMoreSegments] == 0) {
        out.assign(frame, frame + length);
        return Result::Complete;
    } else {
        if (m_segments.size() >= kMaxOpenKeys) return Result::Error;
        found = m_segments.emplace(key, std::vector<uint8_t>(frame, frame + length)).first;
    }
    if (frame[ServerPacketHeader::kMoreSegments] != 0) return Result::Pending;
    out = std::move(found->second);
    m_segments.erase(found);
    return Result::Complete;
}
