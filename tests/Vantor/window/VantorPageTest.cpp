// The certificate manager's own page in its window against the demo gateway: the page is driven
// as the user drives it (fields set, buttons clicked), its alerts and confirms answered and kept,
// and its clock replaced so the idle rules are reached without waiting.

#include "../CertWorkflowSuite.h"
#include "Gallery.h"
#include "ToolRun.h"
#include "XDisplayReader.h"
#include "XvfbServer.h"
#include "certs/PfxSettings.h"
#include "gateway/GatewaySettings.h"
#include "window/VantorDlg.h"
#include "window/VantorWebPage.h"

#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/UtilLib.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    return WaitWithEvents(done, ms);
}

// The window with the terms agreed to (the terms dialog has its own tests).
class AgreeingWindow : public CVantorDlg {
public:
    bool AgreeToTerms() override { return true; }
};

class VantorPageTest : public CertWorkflowSuite {
protected:
    VantorPageTest() : CertWorkflowSuite("") {}

    void SetUp() override {
        CertWorkflowSuite::SetUp();
        const std::string html = s_gateway->Root() + "/Html/Vantor";
        std::filesystem::create_directories(html);
        for (const char* name : {"main.html", "main.js", "terms.html"})
            std::filesystem::copy_file(std::string(ZEL_SOURCE_DIR) + "/installation/Html/Vantor/" + name,
                                       html + "/" + name, std::filesystem::copy_options::overwrite_existing);
        m_previous = CPrompt::SetHandler([this](const std::string& text, const std::string&, uint32_t flags) {
            shown.push_back(CUtilLib::ANSItoUTF8(text));
            if ((flags & 0x0F) != zel::MB_OKCANCEL) return int(zel::IDOK);
            const bool yes = !confirms.empty() && confirms.front();
            if (!confirms.empty()) confirms.pop_front();
            return yes ? int(zel::IDOK) : int(zel::IDCANCEL);
        });
    }
    void TearDown() override {
        CPrompt::SetHandler(m_previous);
        CertWorkflowSuite::TearDown();
    }

    // Shows the window with the page, started with these credentials (none: the page waits).
    void Open(const std::string& id = "", const std::string& password = "") {
        m_owned = std::make_unique<AgreeingWindow>();
        m_owned->SetUserInfo(id, password);
        m_owned->show();
        m_owned->View()->load(CVantorWebPage::PageUrl(QStringLiteral("main.html")));
        ASSERT_TRUE(WaitFor([this] {
            return m_owned->View()->url().fileName() == "main.html" && Js("typeof state") == "object";
        }));
    }
    QVariant Eval(const QString& script) {
        QVariant result;
        bool done = false;
        m_owned->View()->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        WaitFor([&] { return done; });
        return result;
    }
    QString Js(const QString& script) { return Eval(script).toString(); }
    bool Idle() { return WaitFor([this] { return Js("String(state.busy === 0)") == "true"; }); }
    bool LoggedIn() { return WaitFor([this] { return Js("String(state.loggedIn && state.busy === 0)") == "true"; }); }
    void Click(const char* id) { Js(QString("document.getElementById('%1').click()").arg(id)); }
    void Type(const char* id, const QString& text) {
        Js(QString("(() => { const e = document.getElementById('%1'); e.value = %2;"
                   "e.dispatchEvent(new Event('input')); })()")
               .arg(id, "'" + text + "'"));
    }
    QString Text(const char* id) { return Js(QString("document.getElementById('%1').textContent").arg(id)); }
    bool Disabled(const char* id) { return Js(QString("String(document.getElementById('%1').disabled)").arg(id)) == "true"; }
    bool Shown(const char* id) {
        return Js(QString("getComputedStyle(document.getElementById('%1')).display").arg(id)) != "none";
    }
    // The ids of the menu buttons whose label takes more than one line.
    QString WrappedMenuLabels() {
        return Js("[...document.querySelectorAll('#menu button')].filter((b) => {"
                  "  const r = document.createRange(); r.selectNodeContents(b);"
                  "  return new Set([...r.getClientRects()].map((x) => Math.round(x.top))).size > 1;"
                  "}).map((b) => b.id).join()");
    }
    // Moves the page's clock to `seconds` after its last input.
    void IdleFor(int seconds) { Js(QString("pageNow = () => state.lastInput + %1 * 1000; 0").arg(seconds)); }
    void Settle() {
        QElapsedTimer t;
        t.start();
        WaitFor([&] { return t.elapsed() > 800; });
    }
    bool Alerted(const std::string& text) const {
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    // A demo user with no certificate, before the page logs in.
    void NoCertificate(const std::string& scenario) {
        s_gateway->SetScenario(scenario);
        const std::string cn = LogIn();
        Vantor::CHalgateApi::Instance().RevokeCert(cn);
        Vantor::ResetHalgate();
    }

    std::vector<std::string> shown;
    std::deque<bool> confirms;
    std::unique_ptr<AgreeingWindow> m_owned;

private:
    CPrompt::Handler m_previous;
};

} // namespace

TEST_F(VantorPageTest, WithoutCredentialsThePageWaitsForTheUser) {
    Open();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Js("String(state.loggedIn)"), "false");
    // The page asks for the version once loaded, apart from the work `Idle` waits for.
    EXPECT_TRUE(WaitFor([this] { return Text("divClientVersion").startsWith("Version:"); }));
    for (const char* id : {"btnQrySvrCert", "btnApplyCert", "btnRenewCert", "btnRevokeCert", "btnChgUsrPwd",
                           "btnUsrPwdHint", "btnDepCert"})
        EXPECT_TRUE(Disabled(id)) << id;
    EXPECT_FALSE(Disabled("btnUsageLink"));
    EXPECT_FALSE(Disabled("btnDlLink"));
    Settle();
    SaveGalleryWidget("VantorPageLoggedOut", *m_owned);

    // Empty fields are refused before anything is sent.
    Click("btnLogin");
    ASSERT_TRUE(Idle());
    Type("idno", " a123456789 ");
    Click("btnLogin");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(shown, (std::vector<std::string>{"身分證字號空白", "登入密碼空白"}));
}

TEST_F(VantorPageTest, StartedWithCredentialsItLogsInAndTheMenuFollowsFnStatus) {
    struct Case {
        const char* scenario;
        bool apply, renew;
    };
    for (const Case& c : {Case{"FnStatus=00", false, false}, Case{"FnStatus=0", false, true},
                          Case{"FnStatus=40", true, false}}) {
        SCOPED_TRACE(c.scenario);
        NoCertificate(std::string("[Scenario]\nOtp=off\n") + c.scenario + "\n");
        const std::string before = Log();
        shown.clear();
        Open("A123456789", s_gateway->Password("DEMO01"));
        ASSERT_TRUE(LoggedIn());
        EXPECT_EQ(LogLines(before, "doLogin").size(), 1u);
        EXPECT_EQ(Js("document.getElementById('idno').value"), "A123456789");
        EXPECT_TRUE(Disabled("idno"));
        EXPECT_NE(Disabled("btnApplyCert"), c.apply);
        EXPECT_NE(Disabled("btnRenewCert"), c.renew);
        EXPECT_TRUE(Disabled("btnRevokeCert"));
        EXPECT_TRUE(Disabled("btnDepCert"));
        EXPECT_TRUE(Disabled("btnQrySvrCert"));
        EXPECT_FALSE(Disabled("btnChgUsrPwd"));
        EXPECT_FALSE(Disabled("btnUsrPwdHint"));
        EXPECT_TRUE(shown.empty()) << shown.front();
        m_owned.reset();
        Vantor::ResetHalgate();
    }
}

TEST_F(VantorPageTest, AFnStatusErrorLeavesApplyAndRenewOpenAndTheCountButtonsShut) {
    NoCertificate("[Scenario]\nOtp=off\n[Fault]\ngetFnStatus=500\n");
    Open("A123456789", s_gateway->Password("DEMO01"));
    ASSERT_TRUE(LoggedIn());
    EXPECT_FALSE(Disabled("btnApplyCert"));
    EXPECT_FALSE(Disabled("btnRenewCert"));
    EXPECT_TRUE(Disabled("btnQrySvrCert"));
    EXPECT_TRUE(Disabled("btnRevokeCert"));
    EXPECT_EQ(shown.size(), 1u); // the error, and no guidance
}

TEST_F(VantorPageTest, IdleInputCallsIAmAliveThenTheMaskCountsDownAndTheProgramLogsOut) {
    NoCertificate("[Scenario]\nOtp=off\nFnStatus=00\n");
    Open("A123456789", s_gateway->Password("DEMO01"));
    ASSERT_TRUE(LoggedIn());
    Js("stopIdleCheck(); 0"); // ticks are driven by hand below

    std::string before = Log();
    IdleFor(299);
    Click("pwd");
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(LogLines(before, "iAmAlive").empty());
    IdleFor(301);
    Js("document.getElementById('pwd').dispatchEvent(new MouseEvent('mousedown', {bubbles: true})); 0");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(LogLines(before, "iAmAlive").size(), 1u);

    IdleFor(569);
    Js("idleTick(); 0");
    EXPECT_FALSE(Shown("divCountDownMask"));
    IdleFor(575);
    Js("idleTick(); 0");
    EXPECT_TRUE(Shown("divCountDownMask"));
    EXPECT_EQ(Text("divCountDownMask"), QStringLiteral("系統將在25秒後自動登出!!"));
    Settle();
    SaveGalleryWidget("VantorIdleMask", *m_owned);

    before = Log();
    IdleFor(600);
    Js("idleTick(); 0");
    ASSERT_TRUE(WaitFor([this] { return !m_owned->isVisible(); }));
    EXPECT_EQ(LogLines(before, "doLogout").size(), 1u);
}

TEST_F(VantorPageTest, ApplyFromThePageWithBirthDateAndOneTimePassword) {
    NoCertificate("[Scenario]\nFnStatus=1\nOtpCode=246810\n[Reply.qryCert]\nstateMessage=<b>x</b>\n[Reply.qryLastActiveCert]\nstateMessage=<b>x</b>\n");
    confirms = {true}; // 直接開始憑證申請??
    m_dialogs.saveAnswers.push_back(Typed(PfxPath(), "Apply0Pass"));
    Open("A123456789", s_gateway->Password("DEMO01"));
    ASSERT_TRUE(WaitFor([this] { return Shown("divBirthdayDlg"); }));
    EXPECT_EQ(shown.front(), "直接開始憑證申請??");

    Type("birthdaydlg_birthday", "1980-01-02");
    EXPECT_EQ(Js("document.getElementById('birthdaydlg_birthday').value"), "19800102");
    Settle();
    SaveGalleryWidget("VantorBirthdayDlg", *m_owned);
    Click("btnBirthdayOk");
    EXPECT_TRUE(Alerted("生日驗證錯誤，請重新輸入！"));
    Type("birthdaydlg_birthday", "19800101");
    Click("btnBirthdayOk");
    EXPECT_TRUE(Alerted("生日驗證通過，接下來將繼續為您進行憑證申請"));
    ASSERT_TRUE(Shown("divOtpValidateDlg"));
    EXPECT_FALSE(Shown("divBirthdayDlg"));

    // The numbers are masked, the full number is sent.
    EXPECT_EQ(Js("[...document.getElementById('selOtpTarget').options].map(o => o.text + '=' + o.value).join()"),
              "0912***678=0912345678,0922***444=0922333444");
    EXPECT_EQ(Text("tdOtpTypePrompt"), QStringLiteral("請選擇手機號碼收取 OTP 驗證簡訊"));
    EXPECT_TRUE(Disabled("otpCode"));
    Click("rdoOtpTypeEmail");
    EXPECT_EQ(Text("btnSendOtp"), QStringLiteral("送出"));
    Click("rdoOtpTypeSms");
    EXPECT_EQ(Text("btnSendOtp"), QStringLiteral("發送簡訊"));
    const std::string before = Log();
    Click("btnSendOtp");
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Alerted("OTP 驗證碼已送出!!"));
    EXPECT_EQ(LogLines(before, "sendOtp").size(), 1u);
    EXPECT_EQ(Text("btnSendOtp"), QStringLiteral("倒數 5 分 0 秒"));
    Js("pageNow = () => state.otpEnd - 55000; otpTick(); 0");
    EXPECT_EQ(Text("btnSendOtp"), QStringLiteral("倒數 55 秒"));
    Js("pageNow = () => Date.now(); otpTick(); 0");
    Type("otpCode", "12x34567");
    EXPECT_EQ(Js("document.getElementById('otpCode').value"), "123456");
    Settle();
    SaveGalleryWidget("VantorOtpDlg", *m_owned);
    Click("btnOtpValidate");
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Alerted("OTP 驗證碼錯誤!!\n累計輸入錯誤1次, 請重新輸入驗證碼。"));
    EXPECT_EQ(Js("document.getElementById('otpCode').value"), "");

    Type("otpCode", "246810");
    Click("btnOtpValidate");
    const std::string success = "憑證申請成功!!\n憑證已成功申請至預設路徑(" + PfxPath() +
                                ")中!!\n\n提醒您，憑證檔密碼為您申請時自行設定的密碼(至少8碼)。若欲修改憑證密碼，請點選左側『憑證密碼變更』功能。";
    ASSERT_TRUE(WaitFor([&] { return Alerted(success) && Js("String(state.busy)") == "0"; })) << shown.back();
    EXPECT_FALSE(Shown("divOtpValidateDlg"));
    EXPECT_TRUE(std::filesystem::exists(PfxPath()));

    // Both panes show the new certificate; the gateway's text stays text.
    const QString server = Text("tdSvrCertInfo");
    EXPECT_TRUE(server.contains(QStringLiteral("憑證序號"))) << server.toStdString();
    EXPECT_TRUE(server.contains("<b>x</b>")) << server.toStdString();
    EXPECT_EQ(Js("String(document.querySelectorAll('#tdSvrCertInfo b').length)"), "0");
    EXPECT_TRUE(Text("tdClntCertInfo").contains(Js("state.svrSerial"))) << Text("tdClntCertInfo").toStdString();
    EXPECT_FALSE(Text("tdClntCertInfo").contains(QStringLiteral("非您所申請之最新憑證")));
    EXPECT_EQ(Text("tdPfxFilePath").toStdString(), PfxPath());
    Js("stopIdleCheck(); 0");
    Settle();
    SaveGalleryWidget("VantorPageLoggedIn", *m_owned);
}

TEST_F(VantorPageTest, ALocalCertificateOlderThanTheGatewaysIsFlaggedUntilItEnds) {
    // An applied certificate renewed into another file; the user's PFX entry then names the first
    // file again, whose certificate the gateway has replaced but which has not ended.
    s_gateway->SetScenario("[Scenario]\nOtp=off\nCertDays=20\nFnStatus=1\n");
    const std::string cn = LogIn();
    Vantor::CHalgateApi& api = Vantor::CHalgateApi::Instance();
    api.RevokeCert(cn);
    std::string text;
    m_dialogs.saveAnswers.push_back(Typed(PfxPath(), "Apply0Pass"));
    ASSERT_EQ(api.ApplyCertToPfx(cn, text), 0) << text;
    const std::string older = api.QueryLastActiveCert(cn)["serial"];
    s_gateway->SetScenario("[Scenario]\nOtp=off\nCertDays=20\nFnStatus=01\n");
    Vantor::SetSetting("cert.readOrder", "pfx");
    m_dialogs.saveAnswers.push_back(Typed(Home() + "/Certs/Renewed.pfx", "Renew0Pass"));
    ASSERT_EQ(api.RenewCertToPfx(cn, text), 0) << text;
    Vantor::SavePfxSettings(kUser, PfxPath(), "Apply0Pass");
    Vantor::ResetHalgate();

    s_gateway->SetScenario("[Scenario]\nOtp=off\nFnStatus=00\n");
    Open("A123456789", s_gateway->Password("DEMO01"));
    ASSERT_TRUE(LoggedIn());
    Js("stopIdleCheck(); 0");
    const QString warning = QStringLiteral("您選取的憑證非您所申請之最新憑證，請重新選取正確憑證。");
    const std::string alert = "您目前電腦上所指定之憑證並非最新之憑證檔，\n為確保交易下單功能正常，請執行右下方之「自行選取憑證」\n"
                              "功能，重新選取最新申請之憑證檔案。";
    EXPECT_NE(Js("state.svrSerial").toStdString(), older);
    EXPECT_TRUE(Text("tdClntCertInfo").contains(QString::fromStdString(older))) << Text("tdClntCertInfo").toStdString();
    EXPECT_EQ(Js("String(document.querySelector('#tdClntCertInfo > .red')?.textContent)"), warning);
    EXPECT_TRUE(Alerted(alert));
    Settle();
    SaveGalleryWidget("VantorNotNewestCert", *m_owned);

    // Once that certificate has ended (the page's clock past its 20 days), the same file is shown
    // without the warning.
    shown.clear();
    Js("pageNow = () => Date.now() + 21 * 86400 * 1000; showRecords(false); 0");
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Text("tdClntCertInfo").contains(QString::fromStdString(older)));
    EXPECT_FALSE(Text("tdClntCertInfo").contains(warning));
    EXPECT_FALSE(Alerted(alert));
}

TEST_F(VantorPageTest, TheFileLineNamesTheFileTheLocalCertificateWasReadFrom) {
    // The user's certificate in a file of its own, no entry for the user in the properties file
    // (a first start), and another user's file at the default path of the shared home folder:
    // the local read asks for the file, and the user chooses the own one.
    s_gateway->SetScenario("[Scenario]\nOtp=off\nFnStatus=1\n");
    const std::string cn = LogIn();
    Vantor::CHalgateApi& api = Vantor::CHalgateApi::Instance();
    api.RevokeCert(cn);
    const std::string mine = Home() + "/a rather long folder name for the certificate files/A123456789.pfx";
    std::string text;
    m_dialogs.saveAnswers.push_back(Typed(mine, "Apply0Pass"));
    ASSERT_EQ(api.ApplyCertToPfx(cn, text), 0) << text;
    Vantor::ResetHalgate();
    std::filesystem::remove(Vantor::PropertiesFilePath());
    std::filesystem::create_directories(Home() + "/Certs");
    ASSERT_TRUE(CFileBytes::WriteReplacing(PfxPath(), "another user's certificate"));
    Vantor::SetSetting("env.userPfxFilePath", PfxPath());
    m_dialogs.loadAnswers.push_back(Vantor::LoadPfxForm{mine, "Apply0Pass"});

    s_gateway->SetScenario("[Scenario]\nOtp=off\nFnStatus=00\n");
    Open("A123456789", s_gateway->Password("DEMO01"));
    ASSERT_TRUE(LoggedIn());
    Js("stopIdleCheck(); 0");
    ASSERT_EQ(m_dialogs.loadShown.size(), 1u);
    EXPECT_TRUE(Text("tdClntCertInfo").contains(Js("state.svrSerial"))) << Text("tdClntCertInfo").toStdString();
    EXPECT_EQ(Text("tdPfxFilePath").toStdString(), mine);
    // A long path and the filled panes leave the menu its width: each label on one line.
    EXPECT_EQ(WrappedMenuLabels().toStdString(), "");
    Settle();
    SaveGalleryWidget("VantorPageOwnFile", *m_owned);
}

TEST_F(VantorPageTest, EveryFileTheCertificateIsTakenFromIsTheOneTheFileLineNames) {
    // The user's certificate in a file of its own and a copy of it elsewhere; no entry for the
    // user in the properties file and no file at the default path (a first start).
    s_gateway->SetScenario("[Scenario]\nOtp=off\nFnStatus=1\n");
    const std::string cn = LogIn();
    Vantor::CHalgateApi& api = Vantor::CHalgateApi::Instance();
    api.RevokeCert(cn);
    const std::string mine = Home() + "/my certificates/A123456789.pfx";
    const std::string copy = Home() + "/a copy kept elsewhere/A123456789.pfx";
    std::string text;
    m_dialogs.saveAnswers.push_back(Typed(mine, "Apply0Pass"));
    ASSERT_EQ(api.ApplyCertToPfx(cn, text), 0) << text;
    Vantor::ResetHalgate();
    std::filesystem::remove(Vantor::PropertiesFilePath());
    Vantor::SetSetting("env.userPfxFilePath", PfxPath());
    std::filesystem::create_directories(Home() + "/a copy kept elsewhere");
    std::filesystem::copy_file(mine, copy);

    // The local read at login asks for the file; the user cancels.
    s_gateway->SetScenario("[Scenario]\nOtp=off\nFnStatus=00\n");
    Open("A123456789", s_gateway->Password("DEMO01"));
    ASSERT_TRUE(LoggedIn());
    Js("stopIdleCheck(); 0");
    ASSERT_FALSE(m_dialogs.loadShown.empty());
    EXPECT_EQ(Text("tdPfxFilePath").toStdString(), "");

    // "憑證匯入瀏覽器" asks for the file again; the browser's choice is then cancelled.
    const size_t asked = m_dialogs.loadShown.size();
    m_dialogs.loadAnswers.push_back(Vantor::LoadPfxForm{mine, "Apply0Pass"});
    Click("btnDepCert");
    ASSERT_TRUE(
        WaitFor([&] { return m_dialogs.loadShown.size() > asked && !m_dialogs.depNoPwdShown.empty(); }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Text("tdPfxFilePath").toStdString(), mine);
    Settle();
    SaveGalleryWidget("VantorPageFileTakenByDeploy", *m_owned);

    // "自行選取憑證": the copy chosen through the page's file call.
    m_dialogs.loadAnswers.push_back(Vantor::LoadPfxForm{copy, "Apply0Pass"});
    Click("btnOpnFMgr");
    ASSERT_TRUE(WaitFor([&] { return m_dialogs.loadShown.size() > asked + 1; }));
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Text("tdClntCertInfo").contains(Js("state.svrSerial")))
        << Text("tdClntCertInfo").toStdString();
    EXPECT_EQ(Text("tdPfxFilePath").toStdString(), copy);
    Settle();
    SaveGalleryWidget("VantorPageChosenFile", *m_owned);
}

TEST_F(VantorPageTest, TheThirdWrongAnswerEndsEachCheck) {
    NoCertificate("[Scenario]\nFnStatus=1\nOtpCode=246810\n");
    Open("A123456789", s_gateway->Password("DEMO01")); // the guidance is declined
    ASSERT_TRUE(LoggedIn());
    Js("stopIdleCheck(); 0");

    Click("btnApplyCert");
    ASSERT_TRUE(Shown("divBirthdayDlg"));
    for (int i = 0; i < 3; ++i) {
        Type("birthdaydlg_birthday", "19991231");
        Click("btnBirthdayOk");
    }
    EXPECT_TRUE(Alerted("生日驗證錯誤三次，本次憑證申請作業取消。"));
    EXPECT_FALSE(Shown("divBirthdayDlg"));
    EXPECT_FALSE(Shown("divOtpValidateDlg"));

    Js("openOtpDlg(null); 0");
    Click("btnSendOtp");
    ASSERT_TRUE(Idle());
    for (int i = 0; i < 3; ++i) {
        Type("otpCode", "111111");
        Click("btnOtpValidate");
        ASSERT_TRUE(Idle());
    }
    EXPECT_TRUE(Alerted("OTP 驗證碼錯誤!!\n驗證碼輸入錯誤已超過3次, 請重新進行憑證申請/更新。"));
    EXPECT_FALSE(Shown("divOtpValidateDlg"));
    EXPECT_FALSE(std::filesystem::exists(PfxPath()));
}

namespace {

// The program itself, logged in by its standard input as the communications program starts it.
class VantorProgramTest : public VantorPageTest {
protected:
    // Started in the gateway's installation (it finds its installation from its own file, so it
    // is copied there; the libraries it loads beside it are linked), headless; with a pictures
    // folder it closes itself once the page shows the user logged in. On a display it draws there
    // instead, as on the user's screen.
    void Start(const std::string& shots, const std::string& display = "") {
        namespace fs = std::filesystem;
        const fs::path bin = fs::path(s_gateway->Root()) / "Bin";
        fs::create_directories(bin);
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ZEL_BINARY_DIR) / "Bin")) {
            const fs::path target = bin / entry.path().filename();
            if (entry.path().filename() == "Vantor")
                fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            else if (!fs::exists(fs::symlink_status(target)))
                fs::create_symlink(entry.path(), target);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(Home()));
        env.insert("QT_QPA_PLATFORM", display.empty() ? "offscreen" : "xcb");
        if (!display.empty()) {
            env.insert("DISPLAY", QString::fromStdString(display));
            // In the sanitizer build the display's system libraries leave a few allocations at
            // exit that the leak check cannot trace (no frame of ours or theirs in the stack);
            // the program's own leaks are checked by the headless runs.
            if (env.contains("ASAN_OPTIONS"))
                env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        }
        if (shots.empty())
            env.remove("ZEL_SCREENSHOT_DIR");
        else
            env.insert("ZEL_SCREENSHOT_DIR", QString::fromStdString(shots));
        m_program.setProcessEnvironment(env);
        m_program.start(QString::fromStdString((bin / "Vantor").string()), {"--ignored"});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        m_program.write(QByteArray::fromStdString("A123456789 " + s_gateway->Password("DEMO01")));
        m_program.closeWriteChannel();
    }
    // True once it ended by itself within the time.
    bool Ended(int ms) {
        const bool ended = m_program.waitForFinished(ms);
        if (!ended) m_program.kill();
        return ended;
    }
    std::string Errors() { return m_program.readAllStandardError().toStdString(); }

    QProcess m_program;
};

} // namespace

TEST_F(VantorProgramTest, TheProgramLogsInWithItsStandardInputAndEnds) {
    NoCertificate("[Scenario]\nOtp=off\nFnStatus=00\n");
    const std::string shots = Home() + "/shots";
    std::filesystem::create_directories(shots);
    const std::string before = Log();
    Start(shots);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Ended(120000)) << Errors();
    EXPECT_EQ(m_program.exitCode(), 0) << Errors();
    EXPECT_EQ(LogLines(before, "doLogin").size(), 1u);
    const QImage picture(QString::fromStdString(shots + "/vantor.png"));
    ASSERT_FALSE(picture.isNull());
    SaveGalleryImage("VantorProgram", picture);
}

// Ctrl-C in a terminal, or the SIGTERM of run.sh's end, closes the window as its close box does:
// the program ends by itself with its own code, not killed by the signal.
TEST_F(VantorProgramTest, SigtermOrSigintClosesTheWindowAsItsUserWould) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        NoCertificate("[Scenario]\nOtp=off\nFnStatus=00\n");
        const std::string before = Log();
        Start("");
        ASSERT_FALSE(HasFatalFailure());
        // Logged in: its window and page are up.
        ASSERT_TRUE(WaitFor([&] { return !LogLines(before, "getFnStatus").empty(); }, 120000)) << Errors();
        ASSERT_EQ(::kill(pid_t(m_program.processId()), signal), 0);
        ASSERT_TRUE(Ended(60000)) << Errors();
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << Errors();
        EXPECT_EQ(m_program.exitCode(), 0) << Errors();
    }
}

// A box holds an event loop of its own, which the window's close does not end: the signal closes
// the box as its user would too, and the program still ends by itself. Seen on a display, where
// the box is a window of its own.
TEST_F(VantorProgramTest, SigtermClosesTheProgramWithABoxOpen) {
    const XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
    const XDisplayReader screen(xvfb.Display());
    ASSERT_TRUE(screen.IsOpen());
    // No certificate: once logged in, the page asks whether to apply for one.
    NoCertificate("[Scenario]\nOtp=off\nFnStatus=1\n");
    Start("", xvfb.Display());
    ASSERT_FALSE(HasFatalFailure());
    const long pid = m_program.processId();
    // The box has the window's caption (the login's progress box, shown before, has its own).
    const QString caption = QStringLiteral("Brelmont證券憑證管理");
    std::vector<XShownWindow> shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = screen.ShownWindows(pid);
            return shown.size() == 2 && shown[0].title == caption && shown[1].title == caption;
        },
        120000))
        << Errors();
    // The box over the window.
    EXPECT_LT(shown[0].geometry.width(), shown[1].geometry.width());
    EXPECT_TRUE(shown[1].geometry.contains(shown[0].geometry.center()));
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(Ended(60000)) << Errors();
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << Errors();
    EXPECT_EQ(m_program.exitCode(), 0) << Errors();
}
