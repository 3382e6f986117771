// A keyed session whose server answers every request with a sealed reply of 64 MiB, as fast as a
// local socket carries them: every reply reaches the client window, and the process's peak
// resident size stays under 300 MB. The peak comes with the first reply opened and relayed while
// the next one is due, so a few replies show it as well as 64 do, which take minutes on a busy
// machine. A program of its own, so that the peak is this session's alone.
#include "ConnTestSupport.h"
#include "PelionRoot.h"
#include "PromptRecorder.h"

#include "ClientHeaders.h"
#include "IZelCrypto.h"
#include "Pelion/conn/ConnTCPMainServer.h"
#include "Pelion/PelionApp.h"
#include "Pelion/dialog/PelionDlg.h"
#include "Pelion/frames/ServerPacket.h"
#include "PelionMessages.h"
#include "TempDir.h"
#include "ZelCommon/system/ModuleLoader.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/sendfile.h>

namespace {

constexpr int kReplies = 4;

// A value of /proc/self/status in bytes ("VmHWM", "VmRSS").
size_t StatusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field + ":")) return std::stoul(line.substr(field.size() + 1)) * 1024;
    return 0;
}

} // namespace

TEST(MemoryProbe, SealedRepliesOf64MiBKeepTheProcessUnder300MB) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    CPelionRoot root;
    PromptRecorder prompts;
    CPelionApp app;
    CPelionDlg dlg(app);
    ASSERT_TRUE(dlg.Create());
    // No login-phase time-out: on a busy machine the session may take longer than its 30 s.
    dlg.SetTimerControl([](int, int) {});
    dlg.OnInitDialog();

    CModuleObject<IZelCrypto> crypto;
    ASSERT_TRUE(crypto.Create("ZelCrypto", std::string(ZEL_BINARY_DIR) + "/Bin"));
    uint8_t *key = nullptr, *companion = nullptr;
    int keyLength = 0, companionLength = 0;
    ASSERT_NE(crypto->DeriveSessionKey(reinterpret_cast<const uint8_t*>("seed"), 4, &key, &keyLength, &companion,
                                       &companionLength),
              0);
    const std::string sessionKey(reinterpret_cast<char*>(key), size_t(keyLength));
    crypto->FreeBuffer(key);
    crypto->FreeBuffer(companion);

    // The sealed body of each reply, of the largest size, in a file the server sends from: the
    // server's side of the test holds none of it in this process's memory. Each body is bound to
    // its reply's header (request n goes with sequence n + 1, the key having taken 1) and sealed
    // in the order the replies go, by the server's own cipher state.
    CModuleObject<IZelCrypto> serverCrypto;
    ASSERT_TRUE(serverCrypto.Create("ZelCrypto", std::string(ZEL_BINARY_DIR) + "/Bin"));
    TempDir dir;
    const uint32_t plainLength = CServerPacket::kMaxBodyLength - IZelCrypto::kBodyOverhead;
    auto replyHeader = [&](uint16_t request) {
        ServerPacketHeader reply;
        reply.trNumber = 999;
        reply.sequence = uint16_t(request + 1);
        reply.requestKey = request;
        reply.encrypted = 1;
        reply.decryptedLength = plainLength;
        return reply;
    };
    auto bodyFile = [&](int request) { return dir.str() + "/sealed" + std::to_string(request); };
    {
        const std::string plain(plainLength, 'r');
        for (uint16_t request = 1; request <= kReplies; ++request) {
            uint8_t header[ServerPacketHeader::kSize];
            replyHeader(request).Write(header);
            std::string sealed;
            ASSERT_TRUE(CServerPacket::SealBody(serverCrypto.Get(), sessionKey, header,
                                                reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), sealed));
            ASSERT_EQ(sealed.size(), size_t(CServerPacket::kMaxBodyLength));
            std::ofstream(bodyFile(request), std::ios::binary).write(sealed.data(), std::streamsize(sealed.size()));
        }
    }

    // A client that closes early fails the test; it must not end the program (sendfile signals).
    std::signal(SIGPIPE, SIG_IGN);
    CFakeServer server([&](int fd) {
        // The key (TR 11) keys the connection and needs no answer here; each other request is
        // answered as it comes.
        for (int asked = 0; asked <= kReplies; ++asked) {
            uint32_t length = 0;
            std::string request(ServerPacketHeader::kSize, '\0');
            if (::recv(fd, &length, 4, MSG_WAITALL) != 4 ||
                ::recv(fd, request.data(), request.size(), MSG_WAITALL) != ssize_t(request.size()))
                break;
            std::string rest(ntohl(length), '\0');
            ::recv(fd, rest.data(), rest.size(), MSG_WAITALL);
            ServerPacketHeader header;
            ServerPacketHeader::Read(reinterpret_cast<const uint8_t*>(request.data()), request.size(), header);
            if (header.trNumber == 11) continue;
            std::string head(ServerPacketHeader::kLengthSize + ServerPacketHeader::kSize, '\0');
            zel::wire::PutBE(reinterpret_cast<uint8_t*>(head.data()), CServerPacket::kMaxBodyLength);
            replyHeader(header.requestKey).Write(reinterpret_cast<uint8_t*>(head.data()) + ServerPacketHeader::kLengthSize);
            CFakeServer::SendAll(fd, head);
            const int body = ::open(bodyFile(header.requestKey).c_str(), O_RDONLY | O_CLOEXEC);
            off_t offset = 0;
            while (offset < off_t(CServerPacket::kMaxBodyLength))
                if (::sendfile(fd, body, &offset, CServerPacket::kMaxBodyLength - size_t(offset)) <= 0) break;
            ::close(body);
        }
        CFakeServer::ReadUntilClosed(fd, 1000);
    });

    int results = 0;
    size_t shortest = SIZE_MAX;
    CMsgWindow client([&](const CMsg& msg) {
        if (msg.message == zel::WM_COPYDATA && msg.copyId == PT_RESULT) {
            ++results;
            shortest = std::min(shortest, msg.data.size());
        }
        return int64_t(0);
    });
    CWinMsg::SendMessage(dlg.GetHwnd(), UM_REGISTER_CLIENT, client.GetHwnd());
    auto conn = std::make_unique<CConnTCPMainServer>();
    conn->SetOwner(dlg.GetHwnd());
    ASSERT_TRUE(conn->Connect(server.Address(), ""));
    dlg.SetConnection(1, std::move(conn));
    dlg.SetSession(crypto.Get(), sessionKey);

    // The peak from here on.
    std::ofstream("/proc/self/clear_refs") << "5";
    const size_t before = StatusBytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(dlg.SendToServer(1, MakeFrame(11, "key"), false));
    for (uint16_t i = 1; i <= kReplies; ++i)
        ASSERT_TRUE(dlg.SendToServer(1, MakeFrame(999, "ask", 0, 0, i), false));
    // Waits for events rather than polling for them: the session's threads need the processors.
    QTimer wake;
    wake.start(100);
    while (results < kReplies && timer.elapsed() < 200000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const size_t peak = StatusBytes("VmHWM");
    std::printf("%d replies of 64 MiB in %.1f s; resident %.0f MB before, peak %.0f MB\n", results,
                double(timer.elapsed()) / 1000, double(before) / 1e6, double(peak) / 1e6);
    EXPECT_EQ(results, kReplies);
    EXPECT_EQ(shortest, ClientResultHeader::kSize + plainLength);
    EXPECT_LT(peak, size_t(300) * 1000 * 1000);
    dlg.DestroyWindow();
}
