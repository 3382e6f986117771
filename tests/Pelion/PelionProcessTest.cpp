// The communications program itself, started as the update launcher starts it, in a temporary
// installation with the module doubles.
#include "PelionRoot.h"

#include "IVersionKeeper.h"
#include "IZelLogin.h"
#include "PelionMessages.h"
#include "ZelCommon/EnvMgr.h"
#include "winmsg/WinMsg.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct PelionProcess {
    explicit PelionProcess(const CPelionRoot& root, const QStringList& args) {
        process.setProgram(QString::fromStdString(root.Path("Bin/Pelion")));
        process.setArguments(args);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start();
    }
    ~PelionProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool Ended(int milliseconds) {
        return process.state() == QProcess::NotRunning || process.waitForFinished(milliseconds);
    }
    QProcess process;
};

} // namespace

TEST(PelionProgram, ComesUpShowsTheLoginAndGoesDownOnClose) {
    CPelionRoot root;
    root.Install(std::string(ZEL_BINARY_DIR) + "/Bin/Pelion", "Bin/Pelion");
    PelionProcess pelion(root, {"main", "run"});
    ASSERT_TRUE(root.WaitForTrace("login CreateModeless"));
    const zel::HWND window = CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION"));
    ASSERT_NE(window, 0u);

    // A second program of the same installation finds the name taken and ends at once.
    PelionProcess second(root, {"main", "run"});
    ASSERT_TRUE(second.Ended(10000));
    EXPECT_EQ(second.process.exitCode(), 0);

    // Messages only the process's own parts send change nothing when another process sends them.
    const auto before = root.Trace();
    EXPECT_TRUE(CWinMsg::Send(window, UM_LOGIN_STEP, 0, 0).delivered);
    EXPECT_TRUE(CWinMsg::Send(window, UM_LOGIN_RESULT, 2, 0).delivered);
    EXPECT_TRUE(CWinMsg::Send(window, UM_VERSION_DONE, 1, 1).delivered);
    EXPECT_FALSE(pelion.Ended(300));
    EXPECT_EQ(root.Trace(), before);

    EXPECT_TRUE(CWinMsg::PostMessage(window, zel::WM_CLOSE));
    ASSERT_TRUE(pelion.Ended(10000));
    EXPECT_EQ(pelion.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pelion.process.exitCode(), 0);
    const auto trace = root.Trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "codec create"), 1); // none from the second program
    EXPECT_EQ(std::vector<std::string>(trace.end() - 3, trace.end()),
              (std::vector<std::string>{"codec destroy", "login Close", "login destroy"}));
    EXPECT_TRUE(root.Exists("Data/UserDef/PelionConf.xml"));
    EXPECT_EQ(CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION")), 0u);
}

TEST(PelionProgram, WrongCommandLinesEndAtOnceWithoutATrace) {
    const QStringList cases[] = {{"Main", "run"}, {"main"}, {"main", "run", "x"}, {}};
    for (const QStringList& args : cases) {
        CPelionRoot root;
        root.Install(std::string(ZEL_BINARY_DIR) + "/Bin/Pelion", "Bin/Pelion");
        PelionProcess pelion(root, args);
        ASSERT_TRUE(pelion.Ended(10000)) << args.join(' ').toStdString();
        EXPECT_EQ(pelion.process.exitCode(), 0);
        EXPECT_FALSE(root.Exists("Temp/trace.txt")) << args.join(' ').toStdString();
        EXPECT_FALSE(root.Exists("Data/UserDef/PelionConf.xml")) << args.join(' ').toStdString();
    }
}

TEST(PelionProgram, AnyOtherSecondWordStartsNormally) {
    CPelionRoot root;
    root.Install(std::string(ZEL_BINARY_DIR) + "/Bin/Pelion", "Bin/Pelion");
    PelionProcess pelion(root, {"main", "x"});
    ASSERT_TRUE(root.WaitForTrace("login CreateModeless"));
    EXPECT_TRUE(
        CWinMsg::PostMessage(CWinMsg::FindWindow(CEnvMgr::GetZelWndName("Zelta_PELION")), zel::WM_CLOSE));
    ASSERT_TRUE(pelion.Ended(10000));
    EXPECT_EQ(pelion.process.exitCode(), 0);
}
