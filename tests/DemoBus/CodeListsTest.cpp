// The code-list service: the rules of a request text, and the running DemoBus answering a demo
// user on the bus that DemoBroker --init configured.

#include "CodeLists.h"
#include "DemoBrokerFixture.h"
#include "NatsServer.h"
#include "msgbus/BusSession.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeListsTest, RequestTextsAndOneListPerSession) {
    struct Case {
        const char* topic;
        const char* text;
        const char* answer;
    };
    const Case cases[] = {
        {"SUB/M/127.0.0.1:1/A", "+2330+2454", "OK"},
        {"SUB/M/127.0.0.1:1/A", "-2454+TXF", "OK"},
        {"SUB/M/127.0.0.1:1/A", "2330", "ERR"},
        {"SUB/M/127.0.0.1:1/A", "+2330+", "ERR"},
        {"SUB/M/127.0.0.1:1/A", "", "ERR"},
        {"SUB/M/127.0.0.1:1/A", "+23 30", "ERR"},
        {"SUB/M", "+1101", "ERR"},
        {"SUB/M1/127.0.0.1:1/B", "+1101", "OK"},
    };
    CCodeLists lists;
    for (const Case& c : cases)
        EXPECT_EQ(lists.Apply(c.topic, c.text), c.answer) << c.topic << " " << c.text;
    // A refused text changes nothing; each session keeps its own list.
    EXPECT_EQ(lists.CodesOf("127.0.0.1:1/A"), (std::vector<std::string>{"2330", "TXF"}));
    EXPECT_EQ(lists.CodesOf("127.0.0.1:1/B"), (std::vector<std::string>{"1101"}));
    EXPECT_TRUE(lists.CodesOf("127.0.0.1:1/C").empty());
}

TEST(CodeListsTest, DemoBusAnswersAUserOnTheBus) {
    CDemoBrokerFixture broker;
    ASSERT_TRUE(broker.Initialised()) << broker.Output();
    NatsServer bus;
    ASSERT_TRUE(bus.StartConfig(broker.State() + "/nats-server.conf", broker.State() + "/nats-server.log"));
    QProcess service;
    service.start(
        QString(ZEL_BINARY_DIR) + "/Bin/DemoBus",
        {"--state", QString::fromStdString(broker.State()), "--bus-port", QString::number(bus.Port())});
    ASSERT_TRUE(service.waitForReadyRead(10000)) << service.readAllStandardError().toStdString();
    ASSERT_TRUE(service.readLine().startsWith("DemoBus ready"));

    const std::string host = bus.HostPort();
    const std::string password = CProfile::GetString(broker.State() + "/bus-users.ini", "DEMO01", "Password");
    const char* props[] = {
        "SESSION_HOST", host.c_str(),       "SESSION_VPN_NAME", "demo",  "SESSION_USERNAME",
        "DEMO01",       "SESSION_PASSWORD", password.c_str(),   nullptr, nullptr};
    CBusContext context;
    std::unique_ptr<CBusSession> user;
    ASSERT_EQ(CBusSession::Create(props, context, {}, user), kBusOk);
    ASSERT_EQ(user->Connect(), kBusOk);
    auto ask = [&](const std::string& text) {
        BusMsgPtr request(CBusMsg::Alloc());
        request->SetDestination("SUB/M/127.0.0.1:" + std::to_string(bus.Port()) + "/DEMO01");
        request->SetBinaryAttachmentString(text);
        CBusMsg* reply = nullptr;
        if (user->SendRequest(*request, &reply, 250) != kBusOk) return std::string("no answer");
        const void* data = nullptr;
        size_t length = 0;
        std::string answer;
        if (reply->GetBinaryAttachmentPtr(data, length) == kBusOk)
            answer.assign(static_cast<const char*>(data), length);
        CBusMsg::Free(reply);
        return answer;
    };
    EXPECT_EQ(ask("+2330+2454"), "OK");
    EXPECT_EQ(ask("2330"), "ERR");
    ::kill(pid_t(service.processId()), SIGTERM);
    EXPECT_TRUE(service.waitForFinished(10000));
    EXPECT_EQ(service.exitCode(), 0);
}

} // namespace
