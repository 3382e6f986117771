// A stand-in for the communications process in the certificate tests, in a process of its own:
// it holds the installation's window name, logs the requests it gets, answers "100041" with the
// user id and the tag of its session (which a re-login changes), answers "100040" as the relay does (to the window that sent it, from its own window), and answers "100043" the same way
// once a certificate manager would have ended: after 3 s (longer than the tests' send limit), with
// exit code 7.
//   CaFakePelion <program path in the installation's Bin>

#include "CaFakePeer.h"
#include "ClientHeaders.h"
#include "PelionMessages.h"
#include "ZelCommon/files/EnvMgr.h"
#include "winmsg/WinMsg.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {
std::string ResultBytes(const std::string& tr, uint32_t requester, uint32_t code) {
    ClientResultHeader result;
    result.requesterWindow = requester;
    result.SetTr(tr);
    result.fromServer = 1;
    result.errorCode = code;
    std::string bytes(ClientResultHeader::kSize, '\0');
    result.Write(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QCoreApplication app(argc, argv);
    CEnvMgr::Reset(argv[1]);
    std::vector<std::string> log;
    uint32_t code = 0;
    int64_t mode = cafake::kAnswer;
    zel::HWND self = 0;
    std::string sessionTag(32, cafake::kFirstTagChar);
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        switch (msg.message) {
        case zel::WM_COPYDATA: {
            ClientRequestHeader header;
            if (msg.copyId != PT_REQUEST ||
                !ClientRequestHeader::Read(reinterpret_cast<const uint8_t*>(msg.data.data()), msg.data.size(),
                                           header))
                return 0;
            const std::string tr = header.TrText();
            const std::string body(msg.data.substr(ClientRequestHeader::kSize));
            const zel::HWND from = static_cast<zel::HWND>(msg.wParam);
            log.push_back(tr + " from=" + std::to_string(from) +
                          " requester=" + std::to_string(header.requesterWindow) + " body=" + body);
            if (tr == "100041" && msg.reply) *msg.reply = std::string("DEMO01") + '\0' + sessionTag;
            if (tr == "100040" && mode != cafake::kSilent) {
                const uint32_t requester = header.requesterWindow;
                QTimer::singleShot(20, [=, &mode] {
                    if (mode == cafake::kForgedFirst)
                        CWinMsg::SendCopyData(from, 0, PT_RESULT, ResultBytes("100040", requester, 0));
                    CWinMsg::SendCopyData(from, self, PT_RESULT, ResultBytes("100040", requester, code));
                });
            }
            if (tr == "100043") {
                const uint32_t requester = header.requesterWindow;
                QTimer::singleShot(3000, [=, &log] {
                    log.push_back("100043 ended");
                    CWinMsg::SendCopyData(from, self, PT_RESULT, ResultBytes("100043", requester, 7));
                });
            }
            return 0;
        }
        case cafake::kCmdReply:
            code = static_cast<uint32_t>(msg.wParam);
            mode = msg.lParam;
            return 1;
        case cafake::kCmdRelogin:
            sessionTag.assign(32, static_cast<char>(msg.wParam));
            return 1;
        case cafake::kCmdLog: {
            std::string text;
            for (const std::string& line : log)
                text += line + "\n";
            if (msg.reply) *msg.reply = text;
            return static_cast<int64_t>(log.size());
        }
        default:
            return 0;
        }
    });
    self = window.GetHwnd();
    if (!window.SetName(CEnvMgr::GetZelWndName("Zelta_PELION"))) return 3;
    std::printf("ready %u\n", self);
    std::fflush(stdout);
    return app.exec();
}
