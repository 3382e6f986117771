// The frame's real-time side: records handed on to the registry with the pending count, the
// market-state maps, the subscription counts and the timer step.
#include "FrameFixture.h"

#include <gtest/gtest.h>

namespace {

class RealtimeRouting : public FrameTree {
protected:
    void SetUp() override {
        FrameTree::SetUp();
        AddTestLibrary("ZelFrameTestModules");
        m_root.Write("Data/ZelControl.cfg",
                     "100 ZelRealtime ZelFrameTestModules.dll CreateTestRealtime DestroyTestRealtime\n");
        m_frame = MakeFrame();
        g_frameEvents.clear();
    }
    void Receive(const std::string& key, const std::string& record) {
        m_frame->ReceiveRealtimeData(key, reinterpret_cast<const uint8_t*>(record.data()),
                                     static_cast<long>(record.size()));
    }

    Frame m_frame{nullptr, DestroyZelMainFrame};
};

TEST_F(RealtimeRouting, RecordsGoToTheRegistryWithTheCountAndTheTimerStepFollows) {
    EXPECT_EQ(m_frame->SetRealtimeCnt(3), 3u);
    Receive("40", std::string(114, 'x'));
    m_frame->OnTimer(400);
    m_frame->OnTimer(200);
    EXPECT_EQ(Events({"realtime."}),
              (std::vector<std::string>{"realtime.SetRealtimeCnt 3", "realtime.ReceiveRealtimeData 40 114",
                                        "realtime.OnTimer 200"}));
}

TEST_F(RealtimeRouting, MarketStateRecordsFillTheStopAndOverTimeMaps) {
    using namespace std::string_literals;
    Receive("53", "2330  \0\0"s + std::string(8, '\1') + "Y");
    Receive("54", "1234  N\0"s);
    Receive("54", "5678\0\0Y\0"s);
    Receive("53", "9999  \0\0"s + std::string(7, '\1')); // short: not a market state
    Receive("54", "4321  "s);
    EXPECT_EQ(m_frame->GetStopCode(), (std::map<std::string, std::string>{{"2330  ", "Y"}}));
    EXPECT_EQ(m_frame->GetOverCode(), (std::map<std::string, std::string>{{"1234  ", "N"}, {"5678", "Y"}}));
    EXPECT_EQ(Events({"realtime.ReceiveRealtimeData"}).size(), 5u) << "market states reach the registry too";

    m_frame->InsStopOver("1234  ", "", "Y");
    m_frame->InsStopOver("2330  ", "N", "");
    EXPECT_EQ(m_frame->GetOverCode().at("1234  "), "Y");
    EXPECT_EQ(m_frame->GetStopCode().size(), 1u);
    EXPECT_EQ(m_frame->GetStopCode().at("2330  "), "N");
    EXPECT_FALSE(m_frame->GetOverCode().count("2330  "));
}

TEST_F(RealtimeRouting, SubscriptionCountsAndOpenedScreens) {
    EXPECT_TRUE(m_frame->IncRealTime("A"));
    EXPECT_FALSE(m_frame->IncRealTime("A"));
    EXPECT_FALSE(m_frame->DecRealTime("A"));
    EXPECT_TRUE(m_frame->DecRealTime("A"));
    EXPECT_FALSE(m_frame->DecRealTime("A"));
    EXPECT_TRUE(m_frame->IncRealTime("B"));
    m_frame->ClearRealTime();
    EXPECT_TRUE(m_frame->IncRealTime("B")) << "cleared: the next holder is the first";

    m_frame->IncOpenForm("A", "1");
    m_frame->IncOpenForm("A", "2");
    std::map<std::string, std::string> opened{{"Z", "kept"}};
    m_frame->GetOpenFormList(opened);
    EXPECT_EQ(opened, (std::map<std::string, std::string>{{"A", "1"}, {"Z", "kept"}}));
}

} // namespace
