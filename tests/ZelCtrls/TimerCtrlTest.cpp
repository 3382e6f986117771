#include "ContainerFixture.h"
#include "ToolRun.h"
#include "ZelCtrls/special/TimerWnd.h"
#include "ZelCtrls/special/ZelTimer.h"
#include "ZelCtrls/special/ZelTimer1.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A script whose TIMER function takes a set time, recording when each run began and ended.
class CTimedScript : public CScriptRecorder {
public:
    int RunFunction(const std::string& function, const std::string& arguments) override {
        starts.push_back(Clock::now());
        std::this_thread::sleep_for(work);
        ends.push_back(Clock::now());
        return CScriptRecorder::RunFunction(function, arguments);
    }
    std::chrono::milliseconds work{0};
    std::vector<Clock::time_point> starts, ends;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

const char* const kTimerEvent = "<C><RECT>30,40,90,70</RECT><EVENT NAME='TIMER'>OnTimer</EVENT></C>";

template <class Timer> void Prepare(Timer& timer, IZelScript& script) {
    ReadControl(timer, kTimerEvent);
    timer.SetScript(&script);
}

TEST(ZelTimer, FiresEveryIntervalSecondsOnceItHasItsWindow) {
    QWidget window;
    CTimedScript script;
    CZelTimer timer;
    Prepare(timer, script);
    EXPECT_EQ(timer.getEnable("ENABLE"), 0);
    timer.SetPropA("INTERVAL", "1");
    ASSERT_TRUE(timer.CreateControl(1, &window));
    auto* label = dynamic_cast<CTimerWnd*>(timer.GetHwnd());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "T");
    EXPECT_EQ(label->geometry(), QRect(30, 40, 20, 20)); // the rectangle's corner, not its size
    EXPECT_TRUE(label->isVisibleTo(&window));
    // The period is the schedule; when a busy machine delivers the tick is not.
    EXPECT_EQ(label->WindowTimerPeriod(), 1000);

    ASSERT_TRUE(WaitWithEvents([&script] { return !script.starts.empty(); }, 60000));
    EXPECT_EQ(script.calls[0], (std::pair<std::string, std::vector<std::string>>{"OnTimer", {}}));
    EXPECT_EQ(label->WindowTimerPeriod(), 1000) << "the timer repeats";

    timer.SetPropA("INTERVAL", "10");
    EXPECT_EQ(label->WindowTimerPeriod(), 10000);
    const size_t ticks = script.starts.size();
    timer.SetPropA("INTERVAL", "0");
    EXPECT_EQ(label->WindowTimerPeriod(), 0);
    RunEventsFor(1100);
    EXPECT_EQ(script.starts.size(), ticks);
}

TEST(ZelTimer1, IntervalInSecondsRoundsUpAndWritesMilliseconds) {
    CZelTimer1 timer;
    const struct {
        const char* interval;
        const char* seconds;
    } reads[] = {{"0", "0"}, {"1", "1"}, {"1000", "1"}, {"1001", "2"}, {"2147483647", "2147484"}};
    for (const auto& c : reads) {
        timer.SetPropA("INTERVAL", c.interval);
        std::string text;
        timer.GetPropA("INTERVALSEC", text);
        EXPECT_EQ(text, c.seconds) << c.interval;
    }
    const struct {
        const char* seconds;
        const char* interval;
    } writes[] = {{"2", "2000"}, {"0", "0"}, {"5000000", "2147483647"}};
    for (const auto& c : writes) {
        timer.SetPropA("INTERVALSEC", c.seconds);
        std::string text;
        timer.GetPropA("INTERVAL", text);
        EXPECT_EQ(text, c.interval) << c.seconds;
    }
}

// The period: a 300 ms script does not stretch a 1 s interval. The next tick is due an interval
// after the last one began, not after it ended; how late a busy machine then delivers it is not
// the schedule's doing.
TEST(ZelTimer1, ScriptTimeIsTakenOffTheNextWait) {
    QWidget window;
    CTimedScript script;
    script.work = std::chrono::milliseconds(300);
    CZelTimer1 timer;
    Prepare(timer, script);
    ASSERT_TRUE(timer.CreateControl(1, &window));
    timer.SetPropA("INTERVAL", "1000");
    ASSERT_TRUE(WaitWithEvents([&script] { return !script.ends.empty(); }, 60000));
    const std::optional<Clock::time_point> due = timer.NextDue();
    timer.SetPropA("INTERVAL", "0");
    ASSERT_TRUE(due.has_value());
    // The tick began a little before its script; 1300 ms would be the script's time added.
    EXPECT_LE(Ms(*due - script.starts[0]), 1005);
    EXPECT_GE(Ms(*due - script.starts[0]), 900);
}

// A script longer than the interval is followed by a 50 ms pause, never by a pile of ticks.
TEST(ZelTimer1, ASlowScriptGetsAShortPause) {
    QWidget window;
    CTimedScript script;
    script.work = std::chrono::milliseconds(300);
    CZelTimer1 timer;
    Prepare(timer, script);
    ASSERT_TRUE(timer.CreateControl(1, &window));
    timer.SetPropA("INTERVAL", "250");
    ASSERT_TRUE(WaitWithEvents([&script] { return script.starts.size() >= 5; }, 60000));
    timer.SetPropA("INTERVAL", "0");
    std::vector<double> pauses;
    for (size_t i = 1; i < script.starts.size(); ++i)
        pauses.push_back(Ms(script.starts[i] - script.ends[i - 1]));
    // Late wake-ups only lengthen a pause: none is shorter than 50 ms, and the shortest of them
    // tells 50 ms from a full interval.
    for (double pause : pauses)
        EXPECT_GE(pause, 49);
    EXPECT_LT(*std::min_element(pauses.begin(), pauses.end()), 200);
}

TEST(ZelTimer1, ATimerArmedBeforeItsWindowStartsWithTheWindow) {
    QWidget window;
    CTimedScript script;
    CZelTimer1 timer;
    Prepare(timer, script);
    timer.SetPropA("INTERVAL", "40");
    RunEventsFor(150); // its first tick found no window
    EXPECT_TRUE(script.starts.empty());
    ASSERT_TRUE(timer.CreateControl(1, &window));
    EXPECT_TRUE(WaitWithEvents([&script] { return script.starts.size() >= 3; }, 60000));
}

TEST(ZelTimer1, WritingTheSameIntervalKeepsTheScheduleAndZeroStops) {
    QWidget window;
    CTimedScript script;
    CZelTimer1 timer;
    Prepare(timer, script);
    ASSERT_TRUE(timer.CreateControl(1, &window));
    timer.SetPropA("INTERVAL", "300");
    const std::optional<Clock::time_point> due = timer.NextDue();
    ASSERT_TRUE(due.has_value());
    timer.SetPropA("INTERVAL", "300");
    EXPECT_EQ(timer.NextDue(), due) << "the same interval again starts no new wait";
    ASSERT_TRUE(WaitWithEvents([&script] { return !script.starts.empty(); }, 60000));
    EXPECT_GE(script.starts[0], *due);

    timer.SetPropA("INTERVAL", "0");
    EXPECT_FALSE(timer.NextDue().has_value());
    const size_t ticks = script.starts.size();
    RunEventsFor(400);
    EXPECT_EQ(script.starts.size(), ticks);
}

TEST(ZelTimer1, NoTickReachesADestroyedTimer) {
    QWidget window;
    CTimedScript script;
    auto timer = std::make_unique<CZelTimer1>();
    Prepare(*timer, script);
    ASSERT_TRUE(timer->CreateControl(1, &window));
    timer->SetPropA("INTERVAL", "1");
    ASSERT_TRUE(WaitWithEvents([&script] { return !script.starts.empty(); }, 60000));
    // Destruction returns with the worker stopped; ticks already posted go with the window.
    timer.reset();
    const size_t ticks = script.starts.size();
    RunEventsFor(60);
    EXPECT_EQ(script.starts.size(), ticks);
}

TEST(ZelTimer1, AWindowDestroyedWithItsParentStopsTheTicks) {
    CTimedScript script;
    CZelTimer1 timer;
    Prepare(timer, script);
    {
        QWidget window;
        ASSERT_TRUE(timer.CreateControl(1, &window));
        timer.SetPropA("INTERVAL", "3");
        ASSERT_TRUE(WaitWithEvents([&script] { return !script.starts.empty(); }, 60000));
    } // the window goes with its parent while the worker runs
    EXPECT_EQ(timer.GetHwnd(), nullptr);
    const size_t ticks = script.starts.size();
    RunEventsFor(40);
    EXPECT_EQ(script.starts.size(), ticks);
}

} // namespace
