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

bool CSegmentJoin::PassOver(const Key& key) {
    // Forgetting one would let the rest of its reply pass for a whole one.
    if (m_passOver.size() >= kMaxOpenKeys) return false;
    m_passOver.insert(key);
    return true;
}

bool CSegmentJoin::Drop(Map::iterator found, const std::string& why) {
    m_dropped.push_back("reply of " + Describe(found->second.frame.data()) + " dropped: " + why);
    const bool passed = PassOver(found->first);
    m_openBytes -= found->second.frame.size();
    m_segments.erase(found);
    return passed;
}

bool CSegmentJoin::MakeRoom(size_t more, const Key& keep) {
    while (m_openBytes + more > kMaxOpenBytes) {
        auto oldest = m_segments.end();
        for (auto it = m_segments.begin(); it != m_segments.end(); ++it)
            if (it->first != keep && (oldest == m_segments.end() || it->second.order < oldest->second.order))
                oldest = it;
        if (oldest == m_segments.end()) return true;
        if (!Drop(oldest, "unfinished replies over the memory limit")) return false;
    }
    return true;
}

bool CSegmentJoin::Follows(const std::vector<uint8_t>& frame) const {
    if (frame.size() < kHead || !m_passOver.empty()) return false;
    return m_segments.empty() || (m_segments.size() == 1 && m_segments.begin()->first == KeyOf(frame.data()));
}

CSegmentJoin::Result CSegmentJoin::Add(std::vector<uint8_t> frame, std::vector<uint8_t>& out) {
    m_dropped.clear();
    if (frame.size() < kHead) return Result::Error;
    const bool more = frame[ServerPacketHeader::kMoreSegments] != 0;
    const Key key = KeyOf(frame.data());
    const auto passed = m_passOver.find(key);
    // Both replies of one sequence are open at once only when one of them is not what it claims:
    // neither can be trusted whole.
    const uint16_t sequence = std::get<0>(key);
    for (auto it = m_segments.lower_bound(Key{sequence, 0, 0});
         it != m_segments.end() && std::get<0>(it->first) == sequence; ++it) {
        if (it->first == key) continue;
        const std::string other = Describe(frame.data());
        bool followed = Drop(it, "a segment of " + other + " came inside it");
        m_dropped.push_back("reply of " + other + " dropped: it came inside another reply of its sequence");
        if (passed != m_passOver.end() && !more)
            m_passOver.erase(passed);
        else if (passed == m_passOver.end() && more)
            followed = followed && PassOver(key);
        return followed ? Result::Dropped : Result::Error;
    }
    if (passed != m_passOver.end()) {
        if (!more) m_passOver.erase(passed);
        return Result::Pending;
    }
    auto found = m_segments.find(key);
    if (found != m_segments.end()) {
        std::vector<uint8_t>& joined = found->second.frame;
        const size_t body = frame.size() - kHead;
        if (joined.size() - kHead + body > CServerPacket::kMaxBodyLength) return Result::Error;
        if (!MakeRoom(body, key)) return Result::Error;
        joined.insert(joined.end(), frame.begin() + kHead, frame.end());
        m_openBytes += body;
    } else if (!more) {
        out = std::move(frame);
        return Result::Complete;
    } else {
        if (m_segments.size() >= kMaxOpenKeys) return Result::Error;
        if (!MakeRoom(frame.size(), key)) return Result::Error;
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
