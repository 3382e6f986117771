#pragma once
// Joins the segments of a long main-server reply: every segment carries the same sequence, TR
// and request key, all but the last the more-segments flag. The joined frame keeps the first
// segment's header and the bodies in order. Bounded, since a peer chooses the sizes and the keys:
// a segment that does not match its reply drops the reply, and the unfinished replies together
// hold at most one reply of the largest size, the oldest dropped to make room. The later segments
// of a dropped reply are passed over up to its last one, so that no part of it passes for a reply.

#include "ServerPacket.h"
#include "ServerPacketHeader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSegmentJoin {
public:
    static constexpr size_t kMaxOpenKeys = 64;
    static constexpr size_t kMaxOpenBytes = CServerPacket::kMaxBodyLength + ServerPacketHeader::kSize;

    enum class Result { Pending, Complete, Dropped, Error };

    // Adds one received frame (header and body). Complete puts the joined frame in out and
    // forgets its key; Dropped (a segment whose TR or request key differs from its reply's: both
    // are gone) and Error (a frame shorter than a header, a joined body over the body limit, too
    // many keys open) leave out alone. Replies dropped for the memory cap are told by Dropped().
    Result Add(const uint8_t* frame, size_t length, std::vector<uint8_t>& out);
    // What the last Add dropped, one log line per reply.
    const std::vector<std::string>& Dropped() const { return m_dropped; }
    size_t OpenKeys() const { return m_segments.size(); }
    size_t OpenBytes() const { return m_openBytes; }

    // The key of a frame: its sequence as "%02d".
    static std::string Key(const uint8_t* frame);

private:
    struct Open {
        std::vector<uint8_t> frame; // the header of the first segment and the bodies so far
        uint64_t order = 0;         // when the first segment came
    };
    using Map = std::map<std::string, Open>;

    // Drops the oldest replies but keep until more bytes fit under the cap.
    void MakeRoom(size_t more, const std::string& keep);
    void Drop(Map::iterator found, const std::string& why);

    Map m_segments;
    // Dropped replies whose last segment is still to come: key to the first segment's header.
    std::map<std::string, std::vector<uint8_t>> m_passOver;
    size_t m_openBytes = 0;
    uint64_t m_nextOrder = 0;
    std::vector<std::string> m_dropped;
};
