// Gateway posts as they travel (a capturing server) and against the demo gateway: one content
// type, both protected modes, replies that must be whole and sound, network failures, and the
// window's event loop running while a reply is slow.

#include "gateway/HalgateTransport.h"
#include "../GatewaySuite.h"
#include "gateway/HalgateState.h"
#include "PromptRecorder.h"
#include "TempDir.h"
#include "system/VantorSettings.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/files/ZelPath.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QTimer>

#include <cstdlib>

#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace Vantor;

namespace {

std::string UrlDecoded(const std::string& text) {
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

std::string DeadUrl() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/Halgate_STK/api/getSysCfg";
}

class HalgateCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureCoreApp();
        // A gateway key for the public-key mode: only the request is looked at here.
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key.get());
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        m_root.Write("Config/VantorGateway.pem", std::string(data, size_t(size)));
        BIO_free(bio);
        CEnvMgr::Reset(m_root.str() + "/Bin/Vantor");
    }
    void TearDown() override { CEnvMgr::Reset(); }

    // The head's lines that start with the name, letter case aside.
    static std::vector<std::string> HeaderLines(const std::string& head, const std::string& name) {
        std::vector<std::string> lines;
        for (const std::string& line : SplitText(head, "\r\n"))
            if (QString::fromStdString(line).startsWith(QString::fromStdString(name), Qt::CaseInsensitive))
                lines.push_back(line);
        return lines;
    }

    TempDir m_root;
    CaptureServer m_server;
};

} // namespace

TEST_F(HalgateCaptureTest, PlainPostWithTheOneContentType) {
    std::string reply = "before";
    ASSERT_EQ(CHalgateTransport::PostForm(m_server.Url(), {{"v", "a b&c"}}, reply), 0);
    EXPECT_EQ(reply, "OK");
    ASSERT_EQ(m_server.requests.size(), 1u);
    const auto& request = m_server.requests[0];
    EXPECT_TRUE(request.head.starts_with("POST /Halgate_STK/api/x HTTP/1.1\r\n")) << request.head;
    EXPECT_EQ(HeaderLines(request.head, "Content-Type:"),
              std::vector<std::string>{"Content-Type: application/x-www-form-urlencoded; charset: UTF-8"});
    EXPECT_TRUE(HeaderLines(request.head, "Expect:").empty());
    EXPECT_EQ(request.body, "v=a+b%26c");

    // Only a 200 answer with a body is a reply; the caller's reply stays.
    m_server.status = 500;
    EXPECT_EQ(CHalgateTransport::PostForm(m_server.Url(), {{"v", "1"}}, reply), 1);
    m_server.status = 200;
    m_server.body.clear();
    EXPECT_EQ(CHalgateTransport::PostForm(m_server.Url(), {{"v", "1"}}, reply), 1);
    EXPECT_EQ(reply, "OK");
    EXPECT_EQ(m_server.requests.size(), 3u);
}

TEST_F(HalgateCaptureTest, ProtectedFieldsAsTheyTravel) {
    const RequestFields fields = {{"trash", ""}, {"version", ClientVersion()}};
    std::string reply;
    // The capturing server's "OK" is no sealed reply.
    EXPECT_EQ(CHalgateTransport::PostWithSessionKey("0123456789abcdef0123456789abcdef", m_server.Url(),
                                                    fields, reply),
              1);
    ASSERT_EQ(m_server.requests.size(), 1u);
    const std::string session = m_server.requests[0].body;
    ASSERT_TRUE(session.starts_with("trash=&version=")) << session;
    EXPECT_TRUE(session.ends_with("%3D%3D")) << session;
    EXPECT_EQ(UrlDecoded(session.substr(15)).size(), 24u);

    EXPECT_EQ(CHalgateTransport::PostWithPublicKey(m_server.Url(), fields, reply), 1);
    ASSERT_EQ(m_server.requests.size(), 2u);
    const std::string sealed = m_server.requests[1].body;
    ASSERT_TRUE(sealed.starts_with("version=")) << sealed; // the empty field is left out
    EXPECT_EQ(UrlDecoded(sealed.substr(8)).size(), 344u);
    EXPECT_EQ(sealed.find('&'), std::string::npos);

    // No session, nothing sent.
    EXPECT_EQ(CHalgateTransport::PostWithSessionKey("", m_server.Url(), fields, reply), 1);
    EXPECT_EQ(CHalgateTransport::PostWithSessionKey("0123456789abcde", m_server.Url(), fields, reply), 1);
    EXPECT_EQ(m_server.requests.size(), 2u);
}

TEST_F(HalgateCaptureTest, TimersRunDuringASlowReplyAndNoSecondPostNests) {
    m_server.delayMs = 700;
    bool fired = false;
    int nested = -1;
    QTimer::singleShot(100, [&] {
        fired = true;
        std::string inner;
        nested = CHalgateTransport::PostForm(m_server.Url(), {{"n", "2"}}, inner);
    });
    std::string reply;
    EXPECT_EQ(CHalgateTransport::PostForm(m_server.Url(), {{"n", "1"}}, reply), 0);
    EXPECT_TRUE(fired);
    EXPECT_EQ(nested, 1);
    ASSERT_EQ(m_server.requests.size(), 1u);
    EXPECT_EQ(m_server.requests[0].body, "n=1");
}

TEST_F(HalgateCaptureTest, AddressesThatAreNotSentAndNetworkFailures) {
    PromptRecorder prompts;
    std::string reply;
    for (const char* url :
         {"http://example.com/Halgate_STK/api/getSysCfg", "ftp://127.0.0.1/x", "no url", ""})
        EXPECT_EQ(CHalgateTransport::PostForm(url, {{"v", "1"}}, reply), 1) << url;
    EXPECT_TRUE(prompts.prompts.empty());

    const std::string dead = DeadUrl();
    EXPECT_EQ(CHalgateTransport::PostForm(dead, {{"v", "1"}}, reply), kNetworkFailed);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    const std::string text = CUtilLib::ANSItoUTF8(prompts.prompts[0].text);
    const std::string port = dead.substr(17, dead.find('/', 17) - 17);
    EXPECT_TRUE(text.starts_with("與伺服器(127.0.0.1:" + port + ")間網路連線發生錯誤!!\n[7]")) << text;
    EXPECT_GT(text.size(), text.find("[7]") + 3); // curl's text follows its code
}

// https is verified: a server whose certificate nobody vouches for is a network failure, and
// nothing reaches it.
TEST_F(HalgateCaptureTest, HttpsChecksThePeer) {
    const std::string dir = m_root.str();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " +
                           dir + "/k.pem -out " + dir + "/c.pem 2>/dev/null")
                              .c_str()),
              0);
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const std::string port = std::to_string(probe.serverPort());
    probe.close();
    QProcess server;
    server.start("openssl", {"s_server", "-accept", QString::fromStdString("127.0.0.1:" + port), "-cert",
                             QString::fromStdString(dir + "/c.pem"), "-key",
                             QString::fromStdString(dir + "/k.pem"), "-www"});
    ASSERT_TRUE(server.waitForStarted(5000));
    while (!server.readAllStandardOutput().contains("ACCEPT"))
        ASSERT_TRUE(server.waitForReadyRead(10000));

    PromptRecorder prompts;
    std::string reply;
    EXPECT_EQ(CHalgateTransport::PostForm("https://127.0.0.1:" + port + "/Halgate_STK/api/getSysCfg",
                                          {{"v", "1"}}, reply),
              kNetworkFailed);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_NE(CUtilLib::ANSItoUTF8(prompts.prompts[0].text).find("(127.0.0.1:" + port + ")"),
              std::string::npos);
    EXPECT_NE(prompts.prompts[0].text.find("[60]"), std::string::npos)
        << prompts.prompts[0].text; // peer not verified
    server.kill();
    server.waitForFinished(5000);
}

namespace {

class HalgateGatewayTest : public GatewaySuite {
protected:
    static int Call(const std::string& endpoint, const RequestFields& fields, ReplyFields& reply) {
        std::string text;
        const int code = CHalgateTransport::PostWithPublicKey(EndpointUrl(endpoint), fields, text);
        if (code == 0) {
            EXPECT_TRUE(ParseReplyFields(text, reply)) << text;
        }
        return code;
    }
    static int SessionCall(const std::string& key, const std::string& endpoint, const RequestFields& fields,
                           ReplyFields& reply) {
        std::string text;
        const int code = CHalgateTransport::PostWithSessionKey(key, EndpointUrl(endpoint), fields, text);
        if (code == 0) {
            EXPECT_TRUE(ParseReplyFields(text, reply)) << text;
        }
        return code;
    }
};

} // namespace

TEST_F(HalgateGatewayTest, PublicKeyAndSessionExchanges) {
    ReplyFields reply;
    ASSERT_EQ(Call("getSysCfg", {{"version", ClientVersion()}}, reply), 0);
    EXPECT_EQ(ReplyValue(reply, "rtnCode"), "0");
    EXPECT_EQ(ReplyValue(reply, "pfx.pwd.prompt"), "憑證檔密碼長度 8 至 10 碼, 須含數字及大寫英文字母");

    ASSERT_EQ(Call("doLogin", {{"id", "A123456789"}, {"pwd", s_gateway->Password("DEMO01")}}, reply), 0);
    ASSERT_EQ(ReplyValue(reply, "rtnCode"), "0");
    const std::string key = ReplyValue(reply, "aeskey");
    ASSERT_EQ(key.size(), 32u);
    ASSERT_EQ(SessionCall(key, "getCn", {{"userId", "A123456789"}}, reply), 0);
    EXPECT_EQ(ReplyValue(reply, "rtnCode"), "0");
    EXPECT_TRUE(ReplyValue(reply, "cn").starts_with("A123456789-00-")) << ReplyValue(reply, "cn");
    // A key the gateway does not know: refused (401), no usable reply.
    EXPECT_EQ(SessionCall("0123456789abcdef0123456789abcdef", "getCn", {{"userId", "A123456789"}}, reply), 1);

    s_gateway->SetScenario("[Fault]\ngetCn=badpadding\n");
    EXPECT_EQ(SessionCall(key, "getCn", {{"userId", "A123456789"}}, reply), 1);
}

TEST_F(HalgateGatewayTest, RepliesThatAreNotWholeGiveOne) {
    PromptRecorder prompts;
    ReplyFields reply;
    for (const char* fault : {"500", "empty", "long", "badpadding"}) {
        s_gateway->SetScenario(std::string("[Fault]\ngetSysCfg=") + fault + "\n");
        EXPECT_EQ(Call("getSysCfg", {{"version", ClientVersion()}}, reply), 1) << fault;
    }
    EXPECT_TRUE(prompts.prompts.empty());
    // Without the gateway's key nothing is sent.
    std::string settings, logBefore, logAfter;
    ASSERT_TRUE(CFileBytes::Read(CZelPath::Resolve(SettingsFile()).string(), settings));
    CFileBytes::WriteReplacing(CZelPath::Resolve(SettingsFile()).string(),
                               "[Gateway]\nBaseUrl=" + Setting("Gateway", "BaseUrl") +
                                   "\nPublicKeyFile=Config/none.pem\n");
    s_gateway->SetScenario("");
    CFileBytes::Read(s_gateway->GatewayFolder() + "/requests.log", logBefore);
    EXPECT_EQ(Call("getSysCfg", {{"version", ClientVersion()}}, reply), 1);
    CFileBytes::Read(s_gateway->GatewayFolder() + "/requests.log", logAfter);
    EXPECT_EQ(logAfter, logBefore);
    CFileBytes::WriteReplacing(CZelPath::Resolve(SettingsFile()).string(), settings);
}
