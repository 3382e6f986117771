#include "ContainerFixture.h"
#include "ToolRun.h"
#include "ZelCtrls/special/ZelTimer.h"
#include "ZelCtrls/special/ZelTimer1.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numeric>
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
double Mean(const std::vector<double>& values) {
    return values.empty()
               ? 0
               : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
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
    auto* label = qobject_cast<QLabel*>(timer.GetHwnd());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "T");
    EXPECT_EQ(label->geometry(), QRect(30, 40, 20, 20)); // the rectangle's corner, not its size
    EXPECT_TRUE(label->isVisibleTo(&window));

    const Clock::time_point start = Clock::now();
    RunEventsFor(1300);
    ASSERT_EQ(script.starts.size(), 1u);
    EXPECT_NEAR(Ms(script.starts[0] - start), 1000, 150);
    EXPECT_EQ(script.calls[0], (std::pair<std::string, std::vector<std::string>>{"OnTimer", {}}));

    timer.SetPropA("INTERVAL", "0");
    RunEventsFor(1100);
    EXPECT_EQ(script.starts.size(), 1u);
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

// The period: a 100 ms script does not stretch a 250 ms interval.
TEST(ZelTimer1, ScriptTimeIsTakenOffTheNextWait) {
    QWidget window;
    CTimedScript script;
    script.work = std::chrono::milliseconds(100);
    CZelTimer1 timer;
    Prepare(timer, script);
    ASSERT_TRUE(timer.CreateControl(1, &window));
    timer.SetPropA("INTERVAL", "250");
    RunEventsFor(1400);
    timer.SetPropA("INTERVAL", "0");
    ASSERT_GE(script.starts.size(), 4u);
    std::vector<double> periods;
    for (size_t i = 1; i < script.starts.size(); ++i)
        periods.push_back(Ms(script.starts[i] - script.starts[i - 1]));
    // Single ticks get a wide margin (a busy machine wakes threads late); the mean still tells
    // 250 ms from the 350 ms that adding the script's time would give.
    for (double period : periods)
        EXPECT_NEAR(period, 250, 90);
    EXPECT_NEAR(Mean(periods), 250, 40);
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
    RunEventsFor(1700);
    timer.SetPropA("INTERVAL", "0");
    ASSERT_GE(script.starts.size(), 3u);
    std::vector<double> pauses;
    for (size_t i = 1; i < script.starts.size(); ++i)
        pauses.push_back(Ms(script.starts[i] - script.ends[i - 1]));
    // Late wake-ups only lengthen a pause; the mean still tells 50 ms from no pause or a full interval.
    for (double pause : pauses) {
        EXPECT_GE(pause, 10);
        EXPECT_LE(pause, 150);
    }
    EXPECT_NEAR(Mean(pauses), 50, 40);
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
    const Clock::time_point start = Clock::now();
    timer.SetPropA("INTERVAL", "300");
    RunEventsFor(200);
    timer.SetPropA("INTERVAL", "300");
    RunEventsFor(200);
    ASSERT_EQ(script.starts.size(), 1u); // at 300 ms, not 500
    EXPECT_NEAR(Ms(script.starts[0] - start), 300, 80);

    timer.SetPropA("INTERVAL", "0");
    RunEventsFor(400);
    EXPECT_EQ(script.starts.size(), 1u);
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
