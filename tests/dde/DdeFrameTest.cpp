/*
 * Feeds encoded frames to a CFrameReader and checks what comes out. Append takes bytes in pieces
 * of any size, and Next hands out whole frames or reports the stream as broken. A frame is a
 * four-byte length and a body of that size: one kind byte, then fields that each carry their own
 * four-byte length.
 */
#include "dde/DdeFrame.h"

#include <gtest/gtest.h>

using dde::CFrame;
using dde::CFrameReader;
using dde::FrameKind;

namespace {

// Most significant byte first: U32(6) gives 00 00 00 06.
std::string U32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

TEST(DdeFrame, FramesSurviveAnySplitOfTheStream) {
    const std::string stream = dde::EncodeFrame({FrameKind::Connect, {"1", "ZELDDE", "STOCK<Quote>2330  "}}) +
                               dde::EncodeFrame({FrameKind::Ack, {}}) +
                               dde::EncodeFrame({FrameKind::Data, {"CLOSE", "TEXT", ""}});
    CFrameReader reader;
    std::vector<CFrame> frames;
    // One byte at a time puts a split at every possible place, inside lengths as well as fields.
    for (char c : stream) {
        reader.Append(&c, 1);
        CFrame frame;
        while (reader.Next(frame) == CFrameReader::Result::Frame) frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].fields, (std::vector<std::string>{"1", "ZELDDE", "STOCK<Quote>2330  "}));
    EXPECT_TRUE(frames[1].fields.empty());
    EXPECT_EQ(frames[2].kind, FrameKind::Data);
    EXPECT_EQ(frames[2].Field(2), "");
    EXPECT_EQ(frames[2].Field(7), "");  // a missing field reads empty
}

TEST(DdeFrame, BrokenStreamsAreToldApart) {
    struct Case {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"empty body", U32(0)},
        {"body over 64 KiB", U32((64u << 10) + 1) + std::string(1, '\x01')},
        {"unknown kind", U32(1) + std::string(1, '\x09')},
        {"field runs past the body", U32(6) + std::string(1, '\x04') + U32(2) + "x"},
        {"field length cut", U32(3) + std::string(1, '\x04') + "ab"},
    };
    // The oversized case supplies a single body byte, so the length alone must condemn it. In the
    // overrunning case the body of 6 is 1 kind byte, 4 length bytes and 1 byte of data, while the
    // field claims 2.
    for (const Case& c : cases) {
        CFrameReader reader;
        reader.Append(c.bytes.data(), c.bytes.size());
        CFrame frame;
        EXPECT_EQ(reader.Next(frame), CFrameReader::Result::Broken) << c.why;
    }
    // Exactly 64 KiB is still a frame.
    std::string field((64u << 10) - 5, 'v');
    // The kind byte and the field length take 5 bytes, so 65531 bytes of data fill the body to
    // 65536.
    const std::string big = dde::EncodeFrame({FrameKind::Data, {field}});
    CFrameReader reader;
    reader.Append(big.data(), big.size());
    CFrame frame;
    ASSERT_EQ(reader.Next(frame), CFrameReader::Result::Frame);
    EXPECT_EQ(frame.Field(0).size(), field.size());
}

}  // namespace
