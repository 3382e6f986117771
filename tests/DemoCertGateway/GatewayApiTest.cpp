// The gateway's login, sessions, settings, scenario switches and plain addresses, driven as the
// certificate manager drives them.

#include "GatewayTestSupport.h"
#include "ZelCommon/files/EnvMgr.h"
#include "versign/VerSign.h"

#include <QRegularExpression>

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// doConnect's proof: the id and the time sealed under a session key, as the certificate manager
// seals it.
std::string Proof(const std::string& aesKey, const std::string& id, std::time_t at) {
    return CGatewayClient::Base64(CGatewayClient::Aes(true, aesKey, id + "|" + std::to_string(at), true));
}

} // namespace

class GatewayApiTest : public GatewayTest {};

TEST_F(GatewayApiTest, InitMakesTheCaPrivatelyAndInstallsThePublicFiles) {
    const std::string folder = s_gateway->GatewayFolder();
    for (const char* key : {"root.key", "issuing.key", "gateway.key", "profiles.ini", "certificates.json"})
        EXPECT_EQ(ModeOf(folder + "/" + key), 0600u) << key;
    EXPECT_EQ(ModeOf(folder), 0700u);
    std::string pem;
    ASSERT_TRUE(CFileBytes::Read(s_gateway->Root() + "/Config/VantorGateway.pem", pem));
    EXPECT_EQ(pem.size(), 451u); // the RSA-2048 public key block the certificate manager expects
    const std::string root =
        OpenSsl({"x509", "-in", QString::fromStdString(s_gateway->Root() + "/Config/DemoRootCA.pem"),
                 "-noout", "-subject", "-text"});
    EXPECT_NE(root.find("subject=C = TW, O = Demo Broker, CN = Demo Root CA"), std::string::npos) << root;
    EXPECT_NE(root.find("(3072 bit)"), std::string::npos);
    const std::string issuing =
        OpenSsl({"x509", "-in", QString::fromStdString(folder + "/issuing.pem"), "-noout", "-text"});
    EXPECT_NE(issuing.find("CA:TRUE, pathlen:0"), std::string::npos) << issuing;
    EXPECT_NE(issuing.find("CN = Demo Issuing CA"), std::string::npos);

    // A second --init keeps the CA and the keys and writes the installed files again.
    std::string before, after;
    CFileBytes::Read(folder + "/root.pem", before);
    std::filesystem::remove(s_gateway->Root() + "/Config/DemoRootCA.pem");
    std::string output;
    EXPECT_TRUE(RunInit(QString(ZEL_BINARY_DIR) + "/Bin/DemoCertGateway", s_gateway->State(),
                        s_gateway->Root(), output))
        << output;
    CFileBytes::Read(folder + "/root.pem", after);
    EXPECT_EQ(before, after);
    ASSERT_TRUE(CFileBytes::Read(s_gateway->Root() + "/Config/DemoRootCA.pem", after));
    EXPECT_EQ(before, after);
}

TEST_F(GatewayApiTest, RunWritesItsAddressesIntoTheSettings) {
    const std::string ini = s_gateway->Root() + "/Config/Vantor.ini";
    const std::string base = "http://127.0.0.1:" + std::to_string(s_gateway->Port());
    EXPECT_EQ(CProfile::GetString(ini, "Gateway", "BaseUrl"), base);
    EXPECT_EQ(CProfile::GetString(ini, "Echo", "Url1"), base + "/echo/ip");
    EXPECT_EQ(CProfile::GetString(ini, "Echo", "Url2"), base + "/echo/ip");
}

TEST_F(GatewayApiTest, LoginByPersonIdOrLoginIdGivesASessionForThatUser) {
    CGatewayClient client = Client();
    ASSERT_TRUE(client.HasKey());
    for (const char* id : {"A123456789", "DEMO01"}) {
        const auto answer = client.PostPublic(
            "doLogin", {{"clientIP", "127.0.0.1"}, {"id", id}, {"pwd", s_gateway->Password("DEMO01")}});
        ASSERT_EQ(answer.Field("rtnCode"), "0") << id << " " << answer.xml;
        EXPECT_TRUE(answer.xml.starts_with(
            "<?xml version=\"1.0\" encoding=\"Big5\"?><response><rtnCode>0</rtnCode><rtnMsg>"));
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$")
                        .match(QString::fromStdString(answer.Field("aeskey")))
                        .hasMatch());
        EXPECT_EQ(answer.Field("custType"), "STK");
        EXPECT_EQ(answer.Field("birthday"), "19800101");
        EXPECT_EQ(answer.Field("mobile"), "0912345678,0922333444");
        const auto cn = client.PostSession(answer.Field("aeskey"), "getCn", {{"userId", id}});
        EXPECT_EQ(cn.Field("cn"), "A123456789-00-20240001");
    }
}

TEST_F(GatewayApiTest, LoginAnswersByUserAndPath) {
    struct Case {
        const char *path, *id, *loginId;
        bool rightPassword;
        const char *rtnCode, *custType;
    } cases[] = {
        {"STK", "Z999999999", "DEMO01", true, "999", "(none)"},
        {"STK", "C123456782", "DEMO000052", true, "997", "(none)"}, // the futures customer, sent to its path
        {"FT", "C123456782", "DEMO000052", true, "0", "FT"},
        {"FT", "A123456789", "DEMO01", true, "999", "(none)"}, // no futures customer
        {"STK", "A123456789", "DEMO01", false, "1", "(none)"},
    };
    for (const Case& c : cases) {
        CGatewayClient client = Client();
        client.SetPath(c.path);
        const auto answer = client.PostPublic(
            "doLogin", {{"clientIP", "127.0.0.1"},
                        {"id", c.id},
                        {"pwd", c.rightPassword ? s_gateway->Password(c.loginId) : "wrong"}});
        EXPECT_EQ(answer.Field("rtnCode"), c.rtnCode) << c.path << " " << c.id;
        EXPECT_EQ(answer.Field("custType"), c.custType) << c.path << " " << c.id;
    }
}

TEST_F(GatewayApiTest, FiveWrongPasswordsInARowLockTheUser) {
    CGatewayClient client = Client();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client.PostPublic("doLogin", {{"id", "B223456781"}, {"pwd", "wrong"}}).Field("rtnCode"),
                  "1");
    const auto locked =
        client.PostPublic("doLogin", {{"id", "B223456781"}, {"pwd", s_gateway->Password("DEMO00023")}});
    EXPECT_EQ(locked.Field("rtnCode"), "1");
    EXPECT_NE(locked.Field("rtnMsg").find("鎖定"), std::string::npos) << locked.Field("rtnMsg");
}

TEST_F(GatewayApiTest, FieldsThatDoNotOpenGetOneAnswerAndForeignSessionsGet401) {
    CGatewayClient client = Client();
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> other(EVP_RSA_gen(2048), EVP_PKEY_free);
    const auto wrongKey = client.PostPublic("doLogin", {{"id", "A123456789"}, {"pwd", "x"}}, other.get());
    const CHttpAnswer notBase64 =
        HttpExchange(s_gateway->Port(), "POST", "/Halgate_STK/api/doLogin", "id=%21%21&pwd=AAAA");
    EXPECT_EQ(wrongKey.Field("rtnCode"), "1");
    EXPECT_EQ(client.OpenPublic(notBase64.body), wrongKey.xml); // the same answer whatever the cause

    const std::string key = Login("A123456789", "DEMO01");
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(client.PostSession(key, "getCn", {{"userId", "A123456789"}}).status, 200);
    EXPECT_EQ(
        client.PostSession("0123456789abcdef0123456789abcdef", "getCn", {{"userId", "A123456789"}}).status,
        401);
    // A session acts only for its own user.
    EXPECT_EQ(client.PostSession(key, "getCn", {{"userId", "B223456781"}}).status, 401);
    EXPECT_EQ(client.PostSession(key, "getFnStatus", {{"cn", "B223456781-00-20240002"}}).status, 401);
    EXPECT_EQ(client.PostSession(key, "getCn", {}).status, 401);
}

TEST_F(GatewayApiTest, ConnectOnlyForTheHolderOfTheUsersSession) {
    CGatewayClient client = Client();
    const std::string cn = "D223456783-00-20240004";
    EXPECT_EQ(client.PostPublic("doConnect", {{"id", "D223456783"}}).Field("rtnCode"), "1");
    const std::string key = Login("D223456783", "DEMO000071");
    ASSERT_FALSE(key.empty());
    const std::string other = Login("A123456789", "DEMO01");
    ASSERT_FALSE(other.empty());

    // Someone who knows only that the user is logged in: no session, so no revocation either.
    const auto hijack = client.PostPublic("doConnect", {{"id", "D223456783"}});
    EXPECT_EQ(hijack.Field("rtnCode"), "1");
    EXPECT_EQ(hijack.Field("rtnMsg"), "使用者尚未登入");
    EXPECT_EQ(hijack.Field("aeskey"), "(none)");
    EXPECT_EQ(client.PostSession(hijack.Field("aeskey"), "revokeCert", {{"cn", cn}}).status, 401);
    EXPECT_EQ(client.PostSession(key, "qryLastActiveCert", {{"cn", cn}}).Field("state"), "0");

    const std::time_t now = std::time(nullptr);
    const struct {
        const char* what;
        std::string proof;
    } refused[] = {
        {"stale", Proof(key, "D223456783", now - 90)},
        {"from the future", Proof(key, "D223456783", now + 30)},
        {"another user's session", Proof(other, "D223456783", now)},
        {"for another id", Proof(key, "A123456789", now)},
        {"not a seal", "AAAAAAAAAAAAAAAAAAAAAA=="},
    };
    for (const auto& [what, proof] : refused)
        EXPECT_EQ(client.PostPublic("doConnect", {{"id", "D223456783"}, {"proof", proof}}).Field("rtnMsg"),
                  "使用者尚未登入")
            << what;

    const std::string proof = Proof(key, "D223456783", now);
    const auto connect = client.PostPublic("doConnect", {{"id", "D223456783"}, {"proof", proof}});
    ASSERT_EQ(connect.Field("rtnCode"), "0");
    // A proof opens one session: seen on its way and sent again, from anywhere, it opens none.
    const auto again = Client().PostPublic("doConnect", {{"id", "D223456783"}, {"proof", proof}});
    EXPECT_EQ(again.Field("rtnMsg"), "使用者尚未登入");
    EXPECT_EQ(again.Field("aeskey"), "(none)");
    // A new proof of the same session does, also from a clock a second or two ahead.
    EXPECT_EQ(
        client.PostPublic("doConnect", {{"id", "D223456783"}, {"proof", Proof(key, "D223456783", now + 2)}})
            .Field("rtnCode"),
        "0");
    const std::string second = connect.Field("aeskey");
    EXPECT_NE(second, key);
    EXPECT_EQ(client.PostSession(second, "iAmAlive", {{"trash", ""}, {"version", "1.3"}}).Field("rtnCode"),
              "0");
    EXPECT_EQ(client.PostSession(second, "doLogout", {{"version", "1.3"}}).Field("rtnCode"), "0");
    EXPECT_EQ(client.PostSession(second, "iAmAlive", {{"trash", ""}, {"version", "1.3"}}).status, 401);
    EXPECT_EQ(client.PostSession(key, "getCn", {{"userId", "DEMO000071"}}).Field("cn"), cn);
}

// A user holds at most 16 sessions (each session-mode request tries every key): a new one ends the
// one least recently used, never the one proving it.
TEST_F(GatewayApiTest, ANewSessionEndsTheUsersLeastRecentlyUsedPastSixteen) {
    CGatewayClient client = Client();
    const std::string id = "D223456783";
    const std::string key = Login(id, "DEMO000071");
    ASSERT_FALSE(key.empty());
    const std::time_t now = std::time(nullptr);
    const auto connect = [&](std::time_t at) {
        return client.PostPublic("doConnect", {{"id", id}, {"proof", Proof(key, id, at)}}).Field("aeskey");
    };
    const auto alive = [&](const std::string& session) {
        return client.PostSession(session, "iAmAlive", {{"trash", ""}, {"version", "1.3"}}).status != 401;
    };
    // The login's session proves each of them, so the 16 are it and the newest 15.
    std::vector<std::string> keys;
    for (int i = 0; i < 16; ++i)
        keys.push_back(connect(now - i));
    alive(keys[1]);
    keys.push_back(connect(now - 16));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(alive(keys[i]), i != 0 && i != 2) << "session " << i;
    EXPECT_TRUE(alive(key));
}

TEST_F(GatewayApiTest, SettingsVersionAndRegistryEntries) {
    CGatewayClient client = Client();
    const std::string base = "http://127.0.0.1:" + std::to_string(s_gateway->Port());
    const auto settings = client.PostPublic("getSysCfg", {{"version", "1.3"}});
    const std::pair<const char*, std::string> expected[] = {
        {"rtnCode", "0"},
        {"default.pfxFilePath", "#userHome#\\Certs"},
        {"default.pfxFileName", "Brelmont.pfx"},
        {"cert.expType", "pfx"},
        {"cert.readOrder", "pfx,ieCertStore"},
        {"pfx.pwd.minLen", "8"},
        {"pfx.pwd.maxLen", "10"},
        {"pfx.pwd.digit", "Y"},
        {"pfx.pwd.UCAlph", "Y"},
        {"pfx.pwd.LCAlph", "N"},
        {"pfx.pwd.punctuation", "N"},
        {"depCert.templateUrl", base + "/depCert/template"},
        {"depCert.targetUrl", base},
        {"app.dlUrl", base + "/download/Vantor"},
        {"uploadMobile", base + "/mobile/upload"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(settings.Field(name), value) << name;
    EXPECT_EQ(settings.Field("pfx.pwd.prompt"), "憑證檔密碼長度 8 至 10 碼, 須含數字及大寫英文字母");

    const auto current = client.PostPublic("checkVersion", {{"version", "1.3"}});
    EXPECT_EQ(current.Field("rtnCode"), "0");
    EXPECT_EQ(current.Field("downloadLink"), base + "/download/Vantor");
    EXPECT_EQ(client.PostPublic("checkVersion", {{"version", "1.2"}}).Field("rtnCode"), "1");

    const std::string key = Login("A123456789", "DEMO01");
    const auto reg = client.PostSession(key, "getRegSet", {{"version", "1.3"}});
    EXPECT_EQ(reg.Field("rtnCode"), "0");
    EXPECT_NE(reg.xml.find("<regValue>10</regValue><regValueType>DW</regValueType>"), std::string::npos)
        << reg.xml;
    EXPECT_NE(reg.xml.find("<regValueType>SZ</regValueType>"), std::string::npos);
}

TEST_F(GatewayApiTest, ScenarioSwitchesChangeTheAnswersWhileRunning) {
    CGatewayClient client = Client();
    const std::string key = Login("A123456789", "DEMO01");
    s_gateway->SetScenario(
        "[Scenario]\nRefuseVersion=1\nFnStatus=21001\n[Reply.getSysCfg]\napp.dlUrl=http://elsewhere/x\n"
        "[Fault]\ngetCn=badpadding\n");
    EXPECT_EQ(client.PostPublic("checkVersion", {{"version", "1.3"}}).Field("rtnCode"), "1");
    EXPECT_EQ(client.PostPublic("getSysCfg", {{"version", "1.3"}}).Field("app.dlUrl"), "http://elsewhere/x");
    EXPECT_EQ(client.PostSession(key, "getFnStatus", {{"cn", "A123456789-00-20240001"}}).Field("fnStatus"),
              "21001");
    // The last block's padding does not open; the blocks before it hold the whole document.
    const CHttpAnswer bad = HttpExchange(
        s_gateway->Port(), "POST", "/Halgate_STK/api/getCn",
        FormBody({{"userId", CGatewayClient::Base64(CGatewayClient::Aes(true, key, "A123456789", true))}}));
    EXPECT_TRUE(CGatewayClient::Aes(false, key, CGatewayClient::Unbase64(bad.body), true).empty());
    const std::string plain = CGatewayClient::Aes(false, key, CGatewayClient::Unbase64(bad.body), false);
    EXPECT_EQ(ReplyField(plain.substr(0, plain.size() - 16), "cn"), "A123456789-00-20240001");

    s_gateway->SetScenario(
        "[Fault]\ngetSysCfg=long\ncheckVersion=500\ndoConnect=empty\n[Delay]\ngetCn=300\n");
    const CHttpAnswer longReply = HttpExchange(s_gateway->Port(), "POST", "/Halgate_STK/api/getSysCfg", "");
    size_t decoded = 0;
    const std::string opened = client.OpenPublic(longReply.body, &decoded);
    EXPECT_EQ(decoded, 600u);
    EXPECT_EQ(opened.size(), 2 * 245u); // the two blocks open, the 88-byte tail adds nothing
    EXPECT_EQ(client.PostPublic("checkVersion", {{"version", "1.3"}}).status, 500);
    const CHttpAnswer empty = HttpExchange(s_gateway->Port(), "POST", "/Halgate_STK/api/doConnect", "");
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.body.empty());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client.PostSession(key, "getCn", {{"userId", "A123456789"}}).Field("cn"),
              "A123456789-00-20240001");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

    s_gateway->SetScenario("");
    EXPECT_EQ(client.PostPublic("checkVersion", {{"version", "1.3"}}).Field("rtnCode"), "0");
}

TEST_F(GatewayApiTest, PlainAddresses) {
    const uint16_t port = s_gateway->Port();
    EXPECT_EQ(HttpExchange(port, "GET", "/echo/ip").body, "127.0.0.1\n");
    const std::string none = HttpExchange(port, "GET", "/echo/none").body;
    EXPECT_FALSE(none.empty());
    EXPECT_EQ(none.find_first_of("0123456789"), std::string::npos);
    EXPECT_EQ(HttpExchange(port, "GET", "/nothing/here").status, 404);
    EXPECT_EQ(HttpExchange(port, "GET", "/Halgate_STK/api/getCn").status, 405);
    EXPECT_EQ(HttpExchange(port, "GET", "/Halgate_FT/api/doLogin").status, 405);
    EXPECT_EQ(HttpExchange(port, "POST", "/Halgate_STK/api/noSuchEndpoint").status, 404);

    // The program and the page template verify against the key the installation pins.
    CEnvMgr::Reset(s_gateway->Root() + "/Bin/Vantor");
    const CHttpAnswer program = HttpExchange(port, "GET", "/download/Vantor");
    EXPECT_EQ(program.body, "#!/bin/sh\necho Vantor 1.3\n");
    EXPECT_TRUE(CVerSign::VerifyPinned(program.body, HttpExchange(port, "GET", "/download/Vantor.sig").body));
    const CHttpAnswer page = HttpExchange(port, "POST", "/depCert/template", "version=1.3");
    EXPECT_NE(page.body.find("#importCertInfo#"), std::string::npos);
    EXPECT_TRUE(CVerSign::VerifyPinned(
        page.body, HttpExchange(port, "POST", "/depCert/template.sig", "version=1.3").body));
    EXPECT_FALSE(
        CVerSign::VerifyPinned(page.body + " ", HttpExchange(port, "POST", "/depCert/template.sig").body));
    CEnvMgr::Reset();

    const CHttpAnswer upload =
        HttpExchange(port, "POST", "/mobile/upload",
                     FormBody({{"m", "uploadCertToMobile"}, {"ID", "A123456789"}, {"CA", "SECRETPACKAGE"}}));
    EXPECT_EQ(upload.body, "OK");
    std::string log;
    ASSERT_TRUE(CFileBytes::Read(s_gateway->GatewayFolder() + "/mobile-uploads.log", log));
    EXPECT_NE(log.find("ID=A123456789"), std::string::npos) << log;
    EXPECT_NE(log.find("CA(13)"), std::string::npos);
    EXPECT_EQ(log.find("SECRETPACKAGE"), std::string::npos);
    EXPECT_EQ(ModeOf(s_gateway->GatewayFolder() + "/mobile-uploads.log"), 0600u);
}

// A flood of requests cannot fill the disk: past its cap (16 MiB) the log goes to its older
// file, replacing the one before, and the next lines start a new one.
TEST_F(GatewayApiTest, RequestLogRollsOverPastItsCap) {
    const std::string log = s_gateway->GatewayFolder() + "/requests.log";
    const std::string full(size_t(16) << 20 | 1, 'x');
    ASSERT_TRUE(CFileBytes::WriteReplacing(log + ".bak", "older"));
    ASSERT_TRUE(CFileBytes::WriteReplacing(log, full, 0600));
    ASSERT_FALSE(Login("A123456789", "DEMO01").empty());
    std::string older, text;
    ASSERT_TRUE(CFileBytes::Read(log + ".bak", older));
    EXPECT_TRUE(older == full) << older.size(); // (not printed: 16 MiB)
    ASSERT_TRUE(CFileBytes::Read(log, text));
    ASSERT_LT(text.size(), 1024u);
    EXPECT_NE(text.find("/Halgate_STK/api/doLogin user=DEMO01 rtnCode=0"), std::string::npos) << text;
    EXPECT_EQ(ModeOf(log), 0600u);
}

TEST_F(GatewayApiTest, RequestLogKeepsNoSecret) {
    const std::string key = Login("A123456789", "DEMO01");
    ASSERT_FALSE(key.empty());
    std::string log;
    ASSERT_TRUE(CFileBytes::Read(s_gateway->GatewayFolder() + "/requests.log", log));
    EXPECT_EQ(ModeOf(s_gateway->GatewayFolder() + "/requests.log"), 0600u);
    EXPECT_NE(log.find("/Halgate_STK/api/doLogin user=DEMO01 rtnCode=0"), std::string::npos) << log;
    EXPECT_EQ(log.find(s_gateway->Password("DEMO01")), std::string::npos);
    EXPECT_EQ(log.find(key), std::string::npos);
}
