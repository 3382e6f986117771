// The trace's lines and its end rules against the scripted network; one real trace to
// 127.0.0.1 where this machine allows ICMP sockets.

#include "FakeIcmp.h"

#include "RouteTrace/TraceRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>

namespace {

std::vector<std::string> Trace(FakeNetwork& net, const std::string& target, int interrupt = 0,
                               std::vector<std::string>* asked = nullptr) {
    FakeIcmp echo(net);
    FakeNames names(asked);
    PingRequest request;
    request.target = target;
    std::atomic<int> flag{interrupt};
    std::vector<std::string> lines;
    RunTrace(request, echo, names, flag, [&lines](const std::string& line) { lines.push_back(line); });
    if (!net.openFails) { // the defaults are written back
        EXPECT_EQ(request.maxHops, 30);
        EXPECT_EQ(request.timeout, 5000);
    }
    return lines;
}

TEST(TraceRun, EndsAfterTheThirdProbeOfTheHopTheDestinationAnswers) {
    FakeNetwork net;
    const std::vector<std::string> lines = Trace(net, "target.example");
    ASSERT_EQ(lines.size(), 1u + 5 * 3);
    EXPECT_EQ(lines[0], "Tracing: target.example [192.0.2.9] TTL 30 Size 64");
    EXPECT_EQ(lines[1], "    TTL = 1 Probe = 1 from 10.0.0.1 [Unkown] Time 1 ms ");
    EXPECT_EQ(lines[4], "    TTL = 2 Probe = 1 from gw2.example [10.0.0.2] Time 2 ms ");
    EXPECT_EQ(lines[15], "    TTL = 5 Probe = 3 from target.example [192.0.2.9] Time 5 ms ");
    EXPECT_EQ(net.probes.back(), std::make_pair(Address("192.0.2.9"), 5));
    EXPECT_EQ(net.opened, 1);
    EXPECT_EQ(net.closed, 1);
}

TEST(TraceRun, ADestinationAnsweringAtOnceStillTakesTwoHops) {
    FakeNetwork net;
    net.reachedAt = 1;
    const std::vector<std::string> lines = Trace(net, "192.0.2.9");
    ASSERT_EQ(lines.size(), 1u + 2 * 3);
    EXPECT_EQ(lines[3], "    TTL = 1 Probe = 3 from target.example [192.0.2.9] Time 1 ms ");
    EXPECT_EQ(net.probes.size(), 6u);
}

TEST(TraceRun, SilentHopsTimeOutAndErrorsEndTheTrace) {
    FakeNetwork net;
    net.silentHops = {2};
    net.statusAt[4] = 11050;
    const std::vector<std::string> lines = Trace(net, "target.example");
    ASSERT_EQ(lines.size(), 1u + 3 * 3 + 1);
    const std::regex timedOut(R"(    TTL = 2 Probe = \d from Unknown Address \[Unkown\] Time (\d+) ms Timed Out)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[4], match, timedOut)) << lines[4];
    EXPECT_GE(std::stoi(match[1]), net.silentWaitMs); // the time actually waited
    EXPECT_EQ(lines.back(), "Ping: Error - Status = 11050");
    EXPECT_EQ(net.closed, 1);
    // A status up to 11022 is a probe without answer, not an error.
    FakeNetwork unreachable;
    unreachable.statusAt[3] = icmp::IP_DEST_HOST_UNREACHABLE;
    const std::vector<std::string> more = Trace(unreachable, "target.example");
    ASSERT_EQ(more.size(), 1u + 5 * 3);
    EXPECT_NE(more[7].find("Timed Out"), std::string::npos);
}

TEST(TraceRun, TargetsThatDoNotResolveOrNeedNoLookup) {
    std::vector<std::string> asked;
    FakeNetwork net;
    net.silentWaitMs = 0;
    std::vector<std::string> lines = Trace(net, "nohost.invalid", 0, &asked);
    EXPECT_EQ(lines[0], "Tracing: nohost.invalid [Unkown] TTL 30 Size 64");
    EXPECT_EQ(net.probes.front().first, 0u);
    EXPECT_EQ(asked, std::vector<std::string>{"nohost.invalid"});

    asked.clear();
    FakeNetwork broadcast;
    broadcast.silentWaitMs = 0;
    lines = Trace(broadcast, "255.255.255.255", 0, &asked);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(broadcast.probes.front().first, 0xffffffffu);
    EXPECT_EQ(lines.size(), 1u + 30 * 3); // nobody answers: every hop is probed
}

TEST(TraceRun, OpenFailureAndInterruption) {
    FakeNetwork closed;
    closed.openFails = true;
    EXPECT_EQ(Trace(closed, "target.example"), std::vector<std::string>{"Ping: Error - ICMP Open Failed"});
    FakeNetwork net;
    const std::vector<std::string> lines = Trace(net, "target.example", 1);
    EXPECT_EQ(lines.back(), "Ping Interrupted!");
    EXPECT_TRUE(net.probes.empty());
}

TEST(TraceRun, EchoDataCountsThroughThePrintableCharacters) {
    const std::string data = MakeEchoData(200);
    ASSERT_EQ(data.size(), 200u);
    EXPECT_EQ(data[0], ' ');
    EXPECT_EQ(data[94], '~');
    EXPECT_EQ(data[95], ' ');
    EXPECT_EQ(MakeEchoData(20000).size(), 8192u);
}

TEST(IcmpEcho, RealTraceToLoopback) {
    if (!icmp::IcmpAvailable())
        GTEST_SKIP() << "no ICMP socket: neither net.ipv4.ping_group_range admits this group nor may it open raw "
                        "sockets";
    auto echo = icmp::MakeIcmpEcho();
    CSystemNameLookup names;
    PingRequest request;
    request.target = "127.0.0.1";
    request.timeout = 2000;
    std::atomic<int> interrupt{0};
    std::vector<std::string> lines;
    RunTrace(request, *echo, names, interrupt, [&lines](const std::string& line) { lines.push_back(line); });
    ASSERT_EQ(lines.size(), 7u) << (lines.empty() ? "" : lines.back());
    for (size_t k = 1; k < lines.size(); ++k)
        EXPECT_NE(lines[k].find("127.0.0.1"), std::string::npos) << lines[k];
    EXPECT_EQ(lines[6].rfind("    TTL = 2 Probe = 3 from ", 0), 0u);
    EXPECT_EQ(lines[6].find("Timed Out"), std::string::npos);
}

} // namespace
