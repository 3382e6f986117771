// A stand-in for the communications process as the main client sees it: it takes the window
// name of the installation given on the command line, logs what the client sends and, on the
// test's commands, sends the client copy-data and posts.
//   MainFakePelion <program path in the installation's Bin> <answer to 100041>

#include "ClientHeaders.h"
#include "FakePeerMessages.h"
#include "PelionMessages.h"
#include "ZelCommon/files/EnvMgr.h"
#include "winmsg/WinMsg.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QCoreApplication app(argc, argv);
    CEnvMgr::Reset(argv[1]);
    const std::string answer = argv[2];
    std::vector<std::string> log;
    zel::HWND client = 0;
    zel::HWND self = 0;
    CMsgWindow window([&](const CMsg& msg) -> int64_t {
        switch (msg.message) {
        case UM_REGISTER_CLIENT:
            client = static_cast<zel::HWND>(msg.wParam);
            log.push_back("register");
            return 0;
        case UM_CONN_STATE:
            log.push_back("conn " + std::to_string(msg.wParam) + " " + std::to_string(msg.lParam));
            return 0;
        case zel::WM_COPYDATA: {
            ClientRequestHeader header;
            const auto* bytes = reinterpret_cast<const uint8_t*>(msg.data.data());
            if (msg.copyId == PT_BUS_SWITCH) {
                log.push_back("bus " + std::string(msg.data.substr(0, 1)));
                return 0;
            }
            if (!ClientRequestHeader::Read(bytes, msg.data.size(), header)) return 0;
            const std::string tr = header.TrText();
            const std::string body(msg.data.substr(ClientRequestHeader::kSize));
            log.push_back((msg.copyId == 48 ? "service " : "request ") + tr + " " + body);
            if (tr == "100041" && msg.reply) *msg.reply = answer;
            if (tr == "30002") {
                // No form is served: the form keeper hears so at once.
                ClientResultHeader result;
                result.requesterWindow = header.requesterWindow;
                result.SetTr(tr);
                result.errorCode = 1;
                std::string bytesOut(ClientResultHeader::kSize, '\0');
                result.Write(reinterpret_cast<uint8_t*>(bytesOut.data()));
                CWinMsg::SendCopyData(client, 0, PT_RESULT, bytesOut);
            }
            if (tr == fakepeer::kSlowTr) {
                ClientResultHeader result;
                result.requesterWindow = static_cast<uint32_t>(std::stoul(body));
                result.requestKey = header.requestKey;
                result.SetTr(tr);
                std::string bytesOut(ClientResultHeader::kSize, '\0');
                result.Write(reinterpret_cast<uint8_t*>(bytesOut.data()));
                CWinMsg::SendCopyData(client, 0, PT_RESULT, bytesOut);
                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            }
            if (tr == fakepeer::kNestedTr) {
                ClientResultHeader result;
                result.requesterWindow = static_cast<uint32_t>(std::stoul(body));
                result.SetTr("131803");
                std::string bytesOut(ClientResultHeader::kSize, '\0');
                result.Write(reinterpret_cast<uint8_t*>(bytesOut.data()));
                CWinMsg::SendCopyData(client, 0, PT_RESULT, bytesOut);
            }
            return 0;
        }
        case fakepeer::kCmdCopy:
            return CWinMsg::SendCopyData(client, 0, static_cast<uint32_t>(msg.wParam), msg.data).delivered
                       ? 1
                       : 0;
        case fakepeer::kCmdPost:
            return CWinMsg::PostMessage(client, static_cast<uint32_t>(msg.wParam),
                                        static_cast<uint64_t>(msg.lParam) >> 32, msg.lParam & 0xFFFFFFFF)
                       ? 1
                       : 0;
        case fakepeer::kCmdLog: {
            std::string text;
            for (const std::string& line : log)
                text += line + "\n";
            if (msg.reply) *msg.reply = text;
            return static_cast<int64_t>(log.size());
        }
        case zel::WM_CLOSE:
            // The client closes the process at its end; the test reads the log first, then ends it.
            log.push_back("close");
            return 0;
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
