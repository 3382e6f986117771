#pragma once
// The frames that carry window messages between processes. Little-endian fields:
//   0 u32 length of the bytes after the header   4 u8 kind, 3 zero bytes
//   8 u32 sequence (answered by the reply)        12 u32 target window (reply: 1 delivered, 0 not)
//  16 u32 message (copy-data: its id)            20 u32 zero
//  24 u64 wParam                                 32 i64 lParam (reply: the result)
//  40 the bytes
// Frames on one connection are handled in the order they were written.

#include "winmsg/WinMsgApi.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace winmsg {

enum class FrameKind : uint8_t { Post = 1, Send = 2, CopyData = 3, Exists = 4, Reply = 5 };

constexpr size_t kFrameHeader = 40;
// A frame longer than this is taken as a broken stream and ends the connection.
constexpr uint32_t kMaxFrameBytes = 64u << 20;

struct CFrame {
    FrameKind kind = FrameKind::Post;
    uint32_t seq = 0;
    uint32_t target = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    std::string data;
};

// Appends the header of a frame whose bytes, length of them, follow it.
ZEL_WINMSG_API void AppendFrameHeader(std::string& out, FrameKind kind, uint32_t seq, uint32_t target, uint32_t message,
                                      uint64_t wParam, int64_t lParam, uint32_t length);
// Appends the encoded frame to out.
ZEL_WINMSG_API void AppendFrame(std::string& out, FrameKind kind, uint32_t seq, uint32_t target, uint32_t message, uint64_t wParam,
                 int64_t lParam, std::string_view data);

// Splits a byte stream into frames.
class ZEL_WINMSG_API CFrameReader {
public:
    void Append(const char* bytes, size_t count);
    // Takes the next complete frame; false when none is complete (or the stream is broken).
    bool Next(CFrame& frame);
    bool Broken() const { return m_broken; }
    // Bytes held that Next has not taken yet.
    size_t Buffered() const { return m_buffer.size() - m_offset; }
    // The whole size (header and bytes) of the frame Next takes next, as its header says; 0 while
    // the header is incomplete. Lets a reader decide how much it may hold before it reads on.
    uint64_t NextFrameBytes() const;

private:
    // A buffer above this is let go of once every frame in it is taken.
    static constexpr size_t kKeptBufferBytes = 1u << 20;
    std::string m_buffer;
    size_t m_offset = 0;
    bool m_broken = false;
};

}  // namespace winmsg
