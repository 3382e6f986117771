#include "SegmentJoin.h"

#include <cstdio>

namespace {

constexpr size_t kHead = ServerPacketHeader::kSize;

std::string Describe(const uint8_t* frame) {
    ServerPacketHeader header;
    ServerPacketHeader::Read(frame, kHead, header);
    char text[64];
    std::snprintf(text, sizeof text, "TR %u key %u sequence %u", header.trNumber, unsigned(header.requestKey),
                  unsigned(header.sequence));
    return text;
}

} // namespace

CSegmentJoin::Key CSegmentJoin::KeyOf(const uint8_t* frame) {
    ServerPacketHeader header;
    ServerPacketHeader::Read(frame, kHead, header);
    return {header.sequence, header.trNumber, header.requestKey};
}

void CSegmentJoin::PassOver(const Key& key) {
    if (m_passOver.size() >= kMaxOpenKeys) {
        auto oldest = m_passOver.begin();
        for (auto it = m_passOver.begin(); it != m_passOver.end(); ++it)
            if (it->second < oldest->second) oldest = it;
        m_passOver.erase(oldest);
    }
    m_passOver[key] = m_nextOrder++;
}

void CSegmentJoin::Drop(Map::iterator found, const std::string& why) {
    m_dropped.push_back("reply of " + Describe(found->second.frame.data()) + " dropped: " + why);
    PassOver(found->first);
    m_openBytes -= found->second.frame.size();
    m_segments.erase(found);
}

void CSegmentJoin::MakeRoom(size_t more, const Key& keep) {
    while (m_openBytes + more > kMaxOpenBytes) {
        auto oldest = m_segments.end();
        for (auto it = m_segments.begin(); it != m_segments.end(); ++it)
            if (it->first != keep && (oldest == m_segments.end() || it->second.order < oldest->second.order))
                oldest = it;
        if (oldest == m_segments.end()) return;
        Drop(oldest, "unfinished replies over the memory limit");
    }
}

CSegmentJoin::Result CSegmentJoin::Add(std::vector<uint8_t> frame, std::vector<uint8_t>& out) {
    m_dropped.clear();
    if (frame.size() < kHead) return Result::Error;
    const bool more = frame[ServerPacketHeader::kMoreSegments] != 0;
    const Key key = KeyOf(frame.data());
    if (auto passed = m_passOver.find(key); passed != m_passOver.end()) {
        if (!more) m_passOver.erase(passed);
        return Result::Pending;
    }
    // Both replies of one sequence are open at once only when one of them is not what it claims:
    // neither can be trusted whole.
    const uint16_t sequence = std::get<0>(key);
    for (auto it = m_segments.lower_bound(Key{sequence, 0, 0});
         it != m_segments.end() && std::get<0>(it->first) == sequence; ++it) {
        if (it->first == key) continue;
        const std::string other = Describe(frame.data());
        Drop(it, "a segment of " + other + " came inside it");
        m_dropped.push_back("reply of " + other + " dropped: it came inside another reply of its sequence");
        if (more) PassOver(key);
        return Result::Dropped;
    }
    auto found = m_segments.find(key);
    if (found != m_segments.end()) {
        std::vector<uint8_t>& joined = found->second.frame;
        const size_t body = frame.size() - kHead;
        if (joined.size() - kHead + body > CServerPacket::kMaxBodyLength) return Result::Error;
        MakeRoom(body, key);
        joined.insert(joined.end(), frame.begin() + kHead, frame.end());
        m_openBytes += body;
    } else if (!more) {
        out = std::move(frame);
        return Result::Complete;
    } else {
        if (m_segments.size() >= kMaxOpenKeys) return Result::Error;
        MakeRoom(frame.size(), key);
        const size_t size = frame.size();
        found = m_segments.emplace(key, Open{std::move(frame), m_nextOrder++}).first;
        m_openBytes += size;
    }
    if (more) return Result::Pending;
    out = std::move(found->second.frame);
    m_openBytes -= out.size();
    m_segments.erase(found);
    return Result::Complete;
}
