// The demo broker's ports: chosen once by --init and kept in the state folder, so that a
// restarted broker (and the nats-server of its configuration) listens where its clients left it.

#include "DemoBrokerFixture.h"
#include "ZelCommon/files/Profile.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint16_t Stored(const CDemoBrokerFixture& broker, const char* name) {
    return uint16_t(std::stoi("0" + CProfile::GetString(broker.State() + "/ports.ini", "Ports", name)));
}

TEST(BrokerPorts, InitChoosesThePortsOnceAndARestartListensOnThem) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Initialised()) << broker.Output();
    std::set<uint16_t> ports;
    for (const char* name : {"main", "file", "proxy", "bus"}) {
        const uint16_t port = Stored(broker, name);
        // Below the ephemeral range, where no outgoing connection takes them by chance.
        EXPECT_GE(port, 20000) << name;
        EXPECT_LE(port, 32767) << name;
        ports.insert(port);
    }
    EXPECT_EQ(ports.size(), 4u);
    EXPECT_NE(ReadText(broker.State() + "/nats-server.conf")
                  .find("listen: \"127.0.0.1:" + std::to_string(Stored(broker, "bus")) + "\""),
              std::string::npos);

    ASSERT_TRUE(broker.Start()) << broker.Output();
    EXPECT_EQ(broker.MainPort(), Stored(broker, "main"));
    EXPECT_EQ(broker.FilePort(), Stored(broker, "file"));
    EXPECT_EQ(broker.ProxyPort(), Stored(broker, "proxy"));
    const std::string written = ReadText(broker.Root() + "/Data/PelionData.xml");
    EXPECT_NE(written.find(std::to_string(broker.MainPort())), std::string::npos) << written;
    broker.Stop();

    // --init again (run.sh runs it every time) keeps them.
    const std::string before = ReadText(broker.State() + "/ports.ini");
    std::string output;
    EXPECT_TRUE(RunInit(CDemoBrokerFixture::Program(), broker.State(), broker.Root(), output)) << output;
    EXPECT_EQ(ReadText(broker.State() + "/ports.ini"), before);

    ASSERT_TRUE(broker.Start()) << broker.Output();
    EXPECT_EQ(broker.MainPort(), Stored(broker, "main"));
    EXPECT_EQ(broker.FilePort(), Stored(broker, "file"));
}

TEST(BrokerPorts, AStoredPortTakenByAnotherProgramIsAClearError) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Initialised()) << broker.Output();
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, Stored(broker, "file")));
    // Run by hand: the fixture's start would draw the ports again.
    QProcess run;
    run.start(QString(ZEL_BINARY_DIR) + "/Bin/DemoBroker",
              {"--state", QString::fromStdString(broker.State()), "--install",
               QString::fromStdString(broker.Root())});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_NE(run.exitCode(), 0);
    const std::string error = run.readAllStandardError().toStdString();
    EXPECT_NE(error.find("port " + std::to_string(Stored(broker, "file")) + " (file)"), std::string::npos)
        << error;
    EXPECT_NE(error.find("file= under [Ports] in " + broker.State() + "/ports.ini"), std::string::npos)
        << error;
}

// Tests draw their brokers' ports at the same time: a port one drew may be taken by another's
// server before the first start, which then draws them again; a restart keeps them.
TEST(BrokerPorts, TheFixturesFirstStartDrawsAgainWhenAStoredPortWasTaken) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Initialised()) << broker.Output();
    QTcpServer other;
    const uint16_t taken = Stored(broker, "file");
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, taken));
    ASSERT_TRUE(broker.Start()) << broker.Output();
    EXPECT_NE(broker.FilePort(), taken);
    EXPECT_EQ(broker.FilePort(), Stored(broker, "file"));
    EXPECT_NE(broker.Output().find("port " + std::to_string(taken) + " (file)"), std::string::npos)
        << broker.Output();

    broker.Stop();
    other.close();
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, broker.FilePort()));
    EXPECT_FALSE(broker.Start());
    EXPECT_EQ(Stored(broker, "file"), broker.FilePort());
}

} // namespace
