// The CONNECT proxy: the three refusals, wrong answers that lock nobody out and a tunnel to the
// main server.

#include "BrokerClient.h"
#include "DemoBrokerFixture.h"

#include <gtest/gtest.h>

namespace {

class ProxyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_broker = new CDemoBrokerFixture();
        ASSERT_TRUE(s_broker->Start()) << s_broker->Output();
    }
    static void TearDownTestSuite() {
        delete s_broker;
        s_broker = nullptr;
    }

    // The CONNECT request the main-server connection sends, and the proxy's status line.
    static std::string Connect(CBrokerClient& client, const std::string& target,
                               const std::string& credentials) {
        std::string request = "CONNECT " + target + " HTTP/1.0\r\n";
        if (!credentials.empty())
            request += "Proxy-Authorization: Basic " +
                       QByteArray::fromStdString(credentials).toBase64().toStdString() + "\r\n";
        client.SendRaw(request + "\r\n");
        if (!client.SkipHttpHead()) return {};
        return client.LastHead().substr(0, client.LastHead().find("\r\n"));
    }
    static std::string MainTarget() { return "127.0.0.1:" + std::to_string(s_broker->MainPort()); }

    static CDemoBrokerFixture* s_broker;
};
CDemoBrokerFixture* ProxyTest::s_broker = nullptr;

TEST_F(ProxyTest, RefusesWithoutCredentialsAndOutsideLoopback) {
    const std::string good = std::string("proxy:") + s_broker->Password("proxy");
    const struct {
        std::string target, credentials, status;
    } cases[] = {
        {MainTarget(), "", "HTTP/1.0 407 Proxy Authentication Required"},
        {MainTarget(), "proxy:wrong", "HTTP/1.0 407 Proxy Authentication Required"},
        {MainTarget(), "DEMO01:" + s_broker->Password("DEMO01"),
         "HTTP/1.0 407 Proxy Authentication Required"},
        {"10.0.0.1:80", good, "HTTP/1.0 403 Forbidden"},
        {"example.com:443", good, "HTTP/1.0 403 Forbidden"},
        {"127.0.0.1:0", good, "HTTP/1.0 403 Forbidden"},
    };
    for (const auto& c : cases) {
        CBrokerClient client(s_broker->ProxyPort());
        ASSERT_TRUE(client.Connected());
        EXPECT_EQ(Connect(client, c.target, c.credentials), c.status) << c.target << " " << c.credentials;
        EXPECT_TRUE(client.ClosedByServer());
    }
}

// Every local client is 127.0.0.1: wrong answers, however many, lock nobody out; each is only
// slowed.
TEST_F(ProxyTest, WrongAnswersDoNotShutOutTheRightPassword) {
    for (int i = 0; i < 5; ++i) {
        CBrokerClient client(s_broker->ProxyPort());
        ASSERT_TRUE(client.Connected());
        EXPECT_EQ(Connect(client, MainTarget(), "proxy:guess" + std::to_string(i)),
                  "HTTP/1.0 407 Proxy Authentication Required");
    }
    CBrokerClient client(s_broker->ProxyPort());
    EXPECT_EQ(Connect(client, MainTarget(), std::string("proxy:") + s_broker->Password("proxy")),
              "HTTP/1.0 200 Connection established");
}

TEST_F(ProxyTest, TunnelsToTheMainServerWithCredentials) {
    CBrokerClient client(s_broker->ProxyPort());
    ASSERT_EQ(Connect(client, MainTarget(), std::string("proxy:") + s_broker->Password("proxy")),
              "HTTP/1.0 200 Connection established");
    for (int i = 0; i < 2; ++i) { // the tunnel stays open for more frames
        CBrokerReply key = client.Call(10, "");
        ASSERT_TRUE(key.ok);
        EXPECT_EQ(key.header.errorCode, 0u);
        EXPECT_EQ(key.header.trNumber, 10u);
        EXPECT_GT(key.body.size(), 300u);
    }
}

} // namespace
