// The confirmation as the main window's creation runs it: silent passes, the dialog with its
// checks, the server's answer, the stored settings and the certificate manager, against a fake
// communications process in its own process.
#include "CaFixture.h"

#include "CaSettings/CaSettings.h"
#include "Main/ca/CaConfirm.h"
#include "Main/ca/CaConfirmDlg.h"
#include "Main/ca/CaSigner.h"
#include "Main/ca/CaWait.h"
#include "winmsg/Endpoint.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class CaConfirmTest : public CaTest {
protected:
    // The tag of the main-server session, as the communications process answers it.
    const std::string kSessionTag = std::string(32, cafake::kFirstTagChar);

    void SetUp() override {
        CaTest::SetUp();
        StartPeer();
        m_owner = std::make_unique<QWidget>();
        m_main = std::make_unique<CMsgWindow>([](const CMsg&) -> int64_t { return 0; });
    }
    void TearDown() override {
        CCaWait::SetTimeLimit(CCaWait::kDefaultTimeLimit);
        m_owner.reset();
        CaTest::TearDown();
    }

    // Runs the confirmation; drive acts on the dialog once it shows (the dialog is closed
    // afterwards when drive left it open).
    bool Confirm(const std::string& answer, const std::function<void(CCaConfirmDlg&)>& drive = {}) {
        dialogsSeen = 0;
        QTimer watch;
        watch.setInterval(20);
        bool driving = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (driving) return;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = dynamic_cast<CCaConfirmDlg*>(widget); dialog && dialog->isVisible()) {
                    driving = true;
                    ++dialogsSeen;
                    if (drive) drive(*dialog);
                    if (dialog->isVisible()) dialog->reject();
                    driving = false;
                    return;
                }
        });
        watch.start();
        return CCaConfirm::ConfirmCertificate(answer, m_main->GetHwnd(), peer, m_owner.get());
    }

    static void Type(CCaConfirmDlg& dialog, int id, const QString& text) {
        static_cast<QLineEdit*>(dialog.Control(id))->setText(text);
    }
    static void Click(CCaConfirmDlg& dialog, int id) {
        static_cast<QPushButton*>(dialog.Control(id))->click();
    }
    static QString Text(CCaConfirmDlg& dialog, int id) {
        return static_cast<QLineEdit*>(dialog.Control(id))->text();
    }
    std::vector<std::string> PromptTexts() const {
        std::vector<std::string> texts;
        for (const Prompt& prompt : prompts)
            texts.push_back(CUtilLib::ANSItoUTF8(prompt.text));
        return texts;
    }
    size_t PeerCount(const std::string& prefix) {
        size_t count = 0;
        for (const std::string& line : PeerLog())
            if (line.starts_with(prefix)) ++count;
        return count;
    }
    // The text a logged "100040" request's signature verifies to, as the signing component
    // signs it (UTF-16LE) and as plain text.
    static std::string SignedText(const std::string& line) {
        const std::string body = line.substr(line.find(" body=") + 6);
        const size_t length = std::stoul(body.substr(4, 4));
        const std::string content = TestAuthority().VerifiedContent(body.substr(8, length));
        std::string text;
        for (size_t i = 0; i + 1 < content.size(); i += 2)
            text += content[i + 1] == '\0' ? content[i] : '?';
        return text;
    }

    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<CMsgWindow> m_main;
    int dialogsSeen = 0;
};

TEST_F(CaConfirmTest, AnswersThatNeedNoConfirmationShowNothing) {
    EXPECT_TRUE(Confirm("##########"));
    EXPECT_EQ(DiagLog(), "Own no order-able account.\r\n");
    EXPECT_TRUE(Confirm("._. ok ._."));
    EXPECT_EQ(DiagLog(), "");
    EXPECT_EQ(dialogsSeen, 0);
    EXPECT_TRUE(PeerLog().empty());
}

TEST_F(CaConfirmTest, StoredSettingsThatPassAreSilent) {
    ASSERT_TRUE(CCaSettings::Write(kUser, "Pw1234", folder));
    PeerReplies(0);
    EXPECT_TRUE(Confirm(kUser));
    EXPECT_EQ(dialogsSeen, 0);
    const std::string log = DiagLog();
    EXPECT_TRUE(log.starts_with("BRDurododideATL loaded OK, ver=4.0.6.23\r\n")) << log;
    EXPECT_TRUE(log.ends_with("CA Confirmed Already.\r\n")) << log;
    // The main window asks for the session it signs for, then for the check; the check's reply
    // comes back to the wait's own window.
    const std::string main = std::to_string(m_main->GetHwnd());
    const std::vector<std::string> lines = PeerLog();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "100041 from=" + main + " requester=" + main + " body=");
    ASSERT_TRUE(lines[1].starts_with("100040 from="));
    EXPECT_NE(lines[1].find(" requester=" + main + " body=0000"), std::string::npos);
    EXPECT_EQ(lines[1].find("from=" + main + " "), std::string::npos);
    EXPECT_TRUE(lines[1].ends_with(std::string("00000010DEMO01    ") + '\0'));
    EXPECT_EQ(SignedText(lines[1]), "Hello World!|" + kSessionTag);
}

// The communications program logs in again while the dialog waits for its user: the session's
// tag changes, and the confirmation is signed for the session it goes in.
TEST_F(CaConfirmTest, ConfirmationAfterAReloginIsSignedForTheNewSession) {
    PeerReplies(0);
    const std::string newTag(32, 'e');
    EXPECT_TRUE(Confirm(kUser, [&](CCaConfirmDlg& dialog) {
        Type(dialog, CCaConfirmDlg::IDC_PASSWORD, "Pw1234");
        Type(dialog, CCaConfirmDlg::IDC_FOLDER, QString::fromStdString(folder));
        ASSERT_EQ(CWinMsg::SendMessage(peer, cafake::kCmdRelogin, 'e', 0), 1);
        Click(dialog, CCaConfirmDlg::IDC_CONFIRM);
    }));
    std::vector<std::string> checks;
    for (const std::string& line : PeerLog())
        if (line.starts_with("100040 ")) checks.push_back(SignedText(line));
    EXPECT_EQ(checks, std::vector<std::string>{"Hello World!|" + newTag});
}

TEST_F(CaConfirmTest, StoredPasswordThatNoLongerOpensLeadsToTheDialog) {
    ASSERT_TRUE(CCaSettings::Write(kUser, "OldPw", folder));
    QString shownFolder, shownUser;
    bool userEnabled = true;
    EXPECT_FALSE(Confirm(kUser, [&](CCaConfirmDlg& dialog) {
        shownFolder = Text(dialog, CCaConfirmDlg::IDC_FOLDER);
        shownUser = Text(dialog, CCaConfirmDlg::IDC_USERID);
        userEnabled = dialog.Control(CCaConfirmDlg::IDC_USERID)->isEnabled();
    }));
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(shownFolder.toStdString(), folder);
    EXPECT_EQ(shownUser, "DEMO01");
    EXPECT_FALSE(userEnabled);
    const std::string log = DiagLog();
    EXPECT_NE(log.find("Error: TrySign failed\r\n"), std::string::npos);
    EXPECT_TRUE(log.ends_with("User Cancel.\r\n")) << log;
    EXPECT_EQ(log.find("OldPw"), std::string::npos);
    EXPECT_EQ(PeerCount("100040"), 0u);
}

TEST_F(CaConfirmTest, ServerRefusalOfStoredSettingsLogsBothLines) {
    ASSERT_TRUE(CCaSettings::Write(kUser, "Pw1234", folder));
    PeerReplies(5);
    EXPECT_FALSE(Confirm(kUser));
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_NE(DiagLog().find("Error: not pass!!\r\nError: Confirm failed\r\n"), std::string::npos);
}

TEST_F(CaConfirmTest, DialogChecksItsInputAndTheServerThenStoresTheSettings) {
    PeerReplies(5);
    CCaWait::SetTimeLimit(300);
    std::vector<std::string> after;
    int collapsed = 0, expanded = 0;
    bool passed = Confirm(kUser, [&](CCaConfirmDlg& dialog) {
        collapsed = dialog.height();
        // Without a stored entry the suggested folder is offered.
        EXPECT_EQ(Text(dialog, CCaConfirmDlg::IDC_FOLDER).toStdString(), CCaConfirm::SuggestedFolder(kUser));
        Click(dialog, CCaConfirmDlg::IDC_EXPAND);
        expanded = dialog.height();
        const auto attempt = [&](const QString& password, const QString& typedFolder) {
            Type(dialog, CCaConfirmDlg::IDC_PASSWORD, password);
            Type(dialog, CCaConfirmDlg::IDC_FOLDER, typedFolder);
            Click(dialog, CCaConfirmDlg::IDC_CONFIRM);
            after.push_back(dialog.isVisible() ? "open" : "closed");
        };
        const QString good = QString::fromStdString(folder);
        attempt("", good);
        attempt("Pw1234  ", "   ");
        attempt("Pw1234", QString::fromStdString(m_root.str() + "/nowhere"));
        attempt("wrong", good);
        attempt("Pw1234", good); // the server answers 5
        PeerReplies(0, cafake::kForgedFirst);
        PeerReplies(5, cafake::kForgedFirst);
        attempt("Pw1234", good); // a forged success does not end the wait
        PeerReplies(0, cafake::kSilent);
        attempt("Pw1234", good); // no answer in time
        PeerReplies(0);
        static_cast<QCheckBox*>(dialog.Control(CCaConfirmDlg::IDC_SAVE))->setChecked(true);
        attempt("Pw1234", good + "/BRELMONT.PFX");
    });
    EXPECT_TRUE(passed);
    EXPECT_EQ(collapsed, 320);
    EXPECT_EQ(expanded, 616);
    const std::vector<std::string> refusal = {"伺服器檢驗失敗，請確認該憑證檔案是否已被註銷或逾期。"};
    EXPECT_EQ(PromptTexts(),
              (std::vector<std::string>{"請確認憑證密碼", "請確認憑證檔案路徑",
                                        "ERROR: 找不到憑證檔案，請重新選擇憑證檔案路徑。 (5400)",
                                        "ERROR: 憑證密碼錯誤，請重新輸入。 (5208)", refusal[0], refusal[0],
                                        refusal[0]}));
    ASSERT_EQ(prompts.size(), 7u);
    EXPECT_EQ(prompts[0].caption, Big5("憑證檢驗失敗"));
    EXPECT_EQ(prompts[0].flags, zel::MB_OK | zel::MB_ICONWARNING);
    EXPECT_EQ(prompts[1].flags, zel::MB_OKCANCEL | zel::MB_ICONWARNING);
    EXPECT_EQ(prompts[2].caption, Big5("檢驗失敗"));
    EXPECT_EQ(prompts[4].flags, zel::MB_OK | zel::MB_ICONERROR);
    EXPECT_EQ(after,
              (std::vector<std::string>{"open", "open", "open", "open", "open", "open", "open", "closed"}));
    const std::string log = DiagLog();
    EXPECT_NE(log.find("Error: ReadCAConfig failed.\r\n"), std::string::npos);
    EXPECT_TRUE(log.ends_with("User Confirmed CA Path/Pass\r\nUser Updated CA Settings.\r\n")) << log;
    EXPECT_EQ(log.find("Pw1234"), std::string::npos);

    // The folder was cut to the folder, its separator kept, and stored; the next start is silent.
    CaSettingsEntry entry;
    ASSERT_TRUE(CCaSettings::Read(kUser, entry, nullptr));
    EXPECT_EQ(entry.folder, folder + "/");
    EXPECT_EQ(entry.password, "Pw1234");
    prompts.clear();
    EXPECT_TRUE(Confirm(kUser));
    EXPECT_EQ(dialogsSeen, 0);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(CaConfirmTest, UntickedBoxStoresNothing) {
    PeerReplies(0);
    EXPECT_TRUE(Confirm(kUser, [&](CCaConfirmDlg& dialog) {
        Type(dialog, CCaConfirmDlg::IDC_PASSWORD, "Pw1234");
        Type(dialog, CCaConfirmDlg::IDC_FOLDER, QString::fromStdString(folder));
        Click(dialog, CCaConfirmDlg::IDC_CONFIRM);
    }));
    EXPECT_FALSE(fs::exists(CCaSettings::FilePath(kUser)));
}

TEST_F(CaConfirmTest, DownloadRunsTheCertificateManagerThenEndsAndReportsAFailedRun) {
    // The manager outlives a send: the wait must not hang on one.
    winmsg::CEndpoint::SetSendTimeLimit(1000);
    struct Restore {
        ~Restore() { winmsg::CEndpoint::SetSendTimeLimit(30000); }
    } restore;
    zel::HWND dialogWindow = 0;
    EXPECT_FALSE(Confirm(kUser, [&](CCaConfirmDlg& dialog) {
        Click(dialog, CCaConfirmDlg::IDC_DOWNLOAD);
        dialogWindow = dialog.isVisible() ? 1 : 0;
    }));
    EXPECT_EQ(dialogWindow, 0u);
    const std::vector<std::string> lines = PeerLog();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("100043 from=")) << lines[0];
    EXPECT_NE(lines[0].find(" requester=" + std::to_string(m_main->GetHwnd()) + " body="), std::string::npos);
    // The confirmation came back only after the manager ended, with its exit code.
    EXPECT_EQ(lines[1], "100043 ended");
    const std::string diag = DiagLog();
    EXPECT_NE(diag.find("Certificate manager ended: 7\r\n"), std::string::npos) << diag;
    EXPECT_TRUE(diag.ends_with("User Cancel.\r\n"));
    // A manager that did not start or broke off (any exit code but 0) is reported.
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"憑證管理程式無法啟動或異常結束 (結束代碼 7)"});
}

TEST_F(CaConfirmTest, BrowsePutsTheChosenFilesFolder) {
    QString chosen;
    bool opened = false;
    Confirm(kUser, [&](CCaConfirmDlg& dialog) {
        Type(dialog, CCaConfirmDlg::IDC_FOLDER, QString::fromStdString(m_root.str() + "/certs"));
        QTimer chooser;
        chooser.setInterval(20);
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files || !files->isVisible()) return;
            if (!opened) {
                opened = true;
                EXPECT_EQ(files->directory().absolutePath().toStdString(), m_root.str() + "/certs");
                EXPECT_EQ(files->nameFilters(), QStringList{"Brelmont.pfx (*.pfx)"});
                files->setDirectory(QString::fromStdString(folder));
            }
            // The user picks the file once the chooser lists it: its file model reads the folder
            // in the background, and a name it has not seen yet is not an existing file to it.
            auto* model = files->findChild<QFileSystemModel*>();
            const QString file = QString::fromStdString(folder + "/Brelmont.pfx");
            if (!model || !model->index(file).isValid()) return;
            chooser.stop();
            // Typed into the name field, as a user picks it.
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("Brelmont.pfx"));
            static_cast<QDialog*>(files)->done(QDialog::Accepted);
        });
        chooser.start();
        Click(dialog, CCaConfirmDlg::IDC_BROWSE);
        chosen = Text(dialog, CCaConfirmDlg::IDC_FOLDER);
    });
    EXPECT_EQ(chosen.toStdString(), folder + "/");
}

TEST_F(CaConfirmTest, SecondConfirmationCannotStartInside) {
    bool inner = true;
    int innerWait = 0;
    Confirm(kUser, [&](CCaConfirmDlg&) {
        inner =
            CCaConfirm::ConfirmCertificate("._. ok ._.", m_main->GetHwnd(), peer, m_owner.get());
    });
    EXPECT_FALSE(inner);
    // While a wait runs, another wait fails at once.
    PeerReplies(0, cafake::kSilent);
    CCaWait::SetTimeLimit(500);
    QTimer::singleShot(100, [&] { innerWait = CCaWait::ServerConfirm(m_main->GetHwnd(), peer, "x"); });
    EXPECT_EQ(CCaWait::ServerConfirm(m_main->GetHwnd(), peer, "x"), 0);
    EXPECT_EQ(innerWait, -1);
}

TEST(CaConfirmDlgText, FolderTypedWithTheFileNameIsCutToTheFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/u/S/Brelmont.pfx", "/home/u/S/"},
        {"C:\\Tollo\\S\\brelmont.PFX", "C:\\Tollo\\S\\"},
        {"/home/u/S/", "/home/u/S/"},
        {"/home/u/XBrelmont.pfx", "/home/u/XBrelmont.pfx"},
        {"Brelmont.pfx", "Brelmont.pfx"},
    };
    for (const auto& [typed, folder] : cases)
        EXPECT_EQ(CCaConfirmDlg::CutPfxName(typed), folder) << typed;
}

TEST_F(CaConfirmTest, DialogPictures) {
    const CCaSigner signer;
    CCaConfirmDlg dialog(m_owner.get(), m_main->GetHwnd(), kUser, folder, signer, nullptr);
    dialog.show();
    const int cw = dialog.GetCharWidth();
    EXPECT_GT(cw, 10);
    // Controls lie on the grid of lines and characters.
    const QRect confirm = dialog.Control(CCaConfirmDlg::IDC_CONFIRM)->geometry();
    EXPECT_EQ(confirm, QRect(40 + 30 * cw, 40 + 17 * 26 - 3, 7 * cw, 32));
    EXPECT_EQ(dialog.Control(CCaConfirmDlg::IDC_SAVE)->x(), 40 - cw);
    EXPECT_EQ(dialog.height(), 320);
    EXPECT_FALSE(SaveGalleryWidget("CaConfirmDialogCollapsed", dialog).isEmpty());
    Click(dialog, CCaConfirmDlg::IDC_EXPAND);
    Type(dialog, CCaConfirmDlg::IDC_PASSWORD, "Pw1234");
    dialog.Control(CCaConfirmDlg::IDC_CONFIRM)->setFocus();
    EXPECT_EQ(dialog.height(), 616);
    EXPECT_FALSE(SaveGalleryWidget("CaConfirmDialogExpanded", dialog).isEmpty());
}

} // namespace
