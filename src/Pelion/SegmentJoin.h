#pragma once
// Joins the segments of a long main-server reply: every segment carries the same sequence, all
// but the last the more-segments flag. The joined frame keeps the first segment's header and the
// bodies in order. Bounded, since a peer chooses the sizes and the keys.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CSegmentJoin {
public:
    static constexpr size_t kMaxOpenKeys = 64;

    enum class Result { Pending, Complete, Error };

    // Adds one received frame (header and body). Complete puts the joined frame in out and
    // forgets its key; Error (a frame shorter than a header, a joined body over the body limit,
    // too many keys open) leaves out alone.
    Result Add(const uint8_t* frame, size_t length, std::vector<uint8_t>& out);
    size_t OpenKeys() const { return m_segments.size(); }

    // The key of a frame: its sequence as "%02d".
    static std::string Key(const uint8_t* frame);

private:
    std::map<std::string, std::vector<uint8_t>> m_segments;
};
