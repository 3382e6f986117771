#include "SegmentJoin.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kHead = ServerPacketHeader::kSize;

// Whether a segment belongs to the reply whose first segment is first: same TR and request key.
bool SameReply(const uint8_t* first, const uint8_t* segment) {
    return std::memcmp(first + ServerPacketHeader::kTrNumber, segment + ServerPacketHeader::kTrNumber, 4) == 0 &&
           std::memcmp(first + ServerPacketHeader::kRequestKey, segment + ServerPacketHeader::kRequestKey, 2) == 0;
}

std::string Describe(const uint8_t* frame) {
    ServerPacketHeader header;
    ServerPacketHeader::Read(frame, kHead, header);
    char text[64];
    std::snprintf(text, sizeof text, "TR %u key %u sequence %u", header.trNumber, unsigned(header.requestKey),
                  unsigned(header.sequence));
    return text;
}

} // namespace

std::string CSegmentJoin::Key(const uint8_t* frame) {
    ServerPacketHeader header;
    ServerPacketHeader::Read(frame, kHead, header);
    char text[16];
    std::snprintf(text, sizeof text, "%02d", int(header.sequence));
    return text;
}

void CSegmentJoin::Drop(Map::iterator found, const std::string& why) {
    m_dropped.push_back("reply of " + Describe(found->second.frame.data()) + " dropped: " + why);
    if (m_passOver.size() >= kMaxOpenKeys) m_passOver.erase(m_passOver.begin());
    m_passOver[found->first].assign(found->second.frame.begin(), found->second.frame.begin() + kHead);
    m_openBytes -= found->second.frame.size();
    m_segments.erase(found);
}

void CSegmentJoin::MakeRoom(size_t more, const std::string& keep) {
    while (m_openBytes + more > kMaxOpenBytes) {
        auto oldest = m_segments.end();
        for (auto it = m_segments.begin(); it != m_segments.end(); ++it)
            if (it->first != keep && (oldest == m_segments.end() || it->second.order < oldest->second.order))
                oldest = it;
        if (oldest == m_segments.end()) return;
        Drop(oldest, "unfinished replies over the memory limit");
    }
}

CSegmentJoin::Result CSegmentJoin::Add(const uint8_t* frame, size_t length, std::vector<uint8_t>& out) {
    m_dropped.clear();
    if (length < kHead) return Result::Error;
    const bool more = frame[ServerPacketHeader::kMoreSegments] != 0;
    const std::string key = Key(frame);
    if (auto passed = m_passOver.find(key); passed != m_passOver.end()) {
        const bool sameReply = SameReply(passed->second.data(), frame);
        if (!more || !sameReply) m_passOver.erase(passed);
        if (sameReply) return Result::Pending;
    }
    auto found = m_segments.find(key);
    if (found != m_segments.end()) {
        std::vector<uint8_t>& joined = found->second.frame;
        if (!SameReply(joined.data(), frame)) {
            Drop(found, "a segment of " + Describe(frame) + " does not match it");
            return Result::Dropped;
        }
        if (joined.size() - kHead + (length - kHead) > CServerPacket::kMaxBodyLength) return Result::Error;
        MakeRoom(length - kHead, key);
        joined.insert(joined.end(), frame + kHead, frame + length);
        m_openBytes += length - kHead;
    } else if (!more) {
        out.assign(frame, frame + length);
        return Result::Complete;
    } else {
        if (m_segments.size() >= kMaxOpenKeys) return Result::Error;
        MakeRoom(length, key);
        found = m_segments.emplace(key, Open{std::vector<uint8_t>(frame, frame + length), m_nextOrder++}).first;
        m_openBytes += length;
    }
    if (more) return Result::Pending;
    out = std::move(found->second.frame);
    m_openBytes -= out.size();
    m_segments.erase(found);
    return Result::Complete;
}
