// Requests on their way to the servers: a client request routed to the demo broker and its
// reply relayed back, a login-phase request timed until its reply, encryption on the wire, and
// the failures a send reports.
#include "../ConnTestSupport.h"
#include "DemoBrokerFixture.h"
#include "../PelionRoot.h"
#include "PromptRecorder.h"

#include "ClientHeaders.h"
#include "IZelCrypto.h"
#include "Pelion/conn/ConnTCPMainServer.h"
#include "Pelion/PelionApp.h"
#include "Pelion/dialog/PelionDiagWnd.h"
#include "Pelion/dialog/PelionDlg.h"
#include "PelionMessages.h"
#include "ServerPacketHeader.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelCommon/text/QtText.h"

#include <QLabel>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::string ClientRequest(zel::HWND requester, uint32_t key, const std::string& tr, const std::string& body,
                          uint8_t encrypt = 0) {
    ClientRequestHeader header;
    header.requesterWindow = requester;
    header.requestKey = key;
    header.SetTr(tr);
    header.encrypt = encrypt;
    std::string bytes(ClientRequestHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes + body;
}

std::string LoginPhaseFrame(uint32_t tr) {
    ServerPacketHeader header;
    header.trNumber = tr;
    std::string frame(ServerPacketHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(frame.data()));
    return frame;
}

// A dialog whose timers are recorded instead of run.
struct SendDialog {
    SendDialog() : dlg(app) {
        ok = dlg.Create();
        dlg.OnInitDialog();
        root.WaitForTrace("login CreateModeless");
        dlg.SetTimerControl([this](int id, int ms) { timers.emplace_back(id, ms); });
    }
    ~SendDialog() { dlg.DestroyWindow(); }
    CConnBase* Connect(const std::string& address) {
        auto conn = std::make_unique<CConnTCPMainServer>();
        CConnBase* raw = conn.get();
        dlg.SetConnection(1, std::move(conn));
        raw->SetModes(false, 1, false);
        return raw->Connect(address, "") ? raw : nullptr;
    }
    std::string Status() const {
        return zel::FromQString(qobject_cast<QLabel*>(dlg.DiagWnd().Control(1012))->text());
    }

    CPelionRoot root;
    PromptRecorder prompts;
    CPelionApp app;
    CPelionDlg dlg;
    bool ok = false;
    std::vector<std::pair<int, int>> timers;
};

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

class SendPathBrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_broker = new CDemoBrokerFixture();
        ASSERT_TRUE(s_broker->Start()) << s_broker->Output();
    }
    static void TearDownTestSuite() {
        delete s_broker;
        s_broker = nullptr;
    }
    static std::string Main() { return "127.0.0.1:" + std::to_string(s_broker->MainPort()); }
    static CDemoBrokerFixture* s_broker;
};
CDemoBrokerFixture* SendPathBrokerTest::s_broker = nullptr;

TEST_F(SendPathBrokerTest, ClientRequestGoesToTheMainServerAndItsReplyBackToTheClient) {
    SendDialog d;
    ASSERT_TRUE(d.ok);
    ASSERT_NE(d.Connect(Main()), nullptr);
    struct Client {
        CMsgWindow window{[this](const CMsg& msg) {
            if (msg.message == zel::WM_COPYDATA && msg.copyId == PT_RESULT) results.emplace_back(msg.data);
            return int64_t(0);
        }};
        std::vector<std::string> results;
    } client;
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, client.window.GetHwnd());

    // An unknown TR: the broker answers it with an error result, which only the client judges.
    CWinMsg::SendCopyData(d.dlg.GetHwnd(), client.window.GetHwnd(), PT_REQUEST,
                          ClientRequest(client.window.GetHwnd(), 0x10007, "987654", "hello"));
    ASSERT_TRUE(WaitFor([&] { return !client.results.empty(); }));
    ClientResultHeader result;
    ASSERT_TRUE(ClientResultHeader::Read(reinterpret_cast<const uint8_t*>(client.results[0].data()),
                                         client.results[0].size(), result));
    EXPECT_EQ(result.requesterWindow, client.window.GetHwnd());
    EXPECT_EQ(result.requestKey, 7u); // the low 16 bits travel
    EXPECT_EQ(result.TrText(), "987654");
    EXPECT_TRUE(d.timers.empty()); // client requests are timed by the client
}

TEST_F(SendPathBrokerTest, LoginPhaseRequestIsTimedUntilItsReply) {
    SendDialog d;
    ASSERT_NE(d.Connect(Main()), nullptr);
    ASSERT_TRUE(d.dlg.SendToServer(1, LoginPhaseFrame(10), false));
    EXPECT_EQ(d.dlg.LoginRequestInFlight(), "000010");
    ASSERT_EQ(d.timers.size(), 1u);
    EXPECT_EQ(d.timers[0], std::make_pair(CPelionDlg::ID_TIMER_SENDMSG, CPelionDlg::kSendTimeoutMs));
    ASSERT_TRUE(WaitFor([&] { return !d.dlg.ServerPublicKey().empty(); }));
    // The reply stopped it (the step it posts then finds no key exchange under way and restarts).
    EXPECT_EQ(d.timers.at(1), std::make_pair(CPelionDlg::ID_TIMER_SENDMSG, 0));
}

TEST(SendPath, TimeOutOfALoginPhaseRequestRestartsTheLogin) {
    SendDialog d;
    CFakeServer server([](int fd) { CFakeServer::ReadUntilClosed(fd, 3000); });
    ASSERT_NE(d.Connect(server.Address()), nullptr);
    ASSERT_TRUE(d.dlg.SendToServer(1, LoginPhaseFrame(10), false));
    ASSERT_TRUE(d.dlg.SendToServer(1, LoginPhaseFrame(11), false));
    EXPECT_EQ(d.dlg.LoginRequestInFlight(), "000011"); // one in flight, the timer started again
    EXPECT_EQ(d.timers.size(), 2u);
    d.dlg.OnTimer(CPelionDlg::ID_TIMER_SENDMSG);
    // "Error: 下載逾時!![TR000011]" in Big5.
    EXPECT_EQ(d.Status(), "Error: \xA4U\xB8\xFC\xB9O\xAE\xC9!![TR000011]");
    EXPECT_TRUE(d.root.WaitForTrace("login EnableControls 1")); // step 0 ran
}

TEST(SendPath, EncryptedRequestCarriesTheFlagAndTheEncryptedLength) {
    CModuleObject<IZelCrypto> crypto;
    ASSERT_TRUE(crypto.Create("ZelCrypto", std::string(ZEL_BINARY_DIR) + "/Bin"));
    std::string wire;
    std::atomic<bool> done{false};
    {
        SendDialog d;
        CFakeServer server([&](int fd) {
            wire = CFakeServer::ReadUntilClosed(fd, 3000);
            done = true;
        });
        ASSERT_NE(d.Connect(server.Address()), nullptr);
        d.dlg.SetSession(crypto.Get(), std::string(IZelCrypto::kSessionKeySize, 'k'));
        CWinMsg::SendCopyData(d.dlg.GetHwnd(), 0, PT_REQUEST, ClientRequest(0, 1, "20001", "secret body", 1));
        WaitFor([] { return false; }, 300); // the send thread writes what was queued
        d.dlg.SetConnection(1, nullptr);    // closes the socket, so the server's read ends
        ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    }
    ASSERT_GE(wire.size(), 4 + ServerPacketHeader::kSize);
    const uint32_t length = zel::wire::GetBE<uint32_t>(reinterpret_cast<const uint8_t*>(wire.data()));
    EXPECT_EQ(length, std::string("secret body").size() + IZelCrypto::kBodyOverhead);
    EXPECT_EQ(wire[4], 1); // header byte 0
    EXPECT_EQ(wire.find("secret body"), std::string::npos);
}

// Once keyed, the login phase's account-list and certificate requests go sealed although they
// are asked for in the clear; the keep-alive still goes plain.
TEST(SendPath, KeyedSessionSendsNothingButTheKeepAliveAndKeyExchangeInTheClear) {
    CModuleObject<IZelCrypto> crypto;
    ASSERT_TRUE(crypto.Create("ZelCrypto", std::string(ZEL_BINARY_DIR) + "/Bin"));
    std::string wire;
    std::atomic<bool> done{false};
    {
        SendDialog d;
        CFakeServer server([&](int fd) {
            wire = CFakeServer::ReadUntilClosed(fd, 3000);
            done = true;
        });
        ASSERT_NE(d.Connect(server.Address()), nullptr);
        d.dlg.SetSession(crypto.Get(), std::string(IZelCrypto::kSessionKeySize, 'k'));
        ASSERT_TRUE(d.dlg.SendToServer(1, LoginPhaseFrame(10020) + "A123456789 bank 0123", false));
        ASSERT_TRUE(d.dlg.SendToServer(1, LoginPhaseFrame(10021) + "A123456789", false));
        ASSERT_TRUE(d.dlg.SendToServer(1, LoginPhaseFrame(2), false));
        WaitFor([] { return false; }, 300); // the send thread writes what was queued
        d.dlg.SetConnection(1, nullptr);
        ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    }
    EXPECT_EQ(wire.find("A123456789"), std::string::npos);
    std::vector<std::pair<uint32_t, int>> frames; // TR, encrypted flag
    for (size_t at = 0; at + 4 + ServerPacketHeader::kSize <= wire.size();) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(wire.data() + at);
        ServerPacketHeader header;
        ServerPacketHeader::Read(bytes + 4, ServerPacketHeader::kSize, header);
        frames.emplace_back(header.trNumber, header.encrypted);
        at += 4 + ServerPacketHeader::kSize + zel::wire::GetBE<uint32_t>(bytes);
    }
    EXPECT_EQ(frames, (std::vector<std::pair<uint32_t, int>>{{10020, 1}, {10021, 1}, {2, 0}}));
}

TEST(SendPath, FailedSendsAreShown) {
    SendDialog d;
    EXPECT_FALSE(d.dlg.SendToServer(1, LoginPhaseFrame(10), false));
    EXPECT_EQ(d.Status(), "ERROR: Conection closed");
    CFakeServer server([](int fd) { CFakeServer::ReadUntilClosed(fd, 1000); });
    ASSERT_NE(d.Connect(server.Address()), nullptr);
    EXPECT_FALSE(d.dlg.SendToServer(1, LoginPhaseFrame(20001) + "body", true)); // no session key yet
    EXPECT_EQ(d.Status(), "ERROR: Encryption error in TRCODE 20001");
    EXPECT_TRUE(d.timers.empty());
}

TEST(SendPath, UserIdGoesIntoTr100039AndAShortBodyIsAnsweredHere) {
    SendDialog d;
    d.dlg.Settings().m_strUserID = "A123456789";
    std::string sent;
    std::atomic<bool> done{false};
    CFakeServer server([&](int fd) {
        sent = CFakeServer::ReadUntilClosed(fd, 3000);
        done = true;
    });
    ASSERT_NE(d.Connect(server.Address()), nullptr);
    std::vector<std::string> results;
    CMsgWindow asking([&](const CMsg& msg) {
        if (msg.message == zel::WM_COPYDATA && msg.copyId == PT_RESULT) results.emplace_back(msg.data);
        return int64_t(0);
    });
    CWinMsg::SendCopyData(d.dlg.GetHwnd(), asking.GetHwnd(), PT_REQUEST,
                          ClientRequest(asking.GetHwnd(), 1, "100039", std::string(12, 'x')));
    // A body without room for the user id is answered here and never sent.
    CWinMsg::SendCopyData(d.dlg.GetHwnd(), asking.GetHwnd(), PT_REQUEST,
                          ClientRequest(asking.GetHwnd(), 2, "100039", "short"));
    WaitFor([] { return false; }, 300); // the send thread writes what was queued
    d.dlg.SetConnection(1, nullptr);
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    ASSERT_EQ(sent.size(), 4 + ServerPacketHeader::kSize + 12); // one request went
    EXPECT_EQ(sent.substr(4 + ServerPacketHeader::kSize), "A123456789xx");
    ASSERT_EQ(results.size(), 1u);
    ClientResultHeader result;
    ASSERT_TRUE(ClientResultHeader::Read(reinterpret_cast<const uint8_t*>(results[0].data()),
                                         results[0].size(), result));
    EXPECT_EQ(result.requestKey, 2u);
    EXPECT_EQ(result.errorCode, CPelionDlg::kLocalRequestError);
}

TEST(SendPath, CertificateQuestionIsAnsweredInTheReplyAndNeverSent) {
    SendDialog d;
    d.dlg.Settings().m_strUserID = "A123456789";
    std::string sent;
    std::atomic<bool> done{false};
    CFakeServer server([&](int fd) {
        sent = CFakeServer::ReadUntilClosed(fd, 3000);
        done = true;
    });
    ASSERT_NE(d.Connect(server.Address()), nullptr);
    std::string accounts = "0001A123456789";
    accounts.resize(4 + 105, ' ');
    CWinMsg::Send(d.dlg.GetHwnd(), UM_SERVER_PACKET, 1, PT_ACCOUNT_LIST, LoginPhaseFrame(10020) + accounts);
    ASSERT_EQ(d.dlg.AccountBlock().size(), 6 + accounts.size());
    // The session's tag follows the answer, for the confirmation to be signed for this session.
    const std::string tag(32, 'e');
    d.dlg.Relay().SetSessionTag(tag);
    const CSendResult answer =
        CWinMsg::SendCopyData(d.dlg.GetHwnd(), 0, PT_REQUEST, ClientRequest(0, 1, "100041", ""));
    EXPECT_EQ(answer.data, "A123456789" + std::string(1, '\0') + tag);
    WaitFor([] { return false; }, 300); // the send thread would write what was queued
    d.dlg.SetConnection(1, nullptr);
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    EXPECT_EQ(sent, "");
}

TEST(SendPath, CertificateManagerGetsTheCredentialsWhileRepliesKeepFlowing) {
    SendDialog d;
    d.root.Install(std::string(ZEL_BINARY_DIR) + "/tests/bin/PelionStdinRecorder", "Bin/Vantor");
    d.dlg.Settings().m_strUserID = "A123";
    d.dlg.Settings().m_strPassword = "secret";
    d.dlg.SetConnection(1, std::make_unique<CConnTCPMainServer>());
    std::vector<std::string> results;
    CMsgWindow client([&](const CMsg& msg) {
        if (msg.message == zel::WM_COPYDATA && msg.copyId == PT_RESULT) results.emplace_back(msg.data);
        return int64_t(0);
    });
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, client.GetHwnd());

    // The send returns while the manager runs; replies keep flowing, a second request is refused
    // at once, and the requester is told when the manager has ended.
    size_t relayedMeanwhile = 0;
    QTimer::singleShot(200, [&] {
        CWinMsg::SendCopyData(d.dlg.GetHwnd(), client.GetHwnd(), PT_REQUEST, ClientRequest(0, 2, "100043", ""));
        CWinMsg::Send(d.dlg.GetHwnd(), UM_SERVER_PACKET, 1, PT_RESULT, LoginPhaseFrame(20001) + "x");
        relayedMeanwhile = results.size();
    });
    CWinMsg::SendCopyData(d.dlg.GetHwnd(), client.GetHwnd(), PT_REQUEST, ClientRequest(0, 1, "100043", ""));
    EXPECT_TRUE(results.empty());
    QElapsedTimer waited;
    waited.start();
    while (results.size() < 3 && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(relayedMeanwhile, 2u);
    auto resultOf = [](const std::string& bytes) {
        ClientResultHeader header;
        EXPECT_TRUE(ClientResultHeader::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), header));
        return header;
    };
    EXPECT_EQ(resultOf(results[0]).TrText(), "100043");
    EXPECT_EQ(resultOf(results[0]).errorCode, CPelionDlg::kLocalRequestError);
    EXPECT_EQ(resultOf(results[2]).TrText(), "100043");
    EXPECT_EQ(resultOf(results[2]).errorCode, 0u);
    // Written by the stand-in just before it ends.
    EXPECT_EQ(d.root.Read("Temp/VantorInput.txt"), "A123 secret");
}
