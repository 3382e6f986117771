// The last-value cache: what it keeps, how a request's topic finds it, and its bound.

#include "ValueCache.h"

#include <gtest/gtest.h>

namespace {

BusMsgPtr Text(const std::string& topic, const std::string& text) {
    BusMsgPtr msg(CBusMsg::Alloc());
    msg->SetDestination(topic);
    msg->SetBinaryAttachmentString(text);
    return msg;
}

std::vector<std::string> Topics(const std::vector<CValueCache::Entry>& entries) {
    std::vector<std::string> topics;
    for (const CValueCache::Entry& entry : entries)
        topics.push_back(entry.topic);
    return topics;
}

TEST(ValueCacheTest, KeepsTheLastValueOfEachSnapshotTopic) {
    CValueCache cache;
    EXPECT_TRUE(cache.Store(*Text("SNP/x/TSE/2330", "first")));
    EXPECT_TRUE(cache.Store(*Text("SNP/x/TSE/2330", "second")));
    EXPECT_TRUE(cache.Store(*Text("SNA/v1/STK/x/TSE/2330", "odd")));
    EXPECT_TRUE(cache.Store(*Text("SNA/v1/STK/x/TSE/1101", "odd 1101")));
    for (const char* topic : {"QUO/v2/STK/x/TSE/2330", "SNPX/2330", "SNP/*/TSE/2330"})
        EXPECT_FALSE(cache.Store(*Text(topic, "not kept"))) << topic;

    const std::vector<CValueCache::Entry> found = cache.Lookup("SNP/x/TSE/2330");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].bytes, "second");
    EXPECT_EQ(found[0].kind, CBusMsg::Attachment::Text);
    EXPECT_TRUE(cache.Lookup("SNP/x/TSE/2454").empty());

    struct Case {
        const char* pattern;
        std::vector<std::string> topics;
    };
    const Case cases[] = {
        {"SNA/v1/*/x/TSE/2330", {"SNA/v1/STK/x/TSE/2330"}},
        {"SNA/v1/STK/*/*/*", {"SNA/v1/STK/x/TSE/1101", "SNA/v1/STK/x/TSE/2330"}},
        {"SNA/>", {"SNA/v1/STK/x/TSE/1101", "SNA/v1/STK/x/TSE/2330"}},
        {"SNP/*/TSE", {}},
        {"SNP/x/TSE/2330/>", {}},
        {"QUO/>", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Topics(cache.Lookup(c.pattern)), c.topics) << c.pattern;
}

TEST(ValueCacheTest, DropsTheTopicUpdatedLongestAgo) {
    CValueCache cache(2);
    cache.Store(*Text("SNP/x/TSE/1", "a"));
    cache.Store(*Text("SNP/x/TSE/2", "b"));
    cache.Store(*Text("SNP/x/TSE/1", "a2")); // 2 is now the oldest
    cache.Store(*Text("SNP/x/TSE/3", "c"));
    EXPECT_EQ(Topics(cache.Lookup("SNP/>")), (std::vector<std::string>{"SNP/x/TSE/1", "SNP/x/TSE/3"}));
}

TEST(ValueCacheTest, AnswerKeepsTheMessagesKindAndBytes) {
    char buffer[128];
    CBusContainer map;
    ASSERT_EQ(CBusContainer::CreateMap(map, buffer, sizeof buffer), kBusOk);
    map.AddInt32("Close", 145000);
    map.CloseMapStream();
    BusMsgPtr msg(CBusMsg::Alloc());
    msg->SetDestination("SNP/x/TSE/2330");
    msg->SetBinaryAttachmentContainer(map);
    CValueCache cache;
    ASSERT_TRUE(cache.Store(*msg));
    BusMsgPtr answer = CValueCache::ToMsg(cache.Lookup("SNP/x/TSE/2330").at(0));
    ASSERT_TRUE(answer);
    std::string topic;
    answer->GetDestination(topic);
    EXPECT_EQ(topic, "SNP/x/TSE/2330");
    CBusContainer read;
    ASSERT_EQ(answer->GetBinaryAttachmentMap(read), kBusOk);
    int32_t close = 0;
    EXPECT_EQ(read.GetInt32("Close", close), kBusOk);
    EXPECT_EQ(close, 145000);
}

} // namespace
