// The certificate file dialogs 139, 138 and 141 as the program shows them through its dialog
// interface, typed into and clicked as a user does: the checks of OK in their boxes, the file
// and folder choosers, and a store saved to the PFX file the dialog chose.

#include "dialogs/VantorPfxDlg.h"

#include "../DialogDriver.h"
#include "Gallery.h"
#include "gateway/GatewaySettings.h"
#include "certs/LocalCertStorage.h"
#include "certs/PfxSaving.h"
#include "../PfxRuleSettings.h"
#include "PromptRecorder.h"
#include "ShellRun.h"
#include "SigningEnv.h"
#include "TestPfx.h"
#include "dialogs/VantorQtDialogs.h"

#include "ZelCommon/paint/FontAlias.h"
#include "ZelCommon/UtilLib.h"
#include "certstore/CertStore.h"
#include "certstore/KeyStore.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

using namespace Vantor;

namespace {

// A prompt label's text as the user reads it.
QString ShownText(const QLabel& label) {
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// The bands of rows with ink in a picture of a label: one per line of text that keeps clear of
// the next.
int InkBands(const QImage& picture) {
    const QRgb paper = picture.pixel(picture.width() - 1, picture.height() - 1);
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < picture.width() && !ink; ++x) ink = picture.pixel(x, y) != paper;
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    return bands;
}

// A read-only field shows the dialog's face behind its text, a field to type into its own base.
bool LooksReadOnly(const QWidget& field, const QWidget& typed) {
    const QColor face = field.window()->palette().color(QPalette::Window);
    return field.palette().color(QPalette::Base) == face && typed.palette().color(QPalette::Base) != face;
}

class VantorPfxDlgTest : public ::testing::Test {
protected:
    VantorPfxDlgTest() {
        EnsureWidgetApp();
        CFontAlias::Install(std::string(ZEL_SOURCE_DIR) + "/installation/Config/ZelFonts.conf");
        SetVantorDialogs(&m_dialogs);
    }
    ~VantorPfxDlgTest() override {
        SetVantorDialogs(nullptr);
        ResetSettings();
    }
    void SetUp() override {
        ResetSettings();
        SetGatewayPfxRules();
        SetSetting("env.userPfxFilePath", Dir() + "/Certs/S.pfx");
    }
    std::string Dir() const { return m_env.Dir().str(); }
    // The boxes' texts, as UTF-8.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& prompt : m_boxes.prompts)
            texts.push_back(CUtilLib::ANSItoUTF8(prompt.text));
        return texts;
    }

    SigningEnv m_env;
    CVantorQtDialogs m_dialogs;
    PromptRecorder m_boxes;
};

} // namespace

TEST_F(VantorPfxDlgTest, SaveDialogChoosesTheFolderAndTheRulesHold) {
    testpfx::Authority ca{testpfx::KeyType::Rsa, "Issuing CA"};
    const testpfx::Identity user = ca.IssueIdentity(testpfx::UserSpec("A123456789"));
    std::unique_ptr<CKeyStore> soft = CKeyStore::Open(CKeyStore::kSoft);
    ASSERT_TRUE(soft && soft->Import("C1", user.key.get()));
    CCertStore memory;
    memory.OpenMemory();
    ASSERT_TRUE(memory.Add(testpfx::Der(user.cert.get()), CCertStore::AddMode::Newer, {CKeyStore::kSoft, "C1", 1}));
    m_env.Dir().Write("chosen/.keep", "");
    const QString chosen = QString::fromStdString(Dir() + "/chosen");

    QString caption, shownPath, prompt, pathAfterBrowse;
    int promptBands = 0;
    bool passwordFields = false, readOnlyPath = false, stayed = false;
    OnModal<CVantorSavePfxDlg>([&](CVantorSavePfxDlg& dialog) {
        caption = dialog.windowTitle();
        shownPath = Find<QLineEdit>(dialog, 1014)->text();
        readOnlyPath = Find<QLineEdit>(dialog, 1014)->isReadOnly() &&
                       LooksReadOnly(*Find<QLineEdit>(dialog, 1014), *Find<QLineEdit>(dialog, 1016));
        prompt = ShownText(*Find<QLabel>(dialog, 1015));
        // The rule's text wraps before its last character; each of the three lines keeps clear.
        promptBands = InkBands(Find<QLabel>(dialog, 1015)->grab().toImage());
        passwordFields = Find<QLineEdit>(dialog, 1016)->echoMode() == QLineEdit::Password &&
                         Find<QLineEdit>(dialog, 1017)->echoMode() == QLineEdit::Password;
        Type(dialog, 1016, "abcdefg1");
        Type(dialog, 1017, "abcdefg1");
        Click(dialog, 1);
        Type(dialog, 1017, "Abcdefg1");
        Click(dialog, 1);
        Type(dialog, 1016, "Abcdefg1");
        stayed = dialog.isVisible();
        ChooseInFileDialog(chosen);
        Click(dialog, 1013);
        pathAfterBrowse = Find<QLineEdit>(dialog, 1014)->text();
        SaveGalleryWidget("VantorSavePfxDlg", dialog);
        Click(dialog, 1);
    });
    std::string path, password;
    ASSERT_EQ(SavePfxWithDialog(memory, path, password), 0);
    EXPECT_EQ(caption, "憑證檔儲存資訊");
    EXPECT_EQ(shownPath.toStdString(), Dir() + "/Certs/S.pfx");
    EXPECT_TRUE(readOnlyPath);
    EXPECT_EQ(prompt,
              "憑證檔密碼長度 8 至 10 碼, 須含數字及大寫英文字母\n憑證檔密碼由您自行設定, 8 至 10 碼");
    EXPECT_EQ(promptBands, 3);
    EXPECT_TRUE(passwordFields);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"憑證檔密碼必需包含大寫英文字母\n", "密碼與密碼確認欄位值不同\n"}));
    EXPECT_EQ(pathAfterBrowse, chosen + "/S.pfx");
    EXPECT_EQ(path, Dir() + "/chosen/S.pfx");
    EXPECT_EQ(password, "Abcdefg1");
    const ShellResult opened = ShellRun("openssl pkcs12 -in '" + path + "' -passin pass:Abcdefg1 -nodes 2>&1");
    EXPECT_EQ(opened.status, 0) << opened.output;
    EXPECT_NE(opened.output.find("BEGIN PRIVATE KEY"), std::string::npos);

    // Cancel ends the save.
    OnModal<CVantorSavePfxDlg>([](CVantorSavePfxDlg& dialog) { Click(dialog, 2); });
    EXPECT_EQ(SavePfxWithDialog(memory, path, password), 53401);
}

TEST_F(VantorPfxDlgTest, LoadDialogTakesAFileAndAnyPassword) {
    const std::string file = m_env.Dir().Write("Certs/user.pfx", "bytes").string();
    OnModal<CVantorLoadPfxDlg>([](CVantorLoadPfxDlg& dialog) { Click(dialog, 2); });
    LoadPfxForm form;
    EXPECT_FALSE(m_dialogs.LoadPfx(form));

    bool passwordField = false, readOnlyPath = false;
    QRgb pathInside = 0, passwordInside = 0, face = 0;
    OnModal<CVantorLoadPfxDlg>([&](CVantorLoadPfxDlg& dialog) {
        passwordField = Find<QLineEdit>(dialog, 1020)->echoMode() == QLineEdit::Password;
        readOnlyPath = Find<QLineEdit>(dialog, 1022)->isReadOnly() &&
                       LooksReadOnly(*Find<QLineEdit>(dialog, 1022), *Find<QLineEdit>(dialog, 1020));
        // As drawn: inside the empty path field the dialog's face, inside the password field not.
        const auto inside = [](QWidget& field) {
            return field.grab().toImage().pixel(field.width() - 6, field.height() / 2);
        };
        pathInside = inside(*Find<QLineEdit>(dialog, 1022));
        passwordInside = inside(*Find<QLineEdit>(dialog, 1020));
        face = dialog.grab().toImage().pixel(2, dialog.height() - 2);
        Click(dialog, 1); // no path yet
        ChooseInFileDialog(QString::fromStdString(file));
        Click(dialog, 1018);
        SaveGalleryWidget("VantorLoadPfxDlg", dialog);
        Click(dialog, 1);
    });
    ASSERT_TRUE(m_dialogs.LoadPfx(form));
    EXPECT_TRUE(passwordField);
    EXPECT_TRUE(readOnlyPath);
    EXPECT_EQ(QColor(pathInside), QColor(face));
    EXPECT_NE(QColor(passwordInside), QColor(face));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"憑證檔儲存路徑未指定"});
    EXPECT_EQ(form.path, file);
    EXPECT_EQ(form.password, "");
}

// The check of a PFX file asks again after a wrong password: the dialog shows the file tried, so
// the right password alone is enough.
TEST_F(VantorPfxDlgTest, TheRetryAfterAWrongPasswordShowsTheFileTriedBefore) {
    testpfx::Authority ca{testpfx::KeyType::Rsa, "Issuing CA"};
    const std::string file = m_env.Dir().Write("Certs/用戶.pfx", "").string();
    ASSERT_TRUE(ca.WritePfx(file, "Right0Pw", "A123456789"));
    std::string path = file;
    std::string password = "Wrong0Pw";
    Pkcs12Ptr p12;
    QString shown;
    OnModal<CVantorLoadPfxDlg>([&](CVantorLoadPfxDlg& dialog) {
        shown = Find<QLineEdit>(dialog, 1022)->text();
        Type(dialog, 1020, QStringLiteral("Right0Pw"));
        SaveGalleryWidget("VantorLoadPfxDlgRetry", dialog);
        Click(dialog, 1);
    });
    EXPECT_EQ(LoadAndCheckPfx(path, password, p12, "", "", 1), 0);
    EXPECT_EQ(shown, QString::fromStdString(file));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"憑證檔密碼錯誤, 請重新輸入憑證檔密碼"});
    EXPECT_EQ(path, file);
    EXPECT_EQ(password, "Right0Pw");
    EXPECT_NE(p12, nullptr);
}

TEST_F(VantorPfxDlgTest, ChangeDialogChecksTheNewPassword) {
    ChgPfxPwdForm form;
    form.path = Dir() + "/Certs/a rather long folder name for the certificate files/A123456789.pfx";
    form.label = "請輸入目前的憑證檔密碼及新密碼";
    form.rules = ReadPwdRules();
    QString label, path;
    bool browseHidden = false, readOnly = false;
    OnModal<CVantorChgPfxPwdDlg>([&](CVantorChgPfxPwdDlg& dialog) {
        label = ShownText(*Find<QLabel>(dialog, 1031));
        path = Find<QPlainTextEdit>(dialog, 1030)->toPlainText();
        readOnly = Find<QPlainTextEdit>(dialog, 1030)->isReadOnly() &&
                   LooksReadOnly(*Find<QPlainTextEdit>(dialog, 1030), *Find<QLineEdit>(dialog, 1033));
        browseHidden = !Find(dialog, 1029)->isVisibleTo(&dialog);
        Type(dialog, 1032, "Old0Pass");
        Type(dialog, 1033, "Abcdefg1");
        Type(dialog, 1034, "Abcdefg2");
        Click(dialog, 1);
        Type(dialog, 1033, "Abcdefg");
        Type(dialog, 1034, "Abcdefg");
        Click(dialog, 1);
        Type(dialog, 1033, "Abcdefg2");
        Type(dialog, 1034, "Abcdefg2");
        SaveGalleryWidget("VantorChgPfxPwdDlg", dialog);
        Click(dialog, 1);
    });
    ASSERT_TRUE(m_dialogs.ChangePfxPwd(form));
    EXPECT_EQ(label, "請輸入目前的憑證檔密碼及新密碼\n憑證檔密碼由您自行設定, 8 至 10 碼");
    EXPECT_EQ(path.toStdString(), form.path);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(browseHidden);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"新密碼與新密碼確認值不相同", "密碼長度不足\n"}));
    EXPECT_EQ(form.currentPassword, "Old0Pass");
    EXPECT_EQ(form.newPassword, "Abcdefg2");
}

TEST_F(VantorPfxDlgTest, TheGatewaysRulesAndTheNoteFitAboveThePasswordRows) {
    // The gateway's rules wrap onto a second line and the note takes a third: the label's box
    // holds all three, and the first password row starts below it.
    const QString rules = QString::fromStdString(GetPfxPwdPrompt());
    CVantorSavePfxDlg save;
    save.SetPrompt(rules);
    CVantorChgPfxPwdDlg change;
    change.SetLabel(rules);
    struct Case {
        QDialog* dialog;
        int label, firstRow;
    };
    for (const Case& c : {Case{&save, 1015, 1016}, Case{&change, 1031, 1032}}) {
        SCOPED_TRACE(c.label);
        c.dialog->show();
        QLabel* label = Find<QLabel>(*c.dialog, c.label);
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
        EXPECT_LT(label->geometry().bottom(), Find(*c.dialog, c.firstRow)->geometry().top());
        EXPECT_EQ(InkBands(label->grab().toImage()), 3);
        for (QWidget* child : c.dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(c.dialog->rect().contains(child->geometry())) << child->objectName().toStdString();
    }
    SaveGalleryWidget("VantorChgPfxPwdDlgRules", change);
}
