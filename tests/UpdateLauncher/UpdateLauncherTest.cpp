#include "UpdateLauncher/UpdateLauncher.h"
#include "LauncherRoot.h"
#include "PromptRecorder.h"
#include "VersionKeeper/RefusedFiles.h"
#include "winmsg/InstanceLock.h"
#include "winmsg/WinMsg.h"

#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class UpdateLauncherTest : public ::testing::Test {
protected:
    CLauncherRoot m_root;
    PromptRecorder m_prompts;
};

TEST_F(UpdateLauncherTest, InstallsOnlyVerifiedRestartFilesAndStartsTheCommunicationsProgram) {
    const TempDir& dir = m_root.Dir();
    dir.Write("Form/a.fgx", "old");
    dir.Write("Temp/Down/Form/a.fgx", "new a");
    dir.Write("Temp/Down/Form/50%s.fgx", "percent");
    dir.Write("Temp/Down/Form/unlisted.fgx", "x");
    dir.Write("Temp/Down/Form/wrong.fgx", "tampered");
    dir.Write("Temp/Down/Form/now.fgx", "now");
    dir.Write("Temp/Down/Bin/UPDATELAUNCHER", "me");
    dir.Write("Temp/UpdateLauncher.log", "previous");
    dir.Write("Temp/UpdateLauncher.log.bak", "older");
    m_root.Table(CLauncherRoot::Entry("a.fgx.gz", "form", "1", CLauncherRoot::Sha256("new a")) +
                 CLauncherRoot::Entry("50%s.fgx", "form", "1", CLauncherRoot::Sha256("percent")) +
                 CLauncherRoot::Entry("wrong.fgx", "form", "1", CLauncherRoot::Sha256("genuine")) +
                 CLauncherRoot::Entry("now.fgx", "form", "0", CLauncherRoot::Sha256("now")) +
                 CLauncherRoot::Entry("UPDATELAUNCHER", "bin", "1", CLauncherRoot::Sha256("me")));

    CUpdateLauncher launcher;
    EXPECT_EQ(launcher.Run(false), 0);
    EXPECT_EQ(m_root.StartedWith(), "main run");
    EXPECT_EQ(dir.Read("Form/a.fgx"), "new a");
    EXPECT_EQ(dir.Read("Form/50%s.fgx"), "percent");
    for (const char* stays : {"Temp/Down/Form/unlisted.fgx", "Temp/Down/Form/wrong.fgx",
                              "Temp/Down/Form/now.fgx", "Temp/Down/Bin/UPDATELAUNCHER"})
        EXPECT_TRUE(m_root.Exists(stays)) << stays;
    EXPECT_FALSE(m_root.Exists("Bin/UPDATELAUNCHER"));
    EXPECT_EQ(dir.Read("Temp/UpdateLauncher.log.bak"), "previous");
    const std::string log = dir.Read("Temp/UpdateLauncher.log");
    const std::string base = CEnvMgr::GetMainDir(); // <root>/Bin/..
    EXPECT_NE(log.find("path1: " + base + "/Temp/Down/Form/50%s.fgx  dst: " + base + "/Form/50%s.fgx\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Form/wrong.fgx"), std::string::npos);
    // The user sees what was left out, and that the installed version stays in use.
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text,
              RefusedFilesText({"Form/now.fgx", "Form/unlisted.fgx", "Form/wrong.fgx"}));
    EXPECT_EQ(m_prompts.prompts[0].caption, "UpdateLauncher");
}

TEST_F(UpdateLauncherTest, TableWithoutAValidSignatureInstallsNothing) {
    m_root.Dir().Write("Temp/Down/Form/a.fgx", "new a");
    m_root.Table(CLauncherRoot::Entry("a.fgx", "form", "1", CLauncherRoot::Sha256("new a")), false);
    CUpdateLauncher launcher;
    EXPECT_EQ(launcher.Run(false), 0);
    EXPECT_FALSE(m_root.Exists("Form/a.fgx"));
    EXPECT_NE(m_root.Dir().Read("Temp/UpdateLauncher.log").find("does not verify"), std::string::npos);
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text, RefusedFilesText({"Form/a.fgx"}));
}

TEST_F(UpdateLauncherTest, MissingDownloadFolderIsLoggedAndTheProgramStillStarts) {
    std::filesystem::remove_all(m_root.Dir().path() / "Temp/Down");
    EXPECT_EQ(CUpdateLauncher().Run(false), 0);
    EXPECT_EQ(m_root.StartedWith(), "main run");
    EXPECT_NE(
        m_root.Dir().Read("Temp/UpdateLauncher.log").find("/*.* Invalid File Handle. GetLastError reports"),
        std::string::npos);
}

TEST_F(UpdateLauncherTest, TargetThatCannotBeReplacedStopsWithABox) {
    const TempDir& dir = m_root.Dir();
    dir.Write("Form/a.fgx/inside", "a folder cannot be deleted as a file");
    dir.Write("Temp/Down/Form/a.fgx", "new a");
    m_root.Table(CLauncherRoot::Entry("a.fgx", "form", "1", CLauncherRoot::Sha256("new a")));
    CUpdateLauncher launcher;
    EXPECT_EQ(launcher.Run(false), -1);
    const std::string log = dir.Read("Temp/UpdateLauncher.log");
    EXPECT_EQ(Count(log, "Can't delete: "), 20);
    EXPECT_NE(log.find("[Retry: 19]"), std::string::npos);
    EXPECT_EQ(Count(log, "MoveFile: failed in "), 4) << log;
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text, "Error: Can't move files. Contact to developer.");
    EXPECT_EQ(m_prompts.prompts[0].caption, "UpdateLauncher");
    EXPECT_TRUE(m_root.Exists("Temp/Down/Form/a.fgx"));
    EXPECT_FALSE(m_root.Exists("Temp/PelionArgs.txt"));
}

TEST_F(UpdateLauncherTest, OneLauncherAtATime) {
    CInstanceLock first;
    ASSERT_EQ(first.TryAcquire(CEnvMgr::GetZelWndName("ZeltaSem")), CInstanceLock::Outcome::Acquired);
    EXPECT_EQ(CUpdateLauncher().Run(false), -1);
    EXPECT_FALSE(m_root.Exists("Temp/UpdateLauncher.log"));
    first.Release();
    EXPECT_EQ(CUpdateLauncher().Run(false), 0);
    EXPECT_EQ(m_root.StartedWith(), "main run");
}

TEST_F(UpdateLauncherTest, FirstStartClosesARunningCommunicationsProcess) {
    std::unique_ptr<CMsgWindow> comm;
    comm = std::make_unique<CMsgWindow>([&](const CMsg& msg) -> int64_t {
        if (msg.message == zel::WM_CLOSE) QTimer::singleShot(0, [&] { comm.reset(); });
        return 0;
    });
    ASSERT_TRUE(comm->SetName(CEnvMgr::GetZelWndName("Zelta_PELION")));
    EXPECT_EQ(CUpdateLauncher().Run(false), 0);
    EXPECT_EQ(comm, nullptr);
    EXPECT_EQ(m_root.StartedWith(), "main run");
}

TEST_F(UpdateLauncherTest, RerunGivesUpWhenTheCommunicationsWindowStays) {
    CMsgWindow comm([](const CMsg&) -> int64_t { return 0; });
    ASSERT_TRUE(comm.SetName(CEnvMgr::GetZelWndName("Zelta_PELION")));
    EXPECT_EQ(CUpdateLauncher().Run(true), -1);
    EXPECT_TRUE(m_prompts.prompts.empty());
    EXPECT_FALSE(m_root.Exists("Temp/PelionArgs.txt"));
}

TEST_F(UpdateLauncherTest, ProgramWithAnyArgumentStartsARerun) {
    std::filesystem::copy_file(std::string(ZEL_BINARY_DIR) + "/Bin/UpdateLauncher",
                               m_root.Dir().path() / "Bin/UpdateLauncher");
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_LIBRARY_PATH", QString(ZEL_BINARY_DIR) + "/Bin"); // the copy finds the build's libraries
    launcher.setProcessEnvironment(env);
    launcher.start(QString::fromStdString(m_root.Root() + "/Bin/UpdateLauncher"), {"x"});
    ASSERT_TRUE(launcher.waitForFinished(30000));
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
    EXPECT_EQ(m_root.StartedWith(), "main rerun");
}

} // namespace
