// Vantor: the certificate manager. The communications process starts it with the user's login id
// and password on its standard input; the page logs in with them by itself. Started by hand or
// by its own update, it has none and the user logs in on the page.

#include "gateway/GatewayLog.h"
#include "system/ProgressSteps.h"
#include "system/StartArguments.h"
#include "system/SystemHelpers.h"
#include "window/VantorDlg.h"
#include "dialogs/VantorDialogs.h"
#include "window/VantorPicture.h"
#include "dialogs/VantorPrcsDlg.h"
#include "dialogs/VantorQtDialogs.h"

#include "ZelCommon/UtilLib.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/system/Screenshots.h"
#include "ZelCommon/system/TermSignal.h"
#include "ZelCommon/system/WebEngineCheck.h"
#include "ZelPromptBox/PromptBox.h"

#include <QApplication>

#include <cstdio>

namespace {
// The exit code of a start without a browser engine.
constexpr int kNoBrowser = 3;
} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    CPromptBox::Install();
    CScreenshots::Install();
    // Credentials never come from the command line.
    if (argc > 1) qCInfo(lcGateway) << "command-line arguments ignored:" << argc - 1;
    Vantor::StartArguments start = Vantor::ReadStartArguments(stdin);
    // Its window is a web page: when the browser engine cannot start, the user is told the remedy
    // instead of facing an empty window, and the program that started it hears the failure.
    if (const std::string problem = CWebEngineCheck::StartProblem(); !problem.empty()) {
        Vantor::WipeText(start.password);
        std::fprintf(stderr, "Vantor: %s\n", problem.c_str());
        CPrompt::Show(CUtilLib::UTF8toANSI(problem), CUtilLib::UTF8toANSI("憑證管理"),
                      zel::MB_OK | zel::MB_ICONERROR);
        return kNoBrowser;
    }

    CVantorQtDialogs dialogs;
    Vantor::SetVantorDialogs(&dialogs);
    CVantorDlg window;
    // Ctrl-C or the launcher's SIGTERM closes the window as its close box does.
    CTermSignal::Install([&window] { window.CloseApp(); });
    CVantorPrcsView progress(&window);
    Vantor::SetProgressView(&progress);
    window.SetUserInfo(start.loginId, start.password);
    Vantor::WipeText(start.password);
    PictureWhenLoggedIn(window);
    window.Run();
    Vantor::SetProgressView(nullptr);
    Vantor::SetVantorDialogs(nullptr);
    return 0;
}
