// The communications dialog in process: start, modules by name and their failures, the log,
// teardown, the update restart and the pictures of the diagnostic window.
#include "../PelionRoot.h"
#include "PromptRecorder.h"

#include "Gallery.h"
#include "Pelion/PelionApp.h"
#include "Pelion/dialog/PelionDiagWnd.h"
#include "Pelion/dialog/PelionDlg.h"
#include "Pelion/dialog/SleepWatch.h"
#include "PelionMessages.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/LogRollover.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelCommon/text/QtText.h"
#include "usersecret/UserSecret.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace {

std::vector<std::string> PromptTexts(const PromptRecorder& recorder) {
    std::vector<std::string> texts;
    for (const auto& prompt : recorder.prompts)
        texts.push_back(prompt.text);
    return texts;
}

std::string Missing(const std::string& designName) {
    return CModuleLoader::LibraryPath(designName) + " can not be found";
}

// The log list's lines, oldest first, as the log file holds them.
std::string ListText(const CPelionDlg& dlg) {
    QListWidget* list = dlg.DiagWnd().LogList();
    std::string text;
    for (int i = list->count() - 1; i >= 0; --i)
        text += zel::FromQString(list->item(i)->text()) + "\n";
    return text;
}

const char* const kLogConf = "<PELIONCONF><ID SAVE='YES'>A123</ID><LOG>YES</LOG></PELIONCONF>";

} // namespace

TEST(PelionCommandLine, OnlyMainWithTwoArgumentsStarts) {
    struct Case {
        std::vector<std::string> args;
        bool starts;
        int rerun;
    };
    const Case cases[] = {
        {{"Pelion", "main", "run"}, true, 0},
        {{"Pelion", "main", "rerun"}, true, 1},
        {{"Pelion", "main", "x"}, true, 0},
        {{"Pelion", "Main", "run"}, false, 0}, // the first word is compared byte for byte
        {{"Pelion", "main"}, false, 0},
        {{"Pelion", "main", "run", "x"}, false, 0},
    };
    for (const Case& c : cases) {
        CPelionApp app;
        EXPECT_EQ(app.ParseCommandLine(c.args), c.starts) << c.args.size() << " " << c.args[1];
        EXPECT_EQ(app.m_bRerun, c.rerun) << c.args.size() << " " << c.args[1];
    }
}

TEST(PelionDlg, StartsShowsTheLoginWindowAndGivesBackInOrder) {
    CPelionRoot root(PelionRootOptions::WithConf("<PELIONCONF><ID SAVE='YES'>A123</ID></PELIONCONF>"));
    PromptRecorder prompts;
    CPelionApp app;
    {
        CPelionDlg dlg(app);
        ASSERT_TRUE(dlg.Create());
        const std::string name = CEnvMgr::GetZelWndName("Zelta_PELION");
        EXPECT_EQ(CWinMsg::FindWindow(name), dlg.GetHwnd());

        dlg.OnInitDialog();
        ASSERT_TRUE(root.WaitForTrace("login CreateModeless"));
        QCoreApplication::processEvents();
        EXPECT_EQ(root.Trace(), (std::vector<std::string>{"codec create", "login create",
                                                          "login SetLoginInfo A123", "login CreateModeless",
                                                          "login ShowMessage " + dlg.StatusText(1)}));
        EXPECT_FALSE(dlg.StatusText(1).empty());
        EXPECT_TRUE(PromptTexts(prompts).empty());
        EXPECT_FALSE(dlg.DiagWnd().isVisible()); // shown only when the settings ask for it
        EXPECT_EQ(dlg.GetLoginState(), 0);

        dlg.DestroyWindow();
        EXPECT_EQ(CWinMsg::FindWindow(name), 0u);
        const auto trace = root.Trace();
        EXPECT_EQ(std::vector<std::string>(trace.end() - 3, trace.end()),
                  (std::vector<std::string>{"codec destroy", "login Close", "login destroy"}));
        EXPECT_NE(root.Read("Data/UserDef/PelionConf.xml").find("A123"), std::string::npos);
    }
    // The object going away after its teardown gives nothing back twice.
    EXPECT_EQ(root.Trace().size(), 8u);
}

TEST(PelionDlg, MissingModulesAreToldAndTheProcessGoesOn) {
    struct Case {
        const char* name;
        PelionRootOptions options;
        const char* missingLibrary; // told first, when set
        bool loginShown;
    };
    PelionRootOptions noCodec, noLogin, wrongLogin;
    noCodec.codec = false;
    noLogin.login = false;
    wrongLogin.wrongLogin = true;
    const Case cases[] = {
        {"no codec", noCodec, "ZelCmpr.dll", true},
        {"no login library", noLogin, "PelionLogin.dll", false},
        {"no login factory", wrongLogin, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPelionRoot root(c.options);
        std::vector<std::string> expected;
        if (c.missingLibrary) expected.push_back(Missing(c.missingLibrary));
        if (!c.loginShown) expected.push_back("Can't get login module.");
        PromptRecorder prompts;
        CPelionApp app;
        CPelionDlg dlg(app);
        ASSERT_TRUE(dlg.Create());
        dlg.OnInitDialog();
        EXPECT_EQ(root.WaitForTrace("login CreateModeless", 1000), c.loginShown);
        EXPECT_EQ(PromptTexts(prompts), expected);
        EXPECT_EQ(dlg.Modules().Login() != nullptr, c.loginShown);
        // Still the process's mailbox: a close request ends it.
        CWinMsg::SendMessage(dlg.GetHwnd(), zel::WM_CLOSE);
        EXPECT_TRUE(dlg.IsClosing());
        dlg.DestroyWindow();
    }
}

TEST(PelionDlg, VersionKeeperSlotTellsAMissingLibraryAndLogs) {
    CPelionRoot root;
    std::filesystem::remove(root.Path("Bin/libVersionKeeper.so"));
    PromptRecorder prompts;
    CPelionApp app;
    CPelionDlg dlg(app);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.Modules().LoadVersionKeeper(), nullptr);
    EXPECT_EQ(PromptTexts(prompts), std::vector<std::string>{Missing("VersionKeeper.dll")});
    const QString newest = dlg.DiagWnd().LogList()->item(0)->text();
    EXPECT_TRUE(newest.endsWith("] - ?????? ?? ??.")) << newest.toStdString();
    dlg.DestroyWindow();
}

TEST(PelionDlg, SecondDialogOfTheInstallationFindsTheNameTaken) {
    CPelionRoot root;
    CPelionApp app;
    CPelionDlg first(app);
    ASSERT_TRUE(first.Create());
    CPelionDlg second(app);
    EXPECT_FALSE(second.Create());
    EXPECT_EQ(second.DoModal(), -1);
    EXPECT_EQ(second.GetHwnd(), 0u);
    first.DestroyWindow();
    EXPECT_FALSE(root.Exists("Temp/trace.txt")); // neither loaded anything
}

TEST(PelionDlg, ResumeFromSuspendEndsTheDialog) {
    CPelionRoot root;
    CPelionApp app;
    CPelionDlg dlg(app);
    ASSERT_TRUE(dlg.Create());
    dlg.SleepWatch().OnPrepareForSleep(true); // going to sleep: nothing yet
    EXPECT_FALSE(dlg.IsClosing());
    dlg.SleepWatch().OnPrepareForSleep(false);
    EXPECT_TRUE(dlg.IsClosing());
    dlg.DestroyWindow();
}

TEST(PelionDlg, LogListStartsAgainAfterFiveThousandLines) {
    CPelionRoot root;
    CPelionApp app;
    CPelionDlg dlg(app);
    ASSERT_TRUE(dlg.Create());
    for (int i = 1; i <= CPelionDiagWnd::kMaxLogLines; ++i)
        dlg.WriteLog("line %d", i);
    QListWidget* list = dlg.DiagWnd().LogList();
    EXPECT_EQ(list->count(), CPelionDiagWnd::kMaxLogLines);
    EXPECT_TRUE(list->item(0)->text().endsWith(" - line 5000")); // newest on top
    dlg.WriteLog("line %d", 5001);
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().endsWith(" - line 5001"));
    EXPECT_FALSE(root.Exists("Log/PelionDlg.log")); // logging is off without the setting
    dlg.DestroyWindow();
}

TEST(PelionDlg, LogFileHoldsTheListLinesAndARestartEmptiesIt) {
    CPelionRoot root(PelionRootOptions::WithConf(kLogConf));
    PromptRecorder prompts;
    CPelionApp app;
    {
        CPelionDlg dlg(app);
        ASSERT_TRUE(dlg.Create());
        dlg.OnInitDialog();
        ASSERT_TRUE(root.WaitForTrace("login CreateModeless"));
        dlg.WriteLog("%s %d", "checked", 7);
        QListWidget* list = dlg.DiagWnd().LogList();
        EXPECT_EQ(root.Read("Log/PelionDlg.log"), ListText(dlg));
        const QRegularExpression stamped("^\\[\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\] - checked 7$");
        EXPECT_TRUE(stamped.match(list->item(0)->text()).hasMatch()) << list->item(0)->text().toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(root.Path("Log/PelionDlg.log").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        dlg.DestroyWindow();
    }
    CPelionDlg again(app);
    ASSERT_TRUE(again.Create());
    again.OnInitDialog();
    EXPECT_EQ(root.Read("Log/PelionDlg.log"), ListText(again)); // the earlier lines are gone
    EXPECT_EQ(root.Read("Log/PelionDlg.log").find("checked 7"), std::string::npos);
    again.DestroyWindow();
}

// A line for every relayed report must not fill the disk: past the cap the log becomes its older
// file and the newest lines go on in a new one, private like the first.
TEST(PelionDlg, LogFileRollsOverPastItsCap) {
    CPelionRoot root(PelionRootOptions::WithConf(kLogConf));
    PromptRecorder prompts;
    CPelionApp app;
    CPelionDlg dlg(app);
    ASSERT_TRUE(dlg.Create());
    dlg.OnInitDialog();
    const std::string payload(4000, 'x');
    const int lines = int(CConnBase::kLogCap / payload.size()) + 10;
    for (int i = 0; i < lines; ++i)
        dlg.WriteLog("line %d %s", i, payload.c_str());
    const std::string log = root.Path("Log/PelionDlg.log");
    struct stat older {}, newer {};
    ASSERT_EQ(::stat(CLogRollover::OlderFile(log).c_str(), &older), 0);
    ASSERT_EQ(::stat(log.c_str(), &newer), 0);
    EXPECT_GT(uint64_t(older.st_size), CConnBase::kLogCap);
    EXPECT_LT(uint64_t(newer.st_size), CConnBase::kLogCap);
    EXPECT_NE(root.Read("Log/PelionDlg.log").find("line " + std::to_string(lines - 1) + " "), std::string::npos);
    EXPECT_EQ(newer.st_mode & 0777, 0600u);
    dlg.DestroyWindow();
}

TEST(PelionApp, ExitStartsTheLauncherOnlyWithAnUpdatePending) {
    for (int pending : {0, 1}) {
        CPelionRoot root;
        root.Install(std::string(ZEL_BINARY_DIR) + "/tests/bin/ArgsRecorder", "Bin/UpdateLauncher");
        CPelionApp app;
        app.m_bUpdatePending = pending;
        EXPECT_EQ(app.ExitInstance(), 0);
        // The stand-in writes its arguments as it starts; a normal exit starts nothing at all.
        QElapsedTimer timer;
        timer.start();
        while (root.Read("Temp/PelionArgs.txt").empty() && timer.elapsed() < (pending ? 5000 : 300))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(root.Exists("Temp/PelionArgs.txt"), pending == 1);
        if (pending) {
            EXPECT_EQ(root.Read("Temp/PelionArgs.txt"), "main rerun");
        }
    }
}

TEST(PelionDlg, DiagnosticWindowAndAboutBoxPictures) {
    CPelionRoot root(
        PelionRootOptions::WithConf("<PELIONCONF><SELECT MANUAL='YES'><SVR>h</SVR><PORT>1</PORT></SELECT>"
                                    "<ID SAVE='YES'>A123456789</ID><DLG>YES</DLG></PELIONCONF>"));
    PromptRecorder prompts;
    CPelionApp app;
    CPelionDlg dlg(app);
    ASSERT_TRUE(dlg.Create());
    dlg.Settings().m_strPassword = "secret-pass";
    dlg.OnInitDialog();
    ASSERT_TRUE(root.WaitForTrace("login CreateModeless"));
    dlg.WriteLog("received main vernum: %s", "2");
    dlg.ShowStatus(dlg.StatusText(16));
    CPelionDiagWnd& diag = dlg.DiagWnd();
    EXPECT_TRUE(diag.isVisible());
    auto* password = qobject_cast<QLineEdit*>(diag.Control(1008));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->text(), CPelionDiagWnd::kPasswordMask);
    EXPECT_TRUE(password->isReadOnly());
    EXPECT_EQ(qobject_cast<QLineEdit*>(diag.Control(1007))->text(), "A123456789");
    EXPECT_EQ(qobject_cast<QLineEdit*>(diag.Control(1003))->text(), ""); // "h" is not in the server list
    ASSERT_FALSE(dlg.StatusText(16).empty());
    EXPECT_EQ(qobject_cast<QLabel*>(diag.Control(1012))->text(), zel::ToQString(dlg.StatusText(16)));
    SaveGalleryWidget("Pelion_DiagWnd", diag);

    std::unique_ptr<QDialog> about(CPelionDiagWnd::MakeAboutBox(nullptr));
    EXPECT_EQ(about->windowTitle(), "About Pelion");
    about->show();
    const auto labels = about->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* label) { return label->text() == "Pelion Version 1.0"; }));
    SaveGalleryWidget("Pelion_About", *about);
    dlg.DestroyWindow();
}

TEST(PelionDlg, RerunTakesTheHandedOverCredentialsAndLogsInByItself) {
    TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
    CUserSecret::Reset();
    std::string blob;
    ASSERT_TRUE(CUserSecret::Protect("A123", blob));
    const std::string hex = QByteArray::fromStdString(blob).toHex().toUpper().toStdString();
    struct Case {
        const char* name;
        std::string file;
        const char* userId;
        const char* password;
    };
    const Case cases[] = {
        {"id and a password that does not turn back", hex + "\n" + "00FF\n", "A123", ""},
        {"a first line that is not hex", "Z123\n" + hex + "\n", "", "A123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPelionRoot root;
        std::ofstream(root.Path("Pelion.tmp"), std::ios::binary) << c.file;
        PromptRecorder prompts;
        CPelionApp app;
        app.m_bRerun = 1;
        CPelionDlg dlg(app);
        ASSERT_TRUE(dlg.Create());
        dlg.OnInitDialog();
        ASSERT_TRUE(root.WaitForTrace("login CreateModeless"));
        EXPECT_EQ(dlg.Settings().m_strUserID, c.userId);
        EXPECT_EQ(dlg.Settings().m_strPassword, c.password);
        EXPECT_FALSE(root.Exists("Pelion.tmp"));
        const auto trace = root.Trace();
        EXPECT_NE(std::find(trace.begin(), trace.end(), "login SetAutoLogin"), trace.end());
        EXPECT_NE(std::find(trace.begin(), trace.end(), std::string("login SetLoginInfo ") + c.userId),
                  trace.end());
        dlg.DestroyWindow();
    }
    ::unsetenv("XDG_CONFIG_HOME");
    CUserSecret::Reset();
}
