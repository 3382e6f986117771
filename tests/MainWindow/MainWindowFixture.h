#pragma once
// The main window as the program runs it: an installed-like tree (the shipped Data, Image and
// start screen, the control, form-variable, form, menu, codec, real-time and form-keeper
// libraries in Bin), a fake communications process in its own process under the tree's window
// name, and message boxes answered by the test.

#include "ClientHeaders.h"
#include "FakePeerMessages.h"
#include "Gallery.h"
#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "Main/screens/ChildFrame.h"
#include "Main/screens/DeskTopChild.h"
#include "Main/window/MainFrame.h"
#include "PelionMessages.h"
#include "RequestInfo.h"
#include "RequestResult.h"
#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/paint/FormColor.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelUI/status/StatusBarXP.h"
#include "winmsg/RuntimeDir.h"
#include "winmsg/WinMsg.h"

#include "../Main/LoginBlock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A private runtime folder, so that window names of parallel test runs never meet.
class MainWindowEnv : public ::testing::Environment {
public:
    void SetUp() override {
        m_dir = std::make_unique<TempDir>();
        ::setenv("XDG_RUNTIME_DIR", m_dir->str().c_str(), 1);
        CRuntimeDir::Reset();
        EnsureWidgetApp();
    }

private:
    std::unique_ptr<TempDir> m_dir;
};
inline ::testing::Environment* const g_mainWindowEnv = ::testing::AddGlobalTestEnvironment(new MainWindowEnv);

class MainWindowTest : public ::testing::Test {
protected:
    // The form keeper's report of the forms that the fake does not serve (4401, about).
    static constexpr const char* kNoFormServed = "(1)";

    void SetUp() override {
        const fs::path root = m_root.path();
        for (const char* folder : {"Bin", "Form", "Log", "Data/UserDef"})
            fs::create_directories(root / folder);
        const fs::path source = ZEL_SOURCE_DIR;
        fs::copy(source / "installation/Data", root / "Data",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy(source / "installation/Image", root / "Image", fs::copy_options::recursive);
        for (const auto& packed : fs::directory_iterator(fs::path(ZEL_BINARY_DIR) / "installation/Data"))
            if (packed.path().extension() == ".fgx")
                fs::copy_file(packed.path(), root / "Data" / packed.path().filename());
        for (const char* library : {"libZelCtrls.so", "libZelFormVar.so", "libZelForm.so", "libZelCmpr.so",
                                    "libZelMenu.so", "libZelRTData.so", "libZelFormVersionKeeper.so", "libZelMiscDlg.so",
                                    "libZelFormDlg.so"})
            fs::create_symlink(fs::path(ZEL_BINARY_DIR) / "Bin" / library, root / "Bin" / library);
        // Forms are read as their packed twins: the shipped start screen and the ticker docked in
        // the dialog bar, and two menu screens with the start screen's controls, 1101 (OPENCNT
        // 5) and 1100 (no count).
        for (const char* shipped : {"0099.fgx", "T001.fgx"})
            fs::copy_file(fs::path(ZEL_BINARY_DIR) / "installation/Form" / shipped, root / "Form" / shipped);
        const std::string start = ReadFile(source / "installation/Form/0099.xml");
        for (const char* code : {"1101", "1100"}) {
            std::string form = start;
            form.replace(form.find("CODE='0099'"), 11, std::string("CODE='") + code + "'");
            const fs::path xml = root / "Form" / (std::string(code) + ".xml");
            std::ofstream(xml) << form;
            QProcess::execute(
                QString(ZEL_BINARY_DIR) + "/Bin/fgx",
                {"pack", "0", QString::fromStdString(xml.string()),
                 QString::fromStdString((root / "Form" / (std::string(code) + ".fgx")).string())});
        }
        m_mainPath = (root / "Bin" / "Main").string();
        CEnvMgr::Reset(m_mainPath);
        m_previous =
            CPrompt::SetHandler([this](const std::string& text, const std::string& caption, uint32_t flags) {
                prompts.push_back(text);
                if (onPrompt) onPrompt(text);
                (void)caption;
                (void)flags;
                return answer;
            });
    }

    void TearDown() override {
        m_frame.reset();
        Flush();
        StopPeer();
        CPrompt::SetHandler(m_previous);
        CFormColor::Reset();
        CEnvMgr::Reset();
    }

    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void Flush() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Runs the event loop until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > milliseconds) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }
    static void Pump(int milliseconds) {
        WaitFor([] { return false; }, milliseconds);
    }

    // The fake communications process; its 100041 answer.
    void StartPeer(const std::string& certAnswer = "._. ok ._.") {
        m_peerProcess = std::make_unique<QProcess>();
        m_peerProcess->start(FAKE_PELION,
                             {QString::fromStdString(m_mainPath), QString::fromStdString(certAnswer)});
        ASSERT_TRUE(m_peerProcess->waitForStarted(5000));
        ASSERT_TRUE(WaitFor([this] { return m_peerProcess->canReadLine(); }));
        const std::string line = m_peerProcess->readLine().trimmed().toStdString();
        ASSERT_TRUE(line.starts_with("ready ")) << line;
        m_peer = static_cast<zel::HWND>(std::stoul(line.substr(6)));
    }
    void StopPeer() {
        if (!m_peerProcess) return;
        m_peerProcess->kill();
        m_peerProcess->waitForFinished(5000);
        m_peerProcess.reset();
        m_peer = 0;
    }
    std::vector<std::string> PeerLog() {
        const CSendResult sent = CWinMsg::Send(m_peer, fakepeer::kCmdLog, 0, 0);
        std::vector<std::string> lines;
        std::stringstream text(sent.data);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
    size_t PeerCount(const std::string& prefix) {
        size_t count = 0;
        for (const std::string& line : PeerLog())
            if (line.starts_with(prefix)) ++count;
        return count;
    }
    bool PeerToMain(uint32_t copyId, const std::string& data) {
        return CWinMsg::Send(m_peer, fakepeer::kCmdCopy, copyId, 0, data).result == 1;
    }
    void PeerPost(uint32_t message, uint32_t wParam, uint32_t lParam) {
        CWinMsg::SendMessage(m_peer, fakepeer::kCmdPost, message, (int64_t(wParam) << 32) | lParam);
    }

    // The login block of a user, as the communications process sends it.
    static std::string LoginBlock(const std::string& userId, char kind,
                                  const std::string& rights = "00120008") {
        const std::string fixed = loginblock::Fixed(userId, kind, rights);
        const std::string accounts =
            kind == '2' ? loginblock::List(6, loginblock::Kind2Account("G1", userId, "0000002"), 1)
                        : loginblock::List(6, loginblock::Kind1Account("K1", userId, "0000001"), 1);
        return fixed + accounts + loginblock::List(4, "", 0);
    }

    // A main window created as the program creates it; shown at the size of the tests' pictures,
    // or, with m_bShowAtStart, where and as the program shows it.
    void CreateFrame() {
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->Create());
        if (m_bShowAtStart) {
            m_frame->ShowAtStart();
            return;
        }
        m_frame->resize(1024, 700);
        m_frame->show();
    }
    // Creation, registration and the login block; the start screen is open afterwards.
    void Login(const std::string& userId = "A123456789", char kind = '1',
               const std::string& rights = "00120008") {
        CreateFrame();
        ASSERT_TRUE(WaitFor([this] { return PeerCount("register") >= 1; }));
        ASSERT_TRUE(PeerToMain(PT_LOGIN_BLOCK, LoginBlock(userId, kind, rights)));
        Flush();
        ASSERT_NE(m_frame->GetMainFrame(), nullptr);
        DropModuleReports();
    }
    // Modules that Bin does not hold (script engine, dialogs) are reported; the tests look at
    // the rest.
    void DropModuleReports() {
        std::erase_if(prompts, [](const std::string& text) {
            return text.ends_with("can not find") || text.ends_with("can't load.") || text == kNoFormServed;
        });
    }

    std::vector<std::string> OpenCodes() const {
        std::vector<std::string> codes;
        for (QMdiSubWindow* child : m_frame->MdiArea()->subWindowList())
            if (auto* frame = dynamic_cast<CChildFrame*>(child); frame && frame->GetForm())
                codes.push_back(frame->GetForm()->GetFormCode());
        return codes;
    }

    TempDir m_root;
    std::string m_mainPath;
    std::unique_ptr<QProcess> m_peerProcess;
    zel::HWND m_peer = 0;
    std::unique_ptr<CMainFrame> m_frame;
    std::vector<std::string> prompts;
    std::function<void(const std::string&)> onPrompt;
    int answer = zel::IDYES;
    bool m_bShowAtStart = false;
    CPrompt::Handler m_previous;
};

// A window of the test that receives results as a control does.
class ResultWindow {
public:
    // sending: whether the main window is still waiting in its send when a result arrives.
    explicit ResultWindow(std::function<bool()> sending = {})
        : probe(std::move(sending)), window([this](const CMsg& msg) -> int64_t {
              if (msg.message != zel::WM_COPYDATA) return 0;
              CRequestResult result;
              if (CRequestResult::FromBytes(msg.data, result))
                  results.push_back(
                      {result.m_strRequestKey, result.m_nMsgCode, result.m_strMsg, probe && probe()});
              return 0;
          }) {}
    struct Got {
        std::string key;
        int code;
        std::string message;
        bool duringSend;
    };
    std::function<bool()> probe;
    CMsgWindow window;
    std::vector<Got> results;
};

// A screen's request as the form main frame sends it: the body and the descriptor's handle.
inline void SendScreenRequest(IZelMainFrame* frame, CRequestInfo& info, const std::string& body) {
    const CRequestInfo::CHandle handle(info);
    std::string payload = body;
    for (int shift = 24; shift >= 0; shift -= 8)
        payload.push_back(static_cast<char>((handle.Get() >> shift) & 0xFF));
    frame->SendRequest(reinterpret_cast<const unsigned char*>(payload.data()),
                       static_cast<int>(payload.size()), PT_REQUEST);
}
