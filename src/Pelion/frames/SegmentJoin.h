#pragma once
// Joins the segments of a long main-server reply: every segment carries the same sequence, TR
// and request key, all but the last the more-segments flag. The joined frame keeps the first
// segment's header and the bodies in order. Bounded, since a peer chooses the sizes and the keys:
// the unfinished replies together hold at most one reply of the largest size, the oldest dropped
// to make room. A segment of another reply under the sequence of an open one (another TR or
// request key) drops both replies. The later segments of a dropped reply are passed over up to
// its last one, so that no part of a reply ever passes for a whole one.

#include "ServerPacket.h"
#include "ServerPacketHeader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class CSegmentJoin {
public:
    static constexpr size_t kMaxOpenKeys = 64;
    static constexpr size_t kMaxOpenBytes = CServerPacket::kMaxBodyLength + ServerPacketHeader::kSize;

    enum class Result { Pending, Complete, Dropped, Error };

    // Adds one received frame (header and body). Complete moves the joined frame into out;
    // Pending (a segment kept or passed over) and Dropped (a segment of another reply under the
    // sequence of an open one: both replies are gone) and Error (a frame shorter than a header, a
    // joined body over the body limit, too many replies open or passed over: the stream cannot
    // be followed any more) leave out alone. Replies dropped for the memory cap are told by
    // Dropped().
    Result Add(std::vector<uint8_t> frame, std::vector<uint8_t>& out);
    // Whether a frame (header and body) keeps to a stream that brings each reply whole before
    // the next: no reply is open or passed over, or it continues the one reply open.
    bool Follows(const std::vector<uint8_t>& frame) const;
    // What the last Add dropped, one log line per reply.
    const std::vector<std::string>& Dropped() const { return m_dropped; }
    size_t OpenKeys() const { return m_segments.size(); }
    size_t OpenBytes() const { return m_openBytes; }
    size_t PassedOverKeys() const { return m_passOver.size(); }

private:
    // A reply: sequence, TR and request key.
    using Key = std::tuple<uint16_t, uint32_t, uint16_t>;
    struct Open {
        std::vector<uint8_t> frame; // the header of the first segment and the bodies so far
        uint64_t order = 0;         // when the first segment came
    };
    using Map = std::map<Key, Open>;

    static Key KeyOf(const uint8_t* frame);
    // Drops the oldest replies but keep until more bytes fit under the cap. Drop and MakeRoom
    // answer false when a dropped reply cannot be passed over.
    bool MakeRoom(size_t more, const Key& keep);
    bool Drop(Map::iterator found, const std::string& why);
    // The rest of a reply goes unread up to its last segment; false when too many already wait.
    bool PassOver(const Key& key);

    Map m_segments;
    // Dropped replies whose last segment is still to come.
    std::set<Key> m_passOver;
    size_t m_openBytes = 0;
    uint64_t m_nextOrder = 0;
    std::vector<std::string> m_dropped;
};
