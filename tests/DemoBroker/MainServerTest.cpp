// The main server as the communications process meets it: key exchange, encrypted login with
// its lock, the lists, segments and compression, and what closes a connection.

#include "BrokerClient.h"
#include "DemoBrokerFixture.h"
#include "NatsServer.h"
#include "TestPfx.h"
#include "ZelCommon/files/EnvMgr.h"
#include "Zlib.h"
#include "msgbus/BusSession.h"
#include "versign/SessionTag.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <openssl/pem.h>

namespace {

const std::string kBin = std::string(ZEL_BINARY_DIR) + "/Bin";

std::string Field(const std::string& value, size_t width) {
    std::string out = value.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// "%03d" + the server's public key, then the session key under it.
class MainServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartBroker()); }
    void TearDown() override { CEnvMgr::Reset(); }

    virtual bool StartBroker(const QStringList& extra = {}) {
        m_broker = std::make_unique<CDemoBrokerFixture>();
        // The certificate gateway's demo CA, as DemoCertGateway --init leaves it.
        m_broker->Write("state/certgateway/root.pem", testpfx::Pem(m_root.cert.get()));
        m_broker->Write("state/certgateway/issuing.pem", testpfx::Pem(m_issuing.cert.get()));
        m_broker->Write("state/certgateway/issuing.crl", m_issuing.RevocationList({}));
        if (!m_broker->Start(extra)) {
            ADD_FAILURE() << m_broker->Output();
            return false;
        }
        // The client reads the pinned key from the installation that --init configured.
        CEnvMgr::Reset(m_broker->Root() + "/Bin/Pelion");
        return m_crypto.Load(kBin) && m_crypto.MakeKey();
    }

    // Public key, session key; true when both steps were answered without error.
    bool ExchangeKeys(CBrokerClient& client) {
        CBrokerReply key = client.Call(10, "");
        if (!key.ok || key.header.errorCode) return false;
        std::string inflated;
        if (key.header.compressed && CZlib::Inflate(key.body, inflated, 1 << 20)) key.body = inflated;
        if (key.body.size() < 3) return false;
        EXPECT_EQ(std::stoi(key.body.substr(0, 3)), int(key.body.size() - 3));
        std::string block = m_crypto.KeyBlock(key.body.substr(3));
        if (block.empty()) return false;
        CBrokerReply ack = client.Call(11, block);
        return ack.ok && ack.header.errorCode == 0;
    }
    // The login body before sealing.
    static std::string LoginText(const std::string& user, const std::string& password) {
        return Field(user, 10) + Field(password, 20) + "E" + Field("1234", 6) + Field("5678", 6) +
               Field("40000", 6) + "1";
    }
    CBrokerReply Login(CBrokerClient& client, const std::string& user, const std::string& password,
                       uint32_t tr = 20000) {
        client.SendRaw(m_crypto.SealedFrame(client, tr, LoginText(user, password)));
        return client.Read();
    }

    // The text a confirmation signs in the session of the key.
    static std::string SignedFor(const std::string& sessionKey) {
        return "Hello World!|" + CSessionTag::Of(sessionKey);
    }
    // A confirmation as the client sends it: the PKCS#7 of the signed text (UTF-16LE) by the
    // identity, Base64 with letters and digits kept and every other byte "%XX".
    static std::string Confirmation(const testpfx::Identity& signer, const std::string& userId,
                                    const std::string& signedText) {
        const std::u16string text(signedText.begin(), signedText.end());
        BIO* data = BIO_new_mem_buf(text.data(), int(text.size() * 2));
        PKCS7* p7 = PKCS7_sign(signer.cert.get(), signer.key.get(), nullptr, data, PKCS7_BINARY);
        BIO_free(data);
        unsigned char* der = nullptr;
        const int length = i2d_PKCS7(p7, &der);
        PKCS7_free(p7);
        const std::string base64 = testpfx::Base64(std::string(reinterpret_cast<char*>(der), size_t(length)));
        OPENSSL_free(der);
        std::string escaped;
        for (unsigned char c : base64) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += std::isalnum(c) ? std::string(1, char(c)) : std::string(hex);
        }
        char count[5];
        std::snprintf(count, sizeof count, "%04d", int(escaped.size()));
        return "0000" + std::string(count) + escaped + "00000010" + Field(userId, 10) + '\0';
    }

    std::unique_ptr<CDemoBrokerFixture> m_broker;
    CClientCrypto m_crypto;
    testpfx::Authority m_root{testpfx::KeyType::Rsa, "Demo Root CA", "Demo Broker"};
    testpfx::Authority m_issuing = m_root.Intermediate("Demo Issuing CA", "Demo Broker");
};

// With the bus running, the login reply names it and the user's own bus credentials, which the
// bus accepts.
TEST_F(MainServerTest, LoginReplyNamesTheRunningBus) {
    m_broker->Stop();
    NatsServer bus;
    ASSERT_TRUE(
        bus.StartConfig(m_broker->State() + "/nats-server.conf", m_broker->State() + "/nats-server.log"));
    ASSERT_TRUE(m_broker->Start({"--bus-port", QString::number(bus.Port())})) << m_broker->Output();
    CBrokerClient client(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(client));
    CBrokerReply login = Login(client, "DEMO01", m_broker->Password("DEMO01"));
    ASSERT_EQ(login.header.errorCode, 0u);
    const std::string reply = m_crypto.Open(login);
    ASSERT_EQ(reply.size(), 383u);
    const std::string password =
        CProfile::GetString(m_broker->State() + "/bus-users.ini", "DEMO01", "Password");
    ASSERT_FALSE(password.empty());
    EXPECT_EQ(reply[78], '1');
    EXPECT_EQ(reply.substr(79, 63), Field(bus.Url(), 63));
    EXPECT_EQ(reply.substr(142, 16), Field("demo", 16));
    EXPECT_EQ(reply.substr(158, 16), Field("DEMO01", 16));
    EXPECT_EQ(reply.substr(174, 16), Field(password, 16));
    EXPECT_EQ(reply.substr(190, 4), "5000");
    EXPECT_EQ(reply.substr(250, 32), Field("demo_lvc", 32));
    EXPECT_EQ(reply[282], '0');
    // The password is the user's own: the bus lets DEMO01 in with it, and nobody else.
    CBusContext context;
    auto connects = [&](const std::string& user) {
        const std::string host = reply.substr(79, 63).substr(0, bus.Url().size());
        const char* props[] = {"SESSION_HOST",
                               host.c_str(),
                               "SESSION_VPN_NAME",
                               "demo",
                               "SESSION_USERNAME",
                               user.c_str(),
                               "SESSION_PASSWORD",
                               password.c_str(),
                               "SESSION_CONNECT_TIMEOUT_MS",
                               "3000",
                               nullptr,
                               nullptr};
        std::unique_ptr<CBusSession> session;
        return CBusSession::Create(props, context, {}, session) == kBusOk && session->Connect() == kBusOk;
    };
    EXPECT_TRUE(connects("DEMO01"));
    EXPECT_FALSE(connects("DEMO00023"));
}

TEST_F(MainServerTest, ScriptedLoginThenListsOfTheOwnUserOnly) {
    CBrokerClient client(m_broker->MainPort());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(ExchangeKeys(client));

    const std::string password = m_broker->Password("DEMO01");
    ASSERT_FALSE(password.empty());
    CBrokerReply login = Login(client, "DEMO01", password);
    ASSERT_TRUE(login.ok);
    EXPECT_EQ(login.header.errorCode, 0u);
    EXPECT_EQ(login.header.encrypted, 1);
    EXPECT_EQ(login.header.trNumber, 20000u);
    EXPECT_EQ(login.header.requesterWindow, 0x1234u);
    EXPECT_EQ(login.header.requestKey, 77);
    std::string reply = m_crypto.Open(login);
    ASSERT_EQ(reply.size(), 383u);
    EXPECT_EQ(login.header.decryptedLength, 383u);
    EXPECT_EQ(reply.substr(0, 10), Field("DEMO01", 10));
    EXPECT_EQ(reply.substr(61, 3), "999");
    EXPECT_EQ(reply[73], 'N'); // login kind 1
    EXPECT_EQ(reply[78], '0'); // no message bus
    EXPECT_EQ(reply.substr(218, 32),
              Field("S1/127.0.0.1:" + std::to_string(m_broker->MainPort()) + "/DEMO01", 32));
    EXPECT_EQ(reply.substr(283, 6), "11022 ");

    // Account list: a 4-character count and 105-byte records of the user's accounts.
    // Once keyed, every request travels sealed and every reply comes back sealed.
    const auto call = [&](uint32_t tr, const std::string& request) {
        return CallSealed(client, m_crypto, tr, request);
    };
    CBrokerReply accounts = call(10020, Field("DEMO01", 10) + Field("A123456789", 10) + "Y");
    ASSERT_TRUE(accounts.ok);
    EXPECT_EQ(accounts.header.errorCode, 0u);
    EXPECT_EQ(accounts.header.encrypted, 1);
    ASSERT_EQ(accounts.body.size(), 4u + 4 * 105);
    EXPECT_EQ(accounts.body.substr(0, 4), "0004");
    EXPECT_EQ(accounts.body.substr(4 + 18, 10), "A123456789"); // owner id of the first record

    CBrokerReply alt = call(10022, Field("DEMO01", 10) + Field("A123456789", 10) + "Y");
    EXPECT_EQ(alt.body.size(), 4u + 4 * 103);

    CBrokerReply ca = call(10021, Field("DEMO01", 10));
    ASSERT_EQ(ca.body.size(), 4u + 66);
    EXPECT_EQ(ca.body.substr(0, 4), "0001");
    EXPECT_EQ(ca.body.substr(4 + 55, 11), "A123456789N");

    // A real-time registration the bus did not take: an empty success.
    CBrokerReply registration =
        call(50000, "Y001" + std::string("2330  ") + std::string(10, '\0') + "00000001");
    ASSERT_TRUE(registration.ok);
    EXPECT_EQ(registration.header.errorCode, 0u);
    EXPECT_TRUE(registration.body.empty());

    // A certificate confirmation is taken only in its form, for the logged-in user and signed with
    // a certificate of the demo CA for the user's personal ID.
    const std::string confirmTail = "0000" + std::string("0010");
    const testpfx::Identity own = m_issuing.IssueIdentity(testpfx::UserSpec("A123456789"));
    const testpfx::Identity otherId = m_issuing.IssueIdentity(testpfx::UserSpec("B223456789"));
    const testpfx::Identity otherCa =
        testpfx::Authority(testpfx::KeyType::Rsa, "Other CA").IssueIdentity(testpfx::UserSpec("A123456789"));
    const std::string text = SignedFor(m_crypto.Key());
    EXPECT_EQ(call(100040, Confirmation(own, "DEMO01", text)).header.errorCode, 0u);
    EXPECT_EQ(call(100040, Confirmation(own, "DEMO00023", text)).header.errorCode, 90005u);
    EXPECT_EQ(call(100040, Confirmation(otherId, "DEMO01", text)).header.errorCode, 90008u);
    EXPECT_EQ(call(100040, Confirmation(otherCa, "DEMO01", text)).header.errorCode, 90008u);
    EXPECT_EQ(call(100040, "00000003a%2" + confirmTail + Field("DEMO01", 10) + '\0').header.errorCode, 90008u);
    // Nor once the demo CA's revocation list names the certificate.
    m_broker->Write("state/certgateway/issuing.crl", m_issuing.RevocationList({own.cert.get()}));
    const CBrokerReply revoked = call(100040, Confirmation(own, "DEMO01", text));
    EXPECT_EQ(revoked.header.errorCode, 90008u);
    EXPECT_EQ(revoked.body, "the signer's certificate is revoked");
    for (const std::string& bad : {std::string("00000004a%2") + confirmTail + Field("DEMO01", 10) + '\0',
                                   "00000003a%2" + confirmTail + Field("DEMO01", 10), std::string("junk")})
        EXPECT_EQ(call(100040, bad).header.errorCode, 90003u) << bad;

    // Lists are served only for the logged-in user.
    EXPECT_EQ(call(10020, Field("DEMO00023", 10) + Field("", 10) + "Y").header.errorCode, 90005u);
    EXPECT_EQ(call(10021, Field("DEMO00023", 10)).header.errorCode, 90005u);

    // The password appears in no output of the broker.
    EXPECT_EQ(m_broker->StandardError().toStdString().find(password), std::string::npos);
}

// A confirmation is signed for its session: one made in another session, seen on its way and
// sent again, is refused, and so is the test text alone.
TEST_F(MainServerTest, ConfirmationMadeInOneSessionIsRefusedInAnother) {
    const testpfx::Identity own = m_issuing.IssueIdentity(testpfx::UserSpec("A123456789"));
    const std::string password = m_broker->Password("DEMO01");
    CBrokerClient first(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(first));
    ASSERT_EQ(Login(first, "DEMO01", password).header.errorCode, 0u);
    const std::string made = Confirmation(own, "DEMO01", SignedFor(m_crypto.Key()));
    EXPECT_EQ(CallSealed(first, m_crypto, 100040, made).header.errorCode, 0u);

    CClientCrypto crypto;
    ASSERT_TRUE(crypto.Load(kBin) && crypto.MakeKey());
    CBrokerClient second(m_broker->MainPort());
    ASSERT_TRUE(::ExchangeKeys(second, crypto));
    ASSERT_EQ(CallSealed(second, crypto, 20000, LoginBody("DEMO01", password)).header.errorCode, 0u);
    const struct {
        const char* what;
        std::string body;
        uint32_t code;
    } cases[] = {
        {"made in the first session", made, 90008u},
        {"the test text alone", Confirmation(own, "DEMO01", "Hello World!"), 90008u},
        {"made in this one", Confirmation(own, "DEMO01", SignedFor(crypto.Key())), 0u},
    };
    for (const auto& c : cases) {
        const CBrokerReply reply = CallSealed(second, crypto, 100040, c.body);
        EXPECT_EQ(reply.header.errorCode, c.code) << c.what;
        if (c.code) EXPECT_EQ(reply.body, "not signed for this session") << c.what;
    }
}

TEST_F(MainServerTest, KindTwoUserWithoutAccounts) {
    CBrokerClient client(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(client));
    CBrokerReply login = Login(client, "DEMO000071", m_broker->Password("DEMO000071"), 20003);
    ASSERT_EQ(login.header.errorCode, 0u);
    std::string reply = m_crypto.Open(login);
    ASSERT_EQ(reply.size(), 383u);
    EXPECT_EQ(reply[73], 'Y');
    EXPECT_EQ(reply.substr(61, 3), "999");
    EXPECT_EQ(CallSealed(client, m_crypto, 10022, Field("DEMO000071", 10) + Field("", 10) + "Y").body,
              "0000");
    EXPECT_EQ(CallSealed(client, m_crypto, 10021, Field("DEMO000071", 10)).body, "0000");
}

// The user who logs in by person id: its certificate list marks that id for a confirmation and
// its account is listed under it, which is what makes the client ask for the confirmation.
TEST_F(MainServerTest, PersonIdUserHasACertificateToConfirm) {
    CBrokerClient client(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(client));
    CBrokerReply login = Login(client, "E123456784", m_broker->Password("E123456784"), 20000);
    ASSERT_EQ(login.header.errorCode, 0u);
    EXPECT_EQ(m_crypto.Open(login).substr(10, 10), "E123456784"); // the person id
    const std::string accounts =
        CallSealed(client, m_crypto, 10020, Field("E123456784", 10) + Field("", 10) + "Y").body;
    ASSERT_EQ(accounts.size(), 4u + 105);
    EXPECT_EQ(accounts.substr(4, 10), "E123456784");      // list key
    EXPECT_EQ(accounts.substr(4 + 18, 10), "E123456784"); // owner id
    EXPECT_EQ(CallSealed(client, m_crypto, 10021, Field("E123456784", 10)).body,
              "0001" + std::string(55, ' ') + "E123456784Y");
}

TEST_F(MainServerTest, FiveWrongPasswordsLockTheUser) {
    // One connection per guess: a connection not logged in within 10 s is closed, and five
    // password checks may take longer than that on a slow machine.
    std::vector<uint32_t> codes;
    for (int i = 0; i < 5; ++i) {
        CBrokerClient client(m_broker->MainPort());
        ASSERT_TRUE(ExchangeKeys(client));
        codes.push_back(Login(client, "DEMO00023", "wrong" + std::to_string(i)).header.errorCode);
    }
    EXPECT_EQ(codes, (std::vector<uint32_t>{72100, 72100, 72100, 72100, 72101}));
    CBrokerClient client(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(client));
    EXPECT_EQ(Login(client, "DEMO00023", m_broker->Password("DEMO00023")).header.errorCode, 72101u);
    // The lock holds on a new connection too, and does not touch other users.
    CBrokerClient other(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(other));
    EXPECT_EQ(Login(other, "DEMO00023", m_broker->Password("DEMO00023")).header.errorCode, 72101u);
    EXPECT_EQ(Login(other, "DEMO01", m_broker->Password("DEMO01")).header.errorCode, 0u);
    // An unknown user is a wrong login, not a different answer.
    EXPECT_EQ(Login(other, "NOSUCH", "x").header.errorCode, 72100u);
}

TEST_F(MainServerTest, RequestsThatAreRefused) {
    CBrokerClient client(m_broker->MainPort());
    // Before a login: lists are refused; the poll is answered.
    EXPECT_EQ(client.Call(10020, Field("DEMO01", 10) + Field("", 10) + "Y").header.errorCode, 90002u);
    EXPECT_EQ(client.Call(2, "").header.errorCode, 0u);
    EXPECT_EQ(client.Call(123456, "").header.errorCode, 90001u);
    // A plain login carries the password in the clear: refused without a look at it.
    std::string body = Field("DEMO01", 10) + Field(m_broker->Password("DEMO01"), 20) + "E";
    EXPECT_EQ(client.Call(20000, body).header.errorCode, 90006u);
    // An encrypted request before any session key.
    EXPECT_EQ(client.Call(20000, "garbage", true).header.errorCode, 90006u);
}

// After the session key nothing travels in the clear: the account list, the certificate
// information and an order sent unencrypted are refused as a plain login is; the keep-alive and
// the key exchange itself still come plain.
TEST_F(MainServerTest, KeyedSessionRefusesRequestsInTheClear) {
    CBrokerClient client(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(client));
    ASSERT_EQ(Login(client, "DEMO01", m_broker->Password("DEMO01")).header.errorCode, 0u);
    const struct {
        uint32_t tr;
        std::string body;
    } plain[] = {
        {10020, Field("DEMO01", 10) + Field("A123456789", 10) + "Y"},
        {10021, Field("DEMO01", 10)},
        {40001, std::string(120, '0')},
        {20001, ""},
    };
    for (const auto& c : plain) {
        CBrokerReply reply = client.Call(c.tr, c.body);
        EXPECT_EQ(reply.header.errorCode, 90006u) << c.tr;
        EXPECT_EQ(reply.body.find("A123456789"), std::string::npos) << c.tr;
    }
    EXPECT_EQ(client.Call(2, "").header.errorCode, 0u);
    EXPECT_EQ(client.Call(10, "").header.errorCode, 0u);
    // Still logged in (the plain logout was refused): the sealed list comes sealed.
    CBrokerReply accounts =
        CallSealed(client, m_crypto, 10020, Field("DEMO01", 10) + Field("A123456789", 10) + "Y");
    EXPECT_EQ(accounts.header.errorCode, 0u);
    EXPECT_EQ(accounts.header.encrypted, 1);
    EXPECT_EQ(accounts.body.substr(0, 4), "0004");
}

// A sealed request recorded on the way is not taken again: sent as it was, or its body under the
// header of a later request (renumbered, or of another TR); nor is the request after one left out
// on the way. Each ends its connection, and only that one: the user logs in again on a new one.
TEST_F(MainServerTest, ARecordedSealedRequestIsTakenOnce) {
    CBrokerClient other(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(other));
    ASSERT_EQ(Login(other, "DEMO00023", m_broker->Password("DEMO00023")).header.errorCode, 0u);
    const std::string list = Field("DEMO01", 10) + Field("A123456789", 10) + "Y";
    const auto underHeader = [](CBrokerClient& client, const std::string& recorded, uint32_t tr) {
        std::string moved = client.Frame(tr, "", true);
        moved.replace(0, 4, recorded.substr(0, 4)); // the body length
        return moved + recorded.substr(4 + ServerPacketHeader::kSize);
    };
    const struct {
        const char* name;
        std::function<std::string(CBrokerClient&, const std::string&)> next;
    } cases[] = {
        {"as it was", [](CBrokerClient&, const std::string& recorded) { return recorded; }},
        {"under the next sequence",
         [&](CBrokerClient& client, const std::string& recorded) { return underHeader(client, recorded, 10020); }},
        {"under another TR",
         [&](CBrokerClient& client, const std::string& recorded) { return underHeader(client, recorded, 10021); }},
        {"the request after one left out",
         [&](CBrokerClient& client, const std::string&) {
             m_crypto.SealedFrame(client, 10020, list); // never sent
             return m_crypto.SealedFrame(client, 10020, list);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBrokerClient client(m_broker->MainPort());
        ASSERT_TRUE(ExchangeKeys(client));
        ASSERT_EQ(Login(client, "DEMO01", m_broker->Password("DEMO01")).header.errorCode, 0u);
        const std::string recorded = m_crypto.SealedFrame(client, 10020, list);
        client.SendRaw(recorded);
        CBrokerReply first = client.Read();
        EXPECT_EQ(first.header.errorCode, 0u);
        EXPECT_EQ(m_crypto.Open(first).substr(0, 4), "0004");
        client.SendRaw(c.next(client, recorded));
        EXPECT_TRUE(client.ClosedByServer());
        EXPECT_EQ(client.Read().body.find("A123456789"), std::string::npos);
    }
    EXPECT_EQ(CallSealed(other, m_crypto, 20001, "").header.errorCode, 0u);
    CBrokerClient again(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(again));
    ASSERT_EQ(Login(again, "DEMO01", m_broker->Password("DEMO01")).header.errorCode, 0u);
    EXPECT_EQ(CallSealed(again, m_crypto, 10020, list).header.errorCode, 0u);
}

TEST_F(MainServerTest, BadFrameClosesOnlyItsConnection) {
    CBrokerClient good(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(good));
    CBrokerClient bad(m_broker->MainPort());
    std::string frame = bad.Frame(2, "");
    frame[0] = char(0x05); // a body length above 64 MiB
    bad.SendRaw(frame);
    EXPECT_TRUE(bad.ClosedByServer());
    EXPECT_EQ(good.Call(2, "").header.errorCode, 0u);
}

// Requests sent back to back, more than the server serves in one turn and a login (answered after
// its slow work) among them, are all answered, in the order they came.
TEST_F(MainServerTest, PipelinedRequestsAreAnsweredInOrder) {
    CBrokerClient client(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(client));
    const std::string login = LoginText("DEMO01", m_broker->Password("DEMO01"));
    constexpr uint32_t kLoginAt = 100, kRequests = 200;
    std::string frames;
    for (uint32_t key = 1; key <= kRequests; ++key)
        frames += key == kLoginAt ? m_crypto.SealedFrame(client, 20000, login, 0x1234, key)
                                  : client.Frame(2, "", false, 0x1234, key);
    client.SendRaw(frames);
    for (uint32_t key = 1; key <= kRequests; ++key) {
        const CBrokerReply reply = client.Read();
        ASSERT_TRUE(reply.ok) << "no answer to request " << key << "; the broker said:\n"
                              << m_broker->StandardError().toStdString();
        EXPECT_EQ(reply.header.requestKey, key);
        EXPECT_EQ(reply.header.trNumber, key == kLoginAt ? 20000u : 2u);
        EXPECT_EQ(reply.header.errorCode, 0u) << "request " << key;
    }
}

class SegmentedServerTest : public MainServerTest {
protected:
    void SetUp() override { ASSERT_TRUE(StartBroker({"--segment-size", "40", "--compress-replies"})); }
};

TEST_F(SegmentedServerTest, LongRepliesComeInSegmentsCompressedThenSealed) {
    CBrokerClient client(m_broker->MainPort());
    ASSERT_TRUE(ExchangeKeys(client));
    CBrokerReply login = Login(client, "DEMO01", m_broker->Password("DEMO01"));
    ASSERT_EQ(login.header.errorCode, 0u);
    ASSERT_GT(login.segments, 1);
    EXPECT_EQ(login.moreFlags.back(), 0);
    EXPECT_EQ(std::count(login.moreFlags.begin(), login.moreFlags.end(), 1), login.segments - 1);
    EXPECT_EQ(login.header.compressed, 1);
    EXPECT_EQ(login.header.uncompressedLength, 383u);
    std::string deflated = m_crypto.Open(login);
    EXPECT_EQ(deflated.size(), login.header.decryptedLength);
    std::string reply;
    ASSERT_TRUE(CZlib::Inflate(deflated, reply, 1 << 20));
    ASSERT_EQ(reply.size(), 383u);
    EXPECT_EQ(reply.substr(0, 6), "DEMO01");

    CBrokerReply accounts = CallSealed(client, m_crypto, 10020, Field("DEMO01", 10) + Field("", 10) + "Y");
    ASSERT_EQ(accounts.header.compressed, 1);
    std::string list;
    ASSERT_TRUE(CZlib::Inflate(accounts.body, list, 1 << 20));
    EXPECT_EQ(list.size(), 4u + 4 * 105);
}

} // namespace
