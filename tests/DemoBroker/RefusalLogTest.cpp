// The summary of the lines about refused and closed peers, on a clock the test moves: the first
// of a kind at once and as it is, then at most one line a second of each kind with the count
// since the last, written by the log's own timer once the second has passed.
#include "server/RefusalLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct LogOnClock {
    CRefusalLog::Clock::time_point now = CRefusalLog::Clock::now();
    std::vector<std::string> lines;
    CRefusalLog log{[this](const std::string& line) { lines.push_back(line); }, [this] { return now; }};

    // Runs the event loop until the log has written that many lines, within a generous bound.
    bool WaitForLines(size_t count) {
        QElapsedTimer clock;
        clock.start();
        while (lines.size() < count && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return lines.size() >= count;
    }
};

} // namespace

TEST(RefusalLog, RepeatsAreCountedIntoOneLineASecondPerKind) {
    static int argc = 1;
    static char name[] = "refusals";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    LogOnClock t;
    const std::string idle = "connection closed: idle";
    const std::string denied = "proxy: 403 for a target not allowed";

    // The first of each kind at once, as it is; a flood of both within the second is counted.
    t.log.Write(idle);
    t.log.Write(denied, "proxy: 403 for 10.0.0.1:25");
    for (int i = 0; i < 500; ++i) {
        t.now += 1ms;
        t.log.Write(idle);
        t.log.Write(denied, "proxy: 403 for 10.0.0." + std::to_string(i % 200) + ":25");
    }
    EXPECT_EQ(t.lines, (std::vector<std::string>{idle, "proxy: 403 for 10.0.0.1:25"}));

    // A second after the first lines, one line of each kind says how many came since, though
    // none came afterwards.
    t.now += 500ms;
    ASSERT_TRUE(t.WaitForLines(4)) << testing::PrintToString(t.lines);
    EXPECT_EQ(std::vector<std::string>(t.lines.begin() + 2, t.lines.end()),
              (std::vector<std::string>{idle + " (500 times since the last such line)",
                                        denied + " (500 times since the last such line)"}));

    // A flood over three seconds: one line a second, and the counts add up to it.
    size_t counted = 0;
    const size_t before = t.lines.size();
    for (int i = 0; i < 3000; ++i) {
        t.now += 1ms;
        t.log.Write(idle);
    }
    t.now += 1s;
    ASSERT_TRUE(t.WaitForLines(before + 3)) << testing::PrintToString(t.lines);
    for (size_t i = before; i < t.lines.size(); ++i) {
        ASSERT_EQ(t.lines[i].rfind(idle + " (", 0), 0u) << t.lines[i];
        counted += std::stoul(t.lines[i].substr(idle.size() + 2));
    }
    EXPECT_EQ(t.lines.size(), before + 3) << testing::PrintToString(t.lines);
    EXPECT_EQ(counted, 3000u);

    // After a quiet second a single one is written at once, as it is again.
    t.now += 2s;
    t.log.Write(idle);
    EXPECT_EQ(t.lines.back(), idle);
}
