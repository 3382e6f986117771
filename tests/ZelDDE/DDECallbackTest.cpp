#include "DDECallback.h"
#include "TopicTargetRecorder.h"
#include "ZelDDEState.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

class DDECallbackTest : public ::testing::Test {
protected:
    // A query copy for the topic key, as a topic start leaves it, with CLOSE and VOL.
    void GiveQuery(const std::string& key, const std::string& close) {
        auto query = std::make_unique<CTRQuery>();
        query->m_mapOutItems[0].m_strName = "CODE";
        query->m_mapOutItems[1].m_strName = "CLOSE";
        query->m_mapOutItems[1].m_strValue = close;
        query->m_mapOutItems[2].m_strName = "VOL";
        state.m_mapTopicQuery[key] = std::move(query);
    }
    int Count(const std::string& key, const std::string& item) {
        auto entry = state.m_mapAdvise.find(key);
        if (entry == state.m_mapAdvise.end()) return 0;
        auto it = entry->second.items.find(item);
        return it == entry->second.items.end() ? 0 : it->second;
    }

    CZelDDEState state;
    TopicTargetRecorder target;
    CDDECallback callback{state, target};
};

TEST_F(DDECallbackTest, ConnectionsAreTakenForTheServiceOnlyInAnyCase) {
    EXPECT_TRUE(callback.OnConnect("zeldde", "anything"));
    EXPECT_TRUE(callback.OnConnect("ZelDDE", ""));
    EXPECT_FALSE(callback.OnConnect("EXCEL", "STOCK<Quote>2330"));
    EXPECT_FALSE(callback.OnConnect("ZELDDE2", "STOCK<Quote>2330"));
}

TEST_F(DDECallbackTest, AdviseCountsStartEveryTimeAndStopAtTheLastLink) {
    // Spreadsheets' own link: accepted and forgotten.
    EXPECT_TRUE(callback.OnAdviseStart(1, "STOCK<Quote>2330  ", "StdDocumentName"));
    EXPECT_TRUE(state.m_mapAdvise.empty());
    EXPECT_TRUE(target.starts.empty());

    EXPECT_TRUE(callback.OnAdviseStart(1, "STOCK<Quote>2330  ", "CLOSE"));
    // Another group, same NOME and code: the same entries.
    EXPECT_TRUE(callback.OnAdviseStart(2, "FUTURE<Quote>2330  ", "CLOSE"));
    EXPECT_EQ(state.m_mapAdvise.size(), 1u);
    EXPECT_EQ(Count("<Quote>2330  ", "CLOSE"), 2);
    EXPECT_EQ(target.starts, (Strings{"STOCK<Quote>2330  ", "FUTURE<Quote>2330  "}));
    GiveQuery("<Quote>2330  ", "612");

    // Unknown items and topics: accepted, nothing changes.
    EXPECT_TRUE(callback.OnAdviseStop(1, "STOCK<Quote>2330  ", "OPEN"));
    EXPECT_TRUE(callback.OnAdviseStop(1, "STOCK<Quote>1101  ", "CLOSE"));
    EXPECT_TRUE(callback.OnAdviseStop(1, "STOCK<Quote>2330  ", "close"));  // the table is exact
    EXPECT_EQ(Count("<Quote>2330  ", "CLOSE"), 2);

    EXPECT_TRUE(callback.OnAdviseStop(1, "STOCK<Quote>2330  ", "CLOSE"));
    EXPECT_EQ(Count("<Quote>2330  ", "CLOSE"), 1);
    EXPECT_TRUE(target.stops.empty());
    EXPECT_EQ(callback.OnAdviseRequest(2, "FUTURE<Quote>2330  ", "CLOSE"), "612");

    EXPECT_TRUE(callback.OnAdviseStop(2, "FUTURE<Quote>2330  ", "CLOSE"));
    EXPECT_TRUE(state.m_mapAdvise.empty());
    EXPECT_TRUE(state.m_mapTopicQuery.empty());
    EXPECT_EQ(target.stops, (Strings{"FUTURE<Quote>2330  "}));
}

TEST_F(DDECallbackTest, AStopOfAWrongCodeTopicIsStillTaken) {
    ASSERT_TRUE(callback.OnAdviseStart(1, "STOCK<Quote>WRONG CODE", "CLOSE"));
    EXPECT_TRUE(callback.OnAdviseStop(1, "STOCK<Quote>WRONG CODE", "CLOSE"));
    EXPECT_TRUE(state.m_mapAdvise.empty());
    EXPECT_EQ(target.stops.size(), 1u);
}

TEST_F(DDECallbackTest, ValuesComeOnlyForLinkedItemsOfATopicWithAQuery) {
    const std::string topic = "STOCK<Quote>2330  ";
    GiveQuery("<Quote>2330  ", "612.00  ");
    // A one-time request without a hot link gets no data; an advise request the empty text.
    EXPECT_EQ(callback.OnRequest(1, topic, "CLOSE"), std::nullopt);
    EXPECT_EQ(callback.OnAdviseRequest(1, topic, "CLOSE"), "");

    ASSERT_TRUE(callback.OnAdviseStart(1, topic, "close"));
    ASSERT_TRUE(callback.OnAdviseStart(1, topic, "HIGH"));
    ASSERT_TRUE(callback.OnAdviseStart(1, topic, "VOL"));
    // The query's items match without regard to case; trailing blanks are dropped.
    EXPECT_EQ(callback.OnRequest(1, topic, "close"), "612.00");
    EXPECT_EQ(callback.OnRequest(1, topic, "CLOSE"), std::nullopt);  // no link of that spelling
    EXPECT_EQ(callback.OnRequest(1, topic, "VOL"), "");              // before the first reply
    EXPECT_EQ(callback.OnRequest(1, topic, "HIGH"), std::nullopt);   // no such output item
    EXPECT_EQ(callback.OnAdviseRequest(1, topic, "HIGH"), "");

    // Without a query copy (its definition failed to load) nothing is found.
    state.m_mapTopicQuery.clear();
    EXPECT_EQ(callback.OnRequest(1, topic, "close"), std::nullopt);
}

TEST_F(DDECallbackTest, ChineseNamesReachTheManagerAsBig5AndValuesLeaveAsUtf8) {
    const std::string big5Quote = "\xB3\xF8\xBB\xF9";  // 報價
    ASSERT_TRUE(callback.OnAdviseStart(1, "STOCK<報價>2330  ", "CLOSE"));
    EXPECT_EQ(target.starts, (Strings{"STOCK<" + big5Quote + ">2330  "}));
    ASSERT_EQ(state.m_mapAdvise.count("<" + big5Quote + ">2330  "), 1u);
    GiveQuery("<" + big5Quote + ">2330  ", big5Quote);
    EXPECT_EQ(callback.OnRequest(1, "STOCK<報價>2330  ", "CLOSE"), "報價");
}

TEST_F(DDECallbackTest, OurUnregistrationStopsEveryTopicAndEmptiesTheTables) {
    ASSERT_TRUE(callback.OnAdviseStart(1, "STOCK<Quote>2330  ", "CLOSE"));
    ASSERT_TRUE(callback.OnAdviseStart(1, "FUTURE<Quote>2330  ", "VOL"));
    ASSERT_TRUE(callback.OnAdviseStart(1, "STOCK<Quote>1101  ", "CLOSE"));
    GiveQuery("<Quote>2330  ", "612");

    callback.OnUnregister("OTHER");
    EXPECT_EQ(state.m_mapAdvise.size(), 2u);
    callback.OnUnregister("ZELDDE");
    EXPECT_TRUE(state.m_mapAdvise.empty());
    EXPECT_TRUE(state.m_mapTopicQuery.empty());
    std::sort(target.stops.begin(), target.stops.end());
    EXPECT_EQ(target.stops, (Strings{"FUTURE<Quote>2330  ", "STOCK<Quote>1101  ", "STOCK<Quote>2330  "}));
}

}  // namespace
