// Server frames on their way to the client windows: registration and the login block, replies
// by TR window or to all, real-time types without header, login-phase errors, the kept login
// replies, and frames made plain by the crypto and codec modules.
#include "../ConnTestSupport.h"
#include "../HeldSends.h"
#include "../PelionRoot.h"
#include "PromptRecorder.h"

#include "ClientHeaders.h"
#include "IZelCmpr.h"
#include "IZelCrypto.h"
#include "Pelion/conn/ConnTCPMainServer.h"
#include "Pelion/PelionApp.h"
#include "Pelion/dialog/PelionDiagWnd.h"
#include "Pelion/dialog/PelionDlg.h"
#include "Pelion/frames/ReceivedFrame.h"
#include "Pelion/frames/ServerPacket.h"
#include "PelionMessages.h"
#include "ServerPacketHeader.h"
#include "ZelCommon/system/ModuleLoader.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Received {
    uint64_t wParam;
    uint32_t copyId;
    std::string data;
};

// A client window of the main program: keeps every copy-data it gets.
struct ClientWindow {
    ClientWindow()
        : window([this](const CMsg& msg) {
              if (msg.message == zel::WM_COPYDATA)
                  got.push_back({msg.wParam, msg.copyId, std::string(msg.data)});
              return int64_t(0);
          }) {}
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const Received& r : got)
            ids.push_back(r.copyId);
        return ids;
    }
    CMsgWindow window;
    std::vector<Received> got;
};

std::string Frame(uint32_t tr, const std::string& body, uint32_t errorCode = 0, uint32_t requester = 0,
                  uint16_t key = 0) {
    ServerPacketHeader header;
    header.trNumber = tr;
    header.requesterWindow = requester;
    header.requestKey = key;
    header.errorCode = errorCode;
    std::string frame(ServerPacketHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(frame.data()));
    return frame + body;
}

// A dialog started in a root whose Realconfig.cfg makes type 130 a real-time type, with a main
// connection in use (frames of a connection that is not in use are dropped).
struct PacketDialog {
    PacketDialog() : root(Options()), dlg(app) {
        ok = dlg.Create();
        dlg.OnInitDialog();
        root.WaitForTrace("login CreateModeless");
        dlg.SetConnection(1, std::make_unique<CConnTCPMainServer>());
    }
    ~PacketDialog() { dlg.DestroyWindow(); }
    static PelionRootOptions Options() {
        PelionRootOptions options;
        options.realconfig = "# a real-time type\n070001 130\n";
        return options;
    }
    void Packet(uint32_t type, const std::string& frame, uint32_t connId = 1) {
        CWinMsg::Send(dlg.GetHwnd(), UM_SERVER_PACKET, connId, type, frame);
    }

    CPelionRoot root;
    PromptRecorder prompts;
    CPelionApp app;
    CPelionDlg dlg;
    bool ok = false;
};

} // namespace

TEST(PacketPath, RegistrationAnswersTheLoginBlockOnceThenTheBusSwitch) {
    PacketDialog d;
    ASSERT_TRUE(d.ok);
    ClientWindow a, b;
    EXPECT_EQ(CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, a.window.GetHwnd()), 0);
    EXPECT_EQ(CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, a.window.GetHwnd()), 0);
    EXPECT_EQ(CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, 0), -1);
    ASSERT_EQ(a.Ids(), (std::vector<uint32_t>{PT_LOGIN_BLOCK, PT_BUS_SWITCH}));
    EXPECT_EQ(a.got[0].data, std::string(165, '\0')); // no lists yet: 155 + 6 + 4 zero bytes
    EXPECT_EQ(a.got[1].data, std::string("1\0", 2));

    // Kept lists travel in the block of a later registration.
    d.Packet(PT_ACCOUNT_LIST, Frame(10020, "ACCTS"));
    d.Packet(PT_CA_INFO, Frame(10021, "CA"));
    EXPECT_EQ(d.dlg.AccountBlock(), "000005ACCTS");
    EXPECT_EQ(d.dlg.CaBlock(), "0002CA");
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, b.window.GetHwnd());
    ASSERT_EQ(b.Ids(), (std::vector<uint32_t>{PT_LOGIN_BLOCK, PT_BUS_SWITCH}));
    EXPECT_EQ(b.got[0].data, std::string(155, '\0') + "000005ACCTS" + "0002CA");
    EXPECT_EQ(a.Ids().size(), 3u); // the switch goes to every window on each registration
}

TEST(PacketPath, RepliesGoToTheAskingWindowOnceThenToAll) {
    PacketDialog d;
    ClientWindow a, b;
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, a.window.GetHwnd());
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, b.window.GetHwnd());
    a.got.clear();
    b.got.clear();

    d.dlg.Relay().SetTrWindow(100039, a.window.GetHwnd());
    d.Packet(5, Frame(100039, "first", 0, 77, 9));
    d.Packet(5, Frame(100039, "second"));
    ASSERT_EQ(a.got.size(), 2u);
    ASSERT_EQ(b.got.size(), 1u);
    EXPECT_EQ(a.got[0].wParam, d.dlg.GetHwnd());
    EXPECT_EQ(a.got[0].data.substr(ClientResultHeader::kSize), "first");
    EXPECT_EQ(a.got[1].wParam, 0u);
    EXPECT_EQ(b.got[0].data.substr(ClientResultHeader::kSize), "second");

    ClientResultHeader result;
    ASSERT_TRUE(ClientResultHeader::Read(reinterpret_cast<const uint8_t*>(a.got[0].data.data()),
                                         a.got[0].data.size(), result));
    EXPECT_EQ(result.requesterWindow, 77u);
    EXPECT_EQ(result.requestKey, 9u);
    EXPECT_EQ(result.fromServer, 1);

    d.Packet(5, Frame(50002, "x", 1234));
    const std::string& bytes = b.got.back().data;
    EXPECT_EQ(bytes.substr(8, 10), std::string("50002\0\0\0\0\0", 10));
    ASSERT_TRUE(
        ClientResultHeader::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), result));
    EXPECT_EQ(result.errorCode, 1234u); // a client's error travels to it, nothing restarts
}

TEST(PacketPath, FramesOfAConnectionNotInUseAreDropped) {
    PacketDialog d;
    ClientWindow a;
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, a.window.GetHwnd());
    a.got.clear();
    d.Packet(5, Frame(20001, "x"), 0); // the file server is not connected
    EXPECT_TRUE(a.got.empty());
    d.Packet(5, Frame(20001, "x"), 1);
    EXPECT_EQ(a.got.size(), 1u);
}

TEST(PacketPath, LoginPhaseErrorTellsTheLoginWindowAndRestarts) {
    struct Case {
        uint32_t code;
        std::vector<std::string> shown; // in the login window, in order
    };
    const Case cases[] = {
        // "帳號或密碼錯誤" of the error code table (Big5), with the TR.
        {72100, {"72100", "\xB1\x62\xB8\xB9\xA9\xCE\xB1\x4B\xBD\x58\xBF\xF9\xBB\x7E[TR020000]"}},
        {90003, {"Login: Error returns.[ERRCODE: 90003]"}}, // no text in the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PacketDialog d;
        d.Packet(PT_LOGIN, Frame(20000, "", c.code));
        ASSERT_TRUE(d.root.WaitForTrace("login EnableControls 1")); // step 0 ran
        std::vector<std::string> shown;
        for (const std::string& line : d.root.Trace())
            if (line.starts_with("login ShowMessage ") && line != "login ShowMessage " + d.dlg.StatusText(1))
                shown.push_back(line.substr(18));
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(PacketPath, PublicKeyMustFitItsBody) {
    PacketDialog d;
    d.Packet(PT_PUBLIC_KEY, Frame(10, "005KEY")); // five bytes announced, three there
    EXPECT_EQ(d.dlg.ServerPublicKey(), "");
    d.Packet(PT_PUBLIC_KEY, Frame(10, "003KEYrest"));
    EXPECT_EQ(d.dlg.ServerPublicKey(), "KEY");
    d.Packet(PT_ACCOUNT_LIST, Frame(10020, ""));
    EXPECT_EQ(d.dlg.AccountBlock(), "000000");
}

namespace {

// A client window whose copies wait until the test lets it take them.
struct HeldWindow : HeldSends {
    explicit HeldWindow(CClientRelay& relay) : HeldSends(relay) {}
    ClientWindow client;
};

constexpr size_t kReplyBody = 64 * 1024;

// Answers each request at once; each reply's body is its ordinal on the connection, repeated.
void ReplyToEach(int fd) {
    ServerPacketHeader request;
    for (char n = 0; CFakeServer::ReadRequest(fd, request); ++n)
        CFakeServer::SendAll(fd, OnWire(MakeFrame(request.trNumber, std::string(kReplyBody, char('0' + n)),
                                                  request.sequence, 0, request.requestKey)));
}

// The dialog's log lines holding the text, oldest first, without their time.
std::vector<std::string> LogLines(const CPelionDlg& dlg, const std::string& text) {
    std::vector<std::string> lines;
    QListWidget* list = dlg.DiagWnd().LogList();
    for (int i = list->count() - 1; i >= 0; --i)
        if (const std::string line = list->item(i)->text().toStdString(); line.find(text) != std::string::npos)
            lines.push_back(line.substr(line.find(" - ") + 3));
    return lines;
}

bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

// Copies the window has not taken hold the main connection's reading back once the login is
// complete: the server's replies wait in the network. A new connection's login is never held
// back by copies left from the one before; they count against it once it has logged in. Taking
// resumes the reading, and every copy arrives in order.
TEST(RelayQueue, CopiesNotTakenHoldTheReadingOnceLoggedInButNeverALogin) {
    PacketDialog d;
    d.dlg.SetTimerControl([](int, int) {});
    HeldWindow window(d.dlg.Relay());
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, window.client.window.GetHwnd());
    window.TakeAll();
    const size_t frame = ServerPacketHeader::kSize + kReplyBody;
    const size_t copy = ClientResultHeader::kSize + kReplyBody;
    auto held = [&] { return d.dlg.Relay().Held()->load(); };
    auto connect = [&](CFakeServer& server) {
        auto conn = std::make_unique<CConnTCPMainServer>();
        CConnTCPMainServer* open = conn.get();
        // Room for a frame being opened and two copies waiting: a third copy stops the reading.
        open->SetReceiveLimit(CConnBase::kHeldCopies * frame + 2 * copy + copy / 2);
        d.dlg.SetConnection(1, std::move(conn));
        EXPECT_TRUE(open->Connect(server.Address(), ""));
        return open;
    };
    auto ask = [](CConnBase* conn, int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(Ask(*conn, 50001, uint16_t(i + 1)));
    };

    CFakeServer first(ReplyToEach);
    CConnBase* conn = connect(first);
    d.dlg.OnLoginStep(10);
    window.TakeAll(); // the session tag
    ask(conn, 6);
    ASSERT_TRUE(WaitFor([&] { return held() == 3 * copy; })) << held();
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(held(), 3 * copy);
    EXPECT_EQ(window.Results(), "0"); // the first on its way, two waiting

    // A reconnection: the connection ends, and the new one reads what it is sent while its login
    // runs.
    d.dlg.SetConnection(1, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !LogLines(d.dlg, "Disconnected from").empty(); }));
    CFakeServer second(ReplyToEach);
    conn = connect(second);
    ask(conn, 6);
    ASSERT_TRUE(WaitFor([&] { return held() == 9 * copy; })) << held();
    const size_t tag = d.dlg.Relay().SessionTag().size();
    d.dlg.OnLoginStep(10);
    ask(conn, 2);
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(held(), 9 * copy + tag);

    ASSERT_TRUE(WaitFor([&] {
        window.TakeAll();
        return window.Results().size() == 11;
    })) << window.Results();
    EXPECT_EQ(window.Results(), "01201234567");
    window.TakeAll();
    EXPECT_EQ(held(), 0u);
    d.dlg.SetConnection(1, nullptr);
}

// A window that takes nothing for the time limit is given up, not forgotten: each copy it was
// sent or had waiting is logged by TR and size and dropped, and so is every copy relayed until it
// takes again; the bus switch alone goes to it meanwhile, and nothing holds the reading back. Its
// late answer to a copy given up changes nothing. Once it takes again it gets the session tag of
// the moment and the bus switch first, then what is relayed next.
TEST(RelayQueue, AWindowGivenUpIsToldTheCurrentTagFirstWhenItTakesAgain) {
    PacketDialog d;
    CClientRelay& relay = d.dlg.Relay();
    HeldWindow window(relay);
    CClientRelay::Clock::time_point now = CClientRelay::Clock::now();
    relay.SetClock([&] { return now; });
    const zel::HWND hwnd = window.client.window.GetHwnd();
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, hwnd);
    relay.SetSessionTag("tag-1");
    window.TakeAll();
    d.Packet(5, Frame(50001, "reply"));
    d.Packet(130, Frame(70001, "tick"));
    ASSERT_EQ(window.sent.at(0).copyId, uint32_t(PT_LOGIN_BLOCK));
    ASSERT_EQ(window.From(1), (std::vector<std::string>{"154:tag-1", "80:1.", "5:reply"})); // the tick waits
    const size_t given = window.sent.size();

    now += std::chrono::seconds(90); // the window's process is stopped
    ASSERT_TRUE(WaitFor([&] { return LogLines(d.dlg, "took nothing").size() == 2; }));
    char line[96];
    std::snprintf(line, sizeof line, "ERROR: Client window %#x ", hwnd);
    const std::string w = line;
    EXPECT_EQ(LogLines(d.dlg, "took nothing"),
              (std::vector<std::string>{w + "took nothing for 60000 ms: TR050001, " +
                                            std::to_string(ClientResultHeader::kSize + 5) + " bytes dropped",
                                        w + "took nothing for 60000 ms: TR070001, 4 bytes dropped"}));
    EXPECT_EQ(relay.Clients(), std::vector<zel::HWND>{hwnd});
    EXPECT_EQ(relay.Held()->load(), 0u);

    d.Packet(130, Frame(70001, "tock"));
    d.Packet(5, Frame(50002, "lost"));
    relay.SetSessionTag("tag-2"); // a re-login meanwhile
    EXPECT_EQ(window.From(given), std::vector<std::string>{"80:1."});
    const std::string since = "has taken nothing since it was given up: ";
    EXPECT_EQ(LogLines(d.dlg, since),
              (std::vector<std::string>{w + since + "TR070001, 4 bytes dropped",
                                        w + since + "TR050002, " + std::to_string(ClientResultHeader::kSize + 4) +
                                            " bytes dropped",
                                        w + since + "TR000000, 5 bytes dropped"}));
    EXPECT_EQ(relay.Held()->load(), 0u);

    window.End(given - 1); // late
    EXPECT_EQ(window.sent.size(), given + 1);
    window.End(given); // running again
    d.Packet(130, Frame(70001, "next"));
    d.Packet(5, Frame(50003, "answer"));
    window.TakeAll();
    EXPECT_EQ(window.From(given),
              (std::vector<std::string>{"80:1.", "154:tag-2", "80:1.", "130:next", "5:answer"}));
    char again[64];
    std::snprintf(again, sizeof again, "Client window %#x takes again", hwnd);
    EXPECT_EQ(LogLines(d.dlg, "takes again"), std::vector<std::string>{again});
    EXPECT_EQ(relay.Held()->load(), 0u);
}

// A copy whose connection was given up for another window of its process goes again, ahead of
// the copies waiting, once; lost so a second time, or not delivered because its window is gone,
// it is dropped with a line, and the next one goes. The other window gets all.
TEST(RelayQueue, ACopyLostToAConnectionGivenUpGoesAgainFirstOnceAndOneToAWindowGoneIsLogged) {
    using Outcome = CClientRelay::Outcome;
    PacketDialog d;
    CClientRelay& relay = d.dlg.Relay();
    HeldWindow window(relay);
    ClientWindow sibling;
    const zel::HWND hwnd = window.client.window.GetHwnd();
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, hwnd);
    CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, sibling.window.GetHwnd());
    window.TakeAll();
    const size_t start = window.sent.size();
    for (const char* tick : {"t1", "t2", "t3", "t4"})
        d.Packet(130, Frame(70001, tick));
    ASSERT_EQ(window.sent.at(start).to, hwnd);
    window.End(start, Outcome::Abandoned); // t1 goes again: start + 2
    window.End(start + 2, Outcome::Abandoned); // then t2: start + 3
    window.End(start + 3, Outcome::Gone);
    window.TakeAll();
    EXPECT_EQ(window.From(start, hwnd), (std::vector<std::string>{"130:t1", "130:t1", "130:t2", "130:t3", "130:t4"}));
    EXPECT_EQ(window.From(start, sibling.window.GetHwnd()),
              (std::vector<std::string>{"130:t1", "130:t2", "130:t3", "130:t4"}));
    char line[96];
    std::snprintf(line, sizeof line, "ERROR: Client window %#x ", hwnd);
    EXPECT_EQ(LogLines(d.dlg, "bytes dropped"),
              (std::vector<std::string>{
                  line + std::string("lost the copy on its way to a connection given up: TR070001, 2 bytes dropped"),
                  line + std::string("is not reached: TR070001, 2 bytes dropped")}));
    EXPECT_EQ(relay.Held()->load(), 0u);
}

class ReceivedFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_crypto.Create("ZelCrypto", std::string(ZEL_BINARY_DIR) + "/Bin"));
        ASSERT_TRUE(m_codec.Create("ZelCmpr", std::string(ZEL_BINARY_DIR) + "/Bin"));
        uint8_t *key = nullptr, *companion = nullptr;
        int keyLength = 0, companionLength = 0;
        const std::string seed = "A123456789secret";
        ASSERT_NE(m_crypto->DeriveSessionKey(reinterpret_cast<const uint8_t*>(seed.data()), int(seed.size()),
                                             &key, &keyLength, &companion, &companionLength),
                  0);
        m_key.assign(reinterpret_cast<char*>(key), size_t(keyLength));
        m_crypto->FreeBuffer(companion);
        m_crypto->FreeBuffer(key);
    }
    std::string Compress(const std::string& plain) {
        unsigned char* out = nullptr;
        int length = 0;
        EXPECT_GE(m_codec->Compress(&out, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                                    int(plain.size())),
                  0);
        std::string bytes(reinterpret_cast<char*>(out), size_t(length));
        delete[] out;
        return bytes;
    }
    // A body sealed as the server seals it, bound to the frame's header.
    std::string Seal(const std::string& frame, const std::string& plain) {
        std::string sealed;
        EXPECT_TRUE(CServerPacket::SealBody(m_crypto.Get(), m_key, reinterpret_cast<const uint8_t*>(frame.data()),
                                            reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), sealed));
        return sealed;
    }
    const uint8_t* Key() const { return reinterpret_cast<const uint8_t*>(m_key.data()); }
    ReceivedFrame::Outcome Decode(const std::string& frame, std::string& plain) {
        return ReceivedFrame::Decode(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(),
                                     m_crypto.Get(), Key(), m_codec.Get(), plain);
    }

    CModuleObject<IZelCrypto> m_crypto;
    CModuleObject<IZelCmpr> m_codec;
    std::string m_key;
};

TEST_F(ReceivedFrameTest, DecryptsThenDecompressesCheckingBothLengths) {
    const std::string body(3000, 'q');
    const std::string compressed = Compress(body);
    struct Case {
        const char* name;
        uint32_t decryptedLength;
        uint32_t uncompressedLength;
        ReceivedFrame::Outcome outcome;
    };
    const Case cases[] = {
        {"both match", uint32_t(compressed.size()), uint32_t(body.size()), ReceivedFrame::Plain},
        {"offset 32 differs", uint32_t(compressed.size()) + 1, uint32_t(body.size()),
         ReceivedFrame::DecryptionError},
        {"offset 4 differs", uint32_t(compressed.size()), uint32_t(body.size()) - 1,
         ReceivedFrame::DecompressionError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerPacketHeader header;
        header.encrypted = 1;
        header.compressed = 1;
        header.trNumber = 20001;
        header.decryptedLength = c.decryptedLength;
        header.uncompressedLength = c.uncompressedLength;
        std::string frame(ServerPacketHeader::kSize, '\0');
        header.Write(reinterpret_cast<uint8_t*>(frame.data()));
        std::string plain;
        EXPECT_EQ(Decode(frame + Seal(frame, compressed), plain), c.outcome);
        if (c.outcome == ReceivedFrame::Plain) {
            EXPECT_EQ(plain, frame + body);
        }
    }
    EXPECT_EQ(ReceivedFrame::ErrorText(ReceivedFrame::DecryptionError, 20001),
              "ERROR: Decryption error in TRCODE 20001");
    EXPECT_EQ(ReceivedFrame::ErrorText(ReceivedFrame::DecompressionError, 7),
              "ERROR: Decompression error in TRCODE 7");
}

TEST_F(ReceivedFrameTest, AlteredOrKeylessBodiesDoNotDecrypt) {
    ServerPacketHeader header;
    header.encrypted = 1;
    header.decryptedLength = 4;
    std::string frame(ServerPacketHeader::kSize, '\0');
    header.Write(reinterpret_cast<uint8_t*>(frame.data()));
    std::string sealed = Seal(frame, "abcd");
    std::string plain;
    EXPECT_EQ(Decode(frame + sealed, plain), ReceivedFrame::Plain);
    EXPECT_EQ(plain.substr(ServerPacketHeader::kSize), "abcd");
    sealed[sealed.size() / 2] ^= 1;
    EXPECT_EQ(Decode(frame + sealed, plain), ReceivedFrame::DecryptionError);
    EXPECT_EQ(ReceivedFrame::Decode(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), nullptr,
                                    nullptr, nullptr, plain),
              ReceivedFrame::DecryptionError); // no session yet
}

// All that an attacker on the way can change without the key is the clear header. A sealed body
// moved under another header (another request's sequence, key and window, another TR, flags or
// lengths, the headers of two replies swapped) or sent again does not open. Not bound: the
// more-segments flag, which differs between the segments of one body, and the fields that route
// nothing.
TEST_F(ReceivedFrameTest, ASealedBodyOpensOnlyUnderItsOwnHeaderAndOnce) {
    using Change = std::function<void(ServerPacketHeader&)>;
    const auto header = [](const Change& change) {
        ServerPacketHeader h;
        h.encrypted = 1;
        h.trNumber = 40001;
        h.requesterWindow = 0x1234;
        h.sequence = 16;
        h.requestKey = 3;
        h.decryptedLength = 6;
        change(h);
        std::string frame(ServerPacketHeader::kSize, '\0');
        h.Write(reinterpret_cast<uint8_t*>(frame.data()));
        return frame;
    };
    const std::string own = header([](ServerPacketHeader&) {});
    struct Case {
        const char* name;
        Change change;
        bool opens;
    };
    const Case cases[] = {
        {"its own header", [](ServerPacketHeader&) {}, true},
        {"another sequence", [](ServerPacketHeader& h) { h.sequence = 20; }, false},
        {"another request key", [](ServerPacketHeader& h) { h.requestKey = 4; }, false},
        {"another requester window", [](ServerPacketHeader& h) { h.requesterWindow = 0x4321; }, false},
        {"another TR", [](ServerPacketHeader& h) { h.trNumber = 40002; }, false},
        {"an error code", [](ServerPacketHeader& h) { h.errorCode = 72100; }, false},
        {"an uncompressed length", [](ServerPacketHeader& h) { h.uncompressedLength = 6; }, false},
        {"the compressed flag", [](ServerPacketHeader& h) { h.compressed = 1; }, false},
        {"the more-segments flag", [](ServerPacketHeader& h) { h.moreSegments = 1; }, true},
        {"client kind, address and user id",
         [](ServerPacketHeader& h) {
             h.clientKind = 2;
             h.localAddress = 0x7F000001;
             h.userId[0] = 'X';
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string frame = header(c.change), body = Seal(own, "order!");
        std::string plain;
        EXPECT_EQ(Decode(frame + body, plain), c.opens ? ReceivedFrame::Plain : ReceivedFrame::DecryptionError);
        if (c.opens) {
            EXPECT_EQ(plain, frame + "order!");
        } else {
            // Refused under another header, the body still opens under its own, in its turn.
            EXPECT_EQ(Decode(own + body, plain), ReceivedFrame::Plain);
        }
    }

    // Two replies of different TRs with their headers swapped; then one sent again, and an older
    // one after a newer.
    const std::string quote = header([](ServerPacketHeader& h) {
        h.trNumber = 190001;
        h.sequence = 17;
    });
    const std::string orderBody = Seal(own, "order!"), quoteBody = Seal(quote, "quote!");
    std::string plain;
    EXPECT_EQ(Decode(quote + orderBody, plain), ReceivedFrame::DecryptionError);
    EXPECT_EQ(Decode(own + quoteBody, plain), ReceivedFrame::DecryptionError);
    EXPECT_EQ(Decode(own + orderBody, plain), ReceivedFrame::Plain);
    EXPECT_EQ(Decode(quote + quoteBody, plain), ReceivedFrame::Plain);
    EXPECT_EQ(Decode(quote + quoteBody, plain), ReceivedFrame::DecryptionError);
    EXPECT_EQ(Decode(own + orderBody, plain), ReceivedFrame::DecryptionError);
}

// A dialog keyed for its main connection to a fake server: the session key goes out (TR 11,
// request 1; keyed from then on, its answer is not needed here), then a request of each TR
// (requests 2, 3, ... with keys 7, 8, ..., sealed by the dialog); the server sends the given
// frames. Answers whether the client closed the connection, and what reached a client window
// meanwhile.
class KeyedSessionTest : public ReceivedFrameTest {
protected:
    bool ServerSends(uint32_t tr, const std::string& frame, std::vector<Received>& relayed) {
        return ServerSends(std::vector<uint32_t>{tr}, OnWire(frame), relayed);
    }
    bool ServerSends(const std::vector<uint32_t>& trs, const std::string& wire, std::vector<Received>& relayed) {
        PacketDialog d;
        EXPECT_TRUE(d.ok);
        ClientWindow a;
        CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, a.window.GetHwnd());
        a.got.clear();
        // 1 when the client closed the connection, 2 when it kept it for seconds.
        std::atomic<int> seen{0};
        CFakeServer server([&](int fd) {
            if (!CFakeServer::ReadFrames(fd, int(trs.size()) + 1)) return;
            CFakeServer::SendAll(fd, wire);
            timeval timeout{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            char byte;
            seen = ::recv(fd, &byte, 1, 0) == 0 ? 1 : 2;
        });
        auto conn = std::make_unique<CConnTCPMainServer>();
        conn->SetOwner(d.dlg.GetHwnd());
        EXPECT_TRUE(conn->Connect(server.Address(), ""));
        d.dlg.SetConnection(1, std::move(conn));
        d.dlg.SetSession(m_crypto.Get(), m_key);
        EXPECT_TRUE(d.dlg.SendToServer(1, Frame(11, "key"), false));
        for (size_t i = 0; i < trs.size(); ++i)
            EXPECT_TRUE(d.dlg.SendToServer(1, Frame(trs[i], "ask", 0, 0, uint32_t(7 + i)), false));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (seen == 0 && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        relayed = a.got;
        // A login failure would show in the login window.
        for (const std::string& line : d.root.Trace())
            EXPECT_FALSE(line.starts_with("login ShowMessage 7")) << line;
        return seen == 1;
    }
    // A reply of request 2 (or a later one).
    static std::string Reply(uint32_t tr, uint8_t encrypted, const std::string& body, uint32_t errorCode = 0,
                             uint16_t request = 2) {
        ServerPacketHeader header;
        header.encrypted = encrypted;
        header.trNumber = tr;
        header.sequence = request;
        header.requestKey = uint16_t(request + 5);
        header.decryptedLength = encrypted ? 5 : 0;
        header.errorCode = errorCode;
        std::string frame(ServerPacketHeader::kSize, '\0');
        header.Write(reinterpret_cast<uint8_t*>(frame.data()));
        return frame + body;
    }
};

TEST_F(KeyedSessionTest, AReplyFailingItsTagClosesTheConnection) {
    std::string sealed = Seal(Reply(999, 1, ""), "reply");
    sealed[sealed.size() / 2] ^= 1;
    std::vector<Received> relayed;
    EXPECT_TRUE(ServerSends(999, Reply(999, 1, sealed), relayed));
    EXPECT_TRUE(relayed.empty()); // nothing of it reached a client window
}

// An old sealed answer sent back under the next request's header (its sequence, TR and key),
// as a relay without the key would: it fails its tag, reaches no window and ends the connection.
TEST_F(KeyedSessionTest, AnOldSealedReplyUnderTheNextRequestsHeaderClosesTheConnection) {
    ServerPacketHeader earlier;
    earlier.encrypted = 1;
    earlier.trNumber = 999;
    earlier.sequence = 1;
    earlier.requestKey = 6;
    earlier.decryptedLength = 5;
    std::string recorded(ServerPacketHeader::kSize, '\0');
    earlier.Write(reinterpret_cast<uint8_t*>(recorded.data()));
    std::vector<Received> relayed;
    EXPECT_TRUE(ServerSends(999, Reply(999, 1, Seal(recorded, "reply")), relayed));
    EXPECT_TRUE(relayed.empty());
}

// What an attacker on the way writes without the key: the flag cleared and a body of the public
// layout, or a login error that would end the session. Neither reaches anyone; both end the
// connection as a bad tag does.
TEST_F(KeyedSessionTest, FramesInTheClearAfterTheKeyCloseTheConnection) {
    struct Case {
        const char* name;
        uint32_t tr;
        std::string frame;
    };
    const Case cases[] = {
        {"a reply in the clear", 99999, Reply(99999, 0, "AAAA")},
        {"a login error in the clear", 20000, Reply(20000, 0, "", 72100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Received> relayed;
        EXPECT_TRUE(ServerSends(c.tr, c.frame, relayed));
        EXPECT_TRUE(relayed.empty());
    }
    // The same reply sealed under the key arrives.
    std::vector<Received> relayed;
    EXPECT_FALSE(ServerSends(999, Reply(999, 1, Seal(Reply(999, 1, ""), "reply")), relayed));
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0].data.substr(ClientResultHeader::kSize), "reply");
}

// Every sealed body is opened in the order it came, the answer to a real-time registration (a
// service reply, which reaches no window) too: the reply after it follows in the count, opens and
// is relayed.
TEST_F(KeyedSessionTest, AServiceReplyIsOpenedInItsTurnAndReachesNoWindow) {
    const std::string first = Reply(999, 1, "", 0, 2), service = Reply(50000, 1, "", 0, 3),
                      after = Reply(999, 1, "", 0, 4);
    // Sealed one after the other, in the order they go out.
    const std::string sealedFirst = Seal(first, "first"), sealedService = Seal(service, "srvce"),
                      sealedAfter = Seal(after, "after");
    const std::string wire =
        OnWire(first + sealedFirst) + OnWire(service + sealedService) + OnWire(after + sealedAfter);
    std::vector<Received> relayed;
    EXPECT_FALSE(ServerSends({999, 50000, 999}, wire, relayed));
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[0].data.substr(ClientResultHeader::kSize), "first");
    EXPECT_EQ(relayed[1].data.substr(ClientResultHeader::kSize), "after");
}

TEST(PacketPathVersion, FileRepliesGoToTheVersionManagerOnlyWhileItRuns) {
    PacketDialog d;
    std::vector<std::string> got;
    CMsgWindow keeper([&](const CMsg& msg) {
        if (msg.message == zel::WM_COPYDATA && msg.copyId == PT_DIRECT_REPLY) got.emplace_back(msg.data);
        return int64_t(0);
    });
    const std::string reply = Frame(30001, "file bytes", 0, keeper.GetHwnd());
    d.Packet(PT_DIRECT_REPLY, reply);
    EXPECT_TRUE(got.empty()); // no version check running
    ASSERT_NE(d.dlg.Modules().LoadVersionKeeper(), nullptr);
    d.Packet(PT_DIRECT_REPLY, reply);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], reply); // header included
    d.dlg.Modules().ReleaseVersionKeeper();
}

TEST(PacketPathVersion, FileRequestsOutsideTheVersionCheckAreDropped) {
    PacketDialog d;
    ASSERT_EQ(d.dlg.GetLoginState(), 0);
    CWinMsg::SendCopyData(d.dlg.GetHwnd(), 0, PT_VERSION_FILES, Frame(30001, "want"));
    QCoreApplication::processEvents();
    EXPECT_EQ(d.root.Read("Temp/trace.txt").find("EnableControls"), std::string::npos); // no restart
    const QListWidget* log = d.dlg.DiagWnd().LogList();
    for (int i = 0; i < log->count(); ++i)
        EXPECT_FALSE(log->item(i)->text().contains("send at File"));
}

// The server sends a type that Realconfig.cfg adds without a request, sealed on the keyed
// session: it reaches every window without its header.
TEST_F(KeyedSessionTest, RealtimeTypesReachEveryWindowWithoutHeader) {
    PacketDialog d;
    ClientWindow a, b;
    // Each registration tells every window the bus switch.
    for (ClientWindow* window : {&a, &b})
        CWinMsg::SendMessage(d.dlg.GetHwnd(), UM_REGISTER_CLIENT, window->window.GetHwnd());
    a.got.clear();
    b.got.clear();
    auto pushed = [&](uint32_t tr, const std::string& body) {
        ServerPacketHeader header;
        header.trNumber = tr;
        header.encrypted = 1;
        header.decryptedLength = uint32_t(body.size());
        std::string frame(ServerPacketHeader::kSize, '\0');
        header.Write(reinterpret_cast<uint8_t*>(frame.data()));
        return frame + Seal(frame, body);
    };
    const std::string frames = OnWire(pushed(70001, "tick"));
    CFakeServer server([&](int fd) {
        // Pushed once the session has its key.
        if (!CFakeServer::ReadFrames(fd, 1)) return;
        CFakeServer::SendAll(fd, frames);
        CFakeServer::ReadUntilClosed(fd, 30000);
    });
    // In the dialog's hands (its window, its TR table) before the first frame can come.
    auto conn = std::make_unique<CConnTCPMainServer>();
    CConnTCPMainServer& connection = *conn;
    d.dlg.SetConnection(1, std::move(conn));
    d.dlg.SetSession(m_crypto.Get(), m_key);
    ASSERT_TRUE(connection.Connect(server.Address(), ""));
    ASSERT_TRUE(d.dlg.SendToServer(1, Frame(11, "key"), false));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (b.got.empty() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (ClientWindow* window : {&a, &b}) {
        ASSERT_EQ(window->got.size(), 1u);
        EXPECT_EQ(window->got[0].copyId, 130u);
        EXPECT_EQ(window->got[0].wParam, 0u);
        EXPECT_EQ(window->got[0].data, "tick");
    }
    // The server reads until the connection closes.
    d.dlg.SetConnection(1, nullptr);
}
