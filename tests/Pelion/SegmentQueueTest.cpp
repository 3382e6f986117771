#include "Pelion/PacketQueue.h"
#include "Pelion/SegmentJoin.h"
#include "ServerPacketHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<uint8_t> Frame(uint16_t sequence, uint8_t more, const std::string& body, uint32_t tr = 1) {
    ServerPacketHeader header;
    header.trNumber = tr;
    header.sequence = sequence;
    header.moreSegments = more;
    std::vector<uint8_t> frame(ServerPacketHeader::kSize + body.size());
    header.Write(frame.data());
    std::copy(body.begin(), body.end(), frame.begin() + ServerPacketHeader::kSize);
    return frame;
}

std::string Body(const std::vector<uint8_t>& frame) {
    return std::string(frame.begin() + ServerPacketHeader::kSize, frame.end());
}

TEST(PacketQueue, KeepsOrderAndTellsWhetherFramesWait) {
    CPacketQueue queue;
    EXPECT_FALSE(queue.HasItems());
    EXPECT_FALSE(queue.Pop());
    EXPECT_EQ(queue.Push({1}), 0u);
    EXPECT_EQ(queue.Push({2, 2}), 1u);
    EXPECT_TRUE(queue.HasItems());
    EXPECT_EQ(*queue.Pop(), std::vector<uint8_t>{1});
    EXPECT_EQ(queue.GetCount(), 1u);
    queue.Clear();
    EXPECT_FALSE(queue.HasItems());
    EXPECT_FALSE(queue.WaitItems(std::chrono::milliseconds(1)));
}

TEST(SegmentJoin, ThreeSegmentsMakeOneFrameWithTheFirstHeader) {
    CSegmentJoin join;
    std::vector<uint8_t> out;
    auto first = Frame(7, 1, "one", 111);
    EXPECT_EQ(CSegmentJoin::Key(first.data()), "07");
    EXPECT_EQ(join.Add(first.data(), first.size(), out), CSegmentJoin::Result::Pending);
    // An unrelated single-frame reply in between passes on its own.
    auto other = Frame(8, 0, "x");
    EXPECT_EQ(join.Add(other.data(), other.size(), out), CSegmentJoin::Result::Complete);
    EXPECT_EQ(out, other);
    auto second = Frame(7, 1, "two", 111);
    EXPECT_EQ(join.Add(second.data(), second.size(), out), CSegmentJoin::Result::Pending);
    auto third = Frame(7, 0, "three", 111);
    ASSERT_EQ(join.Add(third.data(), third.size(), out), CSegmentJoin::Result::Complete);
    EXPECT_EQ(Body(out), "onetwothree");
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + ServerPacketHeader::kSize, out.begin()));
    EXPECT_EQ(join.OpenKeys(), 0u);
}

TEST(SegmentJoin, RefusesShortFramesAndTooManyOpenKeys) {
    CSegmentJoin join;
    std::vector<uint8_t> out;
    uint8_t shortFrame[10] = {};
    EXPECT_EQ(join.Add(shortFrame, sizeof shortFrame, out), CSegmentJoin::Result::Error);
    for (uint16_t key = 0; key < CSegmentJoin::kMaxOpenKeys; ++key) {
        auto frame = Frame(uint16_t(100 + key), 1, "a");
        ASSERT_EQ(join.Add(frame.data(), frame.size(), out), CSegmentJoin::Result::Pending);
    }
    auto oneMore = Frame(9, 1, "a");
    EXPECT_EQ(join.Add(oneMore.data(), oneMore.size(), out), CSegmentJoin::Result::Error);
    // A reply that needs no join still goes through.
    auto single = Frame(9, 0, "a");
    EXPECT_EQ(join.Add(single.data(), single.size(), out), CSegmentJoin::Result::Complete);
}

TEST(SegmentJoin, TheMemoryCapDropsTheOldestUnfinishedReplyAndTellsIt) {
    CSegmentJoin join;
    std::vector<uint8_t> out;
    const std::string third(CSegmentJoin::kMaxOpenBytes / 3, 'x');
    for (uint16_t sequence : {1, 2, 3}) {
        auto frame = Frame(sequence, 1, third);
        ASSERT_EQ(join.Add(frame.data(), frame.size(), out), CSegmentJoin::Result::Pending);
    }
    EXPECT_EQ(join.OpenKeys(), 2u); // the third took the first's room
    ASSERT_EQ(join.Dropped().size(), 1u);
    EXPECT_EQ(join.Dropped()[0], "reply of TR 1 key 0 sequence 1 dropped: unfinished replies over the memory limit");
    EXPECT_LE(join.OpenBytes(), CSegmentJoin::kMaxOpenBytes);
    // Growing the newest takes the room of the oldest left (sequence 2), never its own.
    auto more = Frame(3, 1, third);
    ASSERT_EQ(join.Add(more.data(), more.size(), out), CSegmentJoin::Result::Pending);
    EXPECT_EQ(join.OpenKeys(), 1u);
    auto last = Frame(3, 0, "end");
    ASSERT_EQ(join.Add(last.data(), last.size(), out), CSegmentJoin::Result::Complete);
    EXPECT_EQ(out.size(), ServerPacketHeader::kSize + 2 * third.size() + 3);
    EXPECT_EQ(join.OpenBytes(), 0u);
}

} // namespace
