// Main, the main client: started by the communications process with "main run".
#include "Main/window/MainFrame.h"
#include "Main/diag/TestChannel.h"
#include "OffscreenPicture.h"
#include "ResumeWatch.h"
#include "SoundEffects.h"

#include "ZelAnalData/ZelChartData.h"
#include "ZelCode/CodeTable.h"
#include "ZelCode/ZelCodeHistory.h"
#include "ZelCommon/paint/FontAlias.h"
#include "ZelCommon/paint/ReadableSelection.h"
#include "ZelCommon/system/Screenshots.h"
#include "ZelCommon/system/TermSignal.h"
#include "ZelPromptBox/PromptBox.h"
#include "ZelScript/ZelScriptExports.h"
#include "winmsg/ProgramRunner.h"
#include "winmsg/WinMsg.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv) {
    // Exactly two arguments; anything else ends at once, leaving no window behind.
    if (argc != 3) return 0;
    QApplication app(argc, argv);
    CFontAlias::Install();
    zel::InstallReadableSelection();
    CPromptBox::Install();
    // Headless runs keep pictures of the windows and answer boxes by themselves.
    CScreenshots::Install();
    CWinMsg::InstallTraceSender();
    CSoundEffects sounds;

    int exitReason = CMainFrame::kUserClose;
    bool initialised = false;
    {
        auto frame = std::make_unique<CMainFrame>();
        // Listening before the frame is made lets a test answer the certificate confirmation,
        // which runs inside Create.
        std::unique_ptr<CTestChannel> channel;
        if (CTestChannel::Enabled()) {
            channel = std::make_unique<CTestChannel>(*frame);
            if (!channel->Listen()) std::fprintf(stderr, "Main: the test channel does not listen\n");
        }
        if (frame->Create()) {
            initialised = true;
            ZelScriptInitPython();
            CCodeTable::LoadCodeTable("ZelCode.xml", {});
            CCodeTable::LoadCodeTable("ZelCodeData.xml", {});
            CZelCodeHistory::ReadHistory();
            CResumeWatch resume(*frame);
            COffscreenPicture picture(*frame);
            // Left from the outermost event loop once the close is done, even when it was
            // accepted inside a nested one.
            frame->SetOnClosed([] { QTimer::singleShot(0, [] { QCoreApplication::exit(0); }); });
            // Stopped from outside (the launcher's Ctrl-C, the session's end): closed without
            // asking, as a confirmed close.
            CTermSignal::Install([&frame] { frame->CloseApp(CMainFrame::kConfirmed); });
            frame->ShowAtStart();
            QApplication::exec();
        }
        exitReason = frame->GetExitReason();
    }
    bool finalized = true;
    if (initialised) {
        finalized = ZelScriptFinalizePython();
        CCodeTable::UnLoadCodeTable();
        CZelCodeHistory::WriteHistory();
        CZelChartData::Exit();
    }
    if (exitReason == CMainFrame::kLogout) CProgramRunner::RunProgram("UpdateLauncher.exe", {});
    // A script's thread that did not end keeps the interpreter: the program ends without running
    // exit handlers, which would wait on it.
    if (!finalized) {
        std::fflush(nullptr);
        ::_exit(0);
    }
    return 0;
}
