// The VM methods on the logged-in user, the server clock, the personal settings, the web IDs of
// orders and the certificate services, with the user information the main program fills and the
// real certificate library loaded by the frame; the certificate password screen as shipped.

#include "CaSettings/CaSettings.h"
#include "FormApiFixture.h"
#include "IZelCA.h"
#include "IZelCmpr.h"
#include "IZelFormDlg.h"
#include "TestPfx.h"
#include "ZelCommon/script/SecretVault.h"
#include "ZelUserInfo.h"
#include "usersecret/UserSecret.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <regex>

namespace {
// The main program's clock and personal settings.
class CSettingsMain : public CScreensDouble {
public:
    std::string GetServerDate() override { return "20261214"; }
    std::string GetServerTime() override { return "09:05:07"; }
    std::string GetStockAlert() override { return "Y"; }
    std::string GetSpeed() override { return "2"; }
    std::string GetGroup() override { return "03"; }
    std::string GetAccFlag() override { return "1"; }
    std::string GetAccountF() override { return "F0001234"; }
    std::string GetColor() override { return "Def3"; }
    std::string GetDksCTIStockForm() override { return "1101"; }
    std::string GetDksCTIFutureForm() override { return "2101"; }
    std::string GetDksCTISubBrokerForm() override { return "2102"; }
};
} // namespace

class UserApiTest : public FormApiTest {
protected:
    static constexpr const char* kPassword = "Right-Pass1";
    static void SetUpTestSuite() {
        FormApiTest::SetUpTestSuite();
        // A certificate of each ID in a folder of its own, as the broker's CA issues them.
        static const testpfx::Authority authority(testpfx::KeyType::Rsa);
        for (const char* id : {"A123456789", "B223456789"}) {
            const testpfx::Identity identity = authority.IssueIdentity(testpfx::UserSpec(id));
            std::filesystem::create_directories(CertFolder(id));
            ASSERT_TRUE(testpfx::WriteBytes(CertFolder(id) + "/Brelmont.pfx",
                                            testpfx::PfxBytes(kPassword, {&identity})));
        }
    }
    void SetUp() override {
        FormApiTest::SetUp();
        // The user's secret that seals edca.dat lies in the test's tree.
        ::setenv("XDG_CONFIG_HOME", (Root() / "config").c_str(), 1);
        CUserSecret::Reset();
        std::filesystem::create_directories(Root() / "Data" / "UserDef");
        s_user = ZelUserInfo{};
        s_user.m_strUserID = s_user.m_strLoginUserID = "A123456789";
        s_user.m_strIDNo = "A123456789";
        s_user.m_strName = Big5("王小明");
        s_user.m_strLevel = "001";
        s_user.m_strUserIP = "10.0.0.7";
        s_user.m_nLoginKind = 1;
        s_user.m_nUserType = 40;
        s_user.m_strCAFlag = "I";
        ZelAccInfo account;
        account[ZelAccInfo::Market] = "S";
        account[ZelAccInfo::BrokerID] = "9A00";
        account[ZelAccInfo::AccntNum] = "1234567";
        account[ZelAccInfo::PersonID] = " B223456789 ";
        s_user.m_arrAccInfo.push_back(account);
        // The records as the login and the stored passwords make them.
        s_user.m_mapCAInfo = {{"A123456789", {"A", "Y", "pwA", CertFolder("A123456789")}},
                              {"B223456789", {"B", "N", "pwB", CertFolder("B223456789")}}};
        s_frame->SetZelUserInfo(&s_user);
        Reload();
    }
    void TearDown() override {
        FormApiTest::TearDown();
        s_frame->UnloadZelCA();
        s_frame->SetZelUserInfo(nullptr);
        std::filesystem::remove(CCaSettings::FilePath("A123456789"));
        std::filesystem::remove(Root() / "Config" / "ZelCA.ini");
        ::unsetenv("XDG_CONFIG_HOME");
        CUserSecret::Reset();
    }
    // The certificate library loaded again, as at the next login: it reads the user's records.
    static IZelCA& Reload() {
        s_frame->UnloadZelCA();
        return *s_frame->GetZelCA();
    }
    static std::string CertFolder(const char* id) { return (Root() / "certs" / id).string(); }
    Screen OpenTexts(const std::vector<std::string>& names, const std::string& controls = "") {
        std::string variables;
        for (const std::string& name : names)
            variables += "<FORMVAR TYPE=\"5\" LEN=\"4\">" + name + "</FORMVAR>";
        return OpenProbes("", "S001", variables, controls);
    }
    static void Fill(const Screen& screen, const char* name, const std::vector<std::string>& items) {
        IZelFormVar& variable = *screen.form->GetFormVar(name);
        variable.RemoveAll();
        for (size_t i = 0; i < items.size(); ++i)
            variable.SetStr(items[i], static_cast<int>(i));
    }
    static std::vector<std::string> ItemsOf(const Screen& screen, const char* name) {
        return Items(*screen.form->GetFormVar(name));
    }
    // The text with each password handle in it replaced by what it redeems.
    static std::string Redeemed(const std::string& text) {
        static const std::regex handle("SV#[0-9a-f]{32}");
        std::string result;
        auto last = text.cbegin();
        for (std::sregex_iterator it(text.begin(), text.end(), handle), end; it != end; ++it) {
            result.append(last, text.cbegin() + it->position()) += CSecretVault::Redeem(it->str());
            last = text.cbegin() + it->position() + it->length();
        }
        return result.append(last, text.cend());
    }
    static std::vector<std::string> Redeemed(std::vector<std::string> texts) {
        for (std::string& text : texts)
            text = Redeemed(text);
        return texts;
    }
    static IZelCA::CARecord Record(const char* id) {
        IZelCA::CARecord record;
        s_frame->GetZelCA()->GetUserCAInfo(id, record);
        return record;
    }

    static inline ZelUserInfo s_user;
};

TEST_F(UserApiTest, IdentityEditionAndRightsOfTheUser) {
    Screen screen = OpenProbes();
    EXPECT_EQ(Probe(screen, "[GetUserID(), GetOrgUserID(), GetUserIDNo(), GetUserName(), GetUserLevel(), "
                            "GetUserIP(), GetUserPasswd('ignored')]"),
              "['A123456789', 'A123456789', 'A123456789', '王小明', '001', '10.0.0.7', '']");
    const char* editions =
        "[IsHTS(), IsDKS(), GetUserType(), IsLITE(), IsHTS_FU(), IsHTS_ST(), IsHTS_lite(), "
        "IsNET(), IsVIP(), IsMVS(), IsQuickline(), IsOffLine()]";
    EXPECT_EQ(Probe(screen, editions), "[1, 0, 40, 1, 0, 0, 0, 0, 0, 0, 0, 0]");
    s_user.m_nLoginKind = 2;
    s_user.m_nUserType = 60;
    s_user.m_dwRight[0] = ZelUserInfo::kOfflineStart | 0x3;
    EXPECT_EQ(Probe(screen, editions), "[0, 1, 60, 0, 0, 0, 0, 0, 0, 0, 1, 1]");

    // The client's copy of the ID changes; the login's ID stays.
    EXPECT_EQ(Probe(screen, "ChangeUserID('Z999')"), "1");
    EXPECT_EQ(Probe(screen, "[GetUserID(), GetOrgUserID()]"), "['Z999', 'A123456789']");

    s_frame->SetZelUserInfo(nullptr);
    EXPECT_EQ(
        Probe(screen, "[GetUserID(), GetUserName(), GetUserType(), IsDKS(), IsOffLine(), ChangeUserID('Q')]"),
        "['', '', 0, 0, 0, 0]");
}

TEST_F(UserApiTest, ServerClockAndPersonalSettingsFromTheMainProgram) {
    CSettingsMain main;
    s_frame->SetMainWindow(&main);
    Screen screen = OpenProbes();
    const char* settings =
        "[GetServerDate(), GetServerTime(), GetFOOctFlag(), GetSpeedFlag(), GetGroupFlag(), "
        "GetAccFlag(), GetFOAccount(), GetDksCTIStockForm(), GetDksCTIFutureForm(), "
        "GetDksCTISubBrokerForm(), GetColor()]";
    EXPECT_EQ(Probe(screen, settings),
              "['20261214', '090507', 'Y', '2', '03', '1', 'F0001234', '1101', '2101', '2102', 'Def3']");
    s_frame->SetMainWindow(nullptr);
    EXPECT_EQ(Probe(screen, settings), "['', '', ' ', '0', '99', '0', '', '6780', '6780', '6740', 'Def1']");
    EXPECT_EQ(Probe(screen, "IsAutoOrderGrade()"), "0");
}

TEST_F(UserApiTest, WebIdsFromThePackedOrderFile) {
    const std::filesystem::path data = Root() / "Data";
    Screen screen = OpenProbes();
    const char* ids = "[GetWebID('S'), GetWebID('F'), GetWebID('s'), GetWebID('X')]";
    // Without the file: the built-in IDs.
    EXPECT_EQ(Probe(screen, ids), "['150', 'P', '', '']");

    const std::filesystem::path xml = Root() / "Temp" / "orderinfo.xml";
    std::ofstream(xml) << "<Source><wid>210</wid><FUO>X</FUO><Fuo>Q</Fuo><OTHER>1</OTHER></Source>";
    ASSERT_NE(s_frame->GetZelCmpr()->EncodeFile((data / "orderinfo.fgx").c_str(), xml.c_str(),
                                                kZelCmprLocalVersion, 1),
              0);
    EXPECT_EQ(Probe(screen, ids), "['210', 'Q', '', '']");
    // An element left out is empty; a plain XML beside the packed file hides it.
    std::ofstream(xml) << "<Source><FUO>Q</FUO></Source>";
    s_frame->GetZelCmpr()->EncodeFile((data / "orderinfo.fgx").c_str(), xml.c_str(), kZelCmprLocalVersion, 1);
    EXPECT_EQ(Probe(screen, ids), "['', 'Q', '', '']");
    std::filesystem::copy_file(xml, data / "orderinfo.xml");
    EXPECT_EQ(Probe(screen, ids), "['150', 'P', '', '']");
    std::filesystem::remove(data / "orderinfo.xml");
    std::filesystem::remove(data / "orderinfo.fgx");
}

TEST_F(UserApiTest, CertificatePasswordsByIdAndAccount) {
    Screen screen = OpenProbes();
    const char* passwords = "[GetCAPasswdByID('A123456789'), GetCAPasswdByID('B223456789'), "
                            "GetCAPasswdByAcc('S9A001234567'), GetCAPasswdByAcc('s9a001234567')]";
    // Per-ID flags: B's says it does not sign, so the no-sign text stands in for its password.
    // The script sees a password only as a handle of its screen.
    const std::string given = Probe(screen, passwords);
    EXPECT_EQ(given.find("pwA"), std::string::npos) << given;
    EXPECT_EQ(Redeemed(given), "['pwA', 'BRISKO^T^UMN', 'BRISKO^T^UMN', 'BRISKO^T^UMN']");
    std::filesystem::create_directories(Root() / "Config");
    std::ofstream(Root() / "Config" / "ZelCA.ini") << "[CA]\nNoSignPassword=NOSIGN\n";
    EXPECT_EQ(Redeemed(Probe(screen, passwords)), "['pwA', 'NOSIGN', 'NOSIGN', 'NOSIGN']");
    // A mode that signs every ID ignores the flag.
    s_user.m_strCAFlag = "Y";
    EXPECT_EQ(Redeemed(Probe(screen, passwords)), "['pwA', 'pwB', 'pwB', 'pwB']");

    // The password is tried on the certificate in the folder given.
    const std::string folder = CertFolder("A123456789");
    EXPECT_EQ(Probe(screen, "[CheckCAPasswd('A123456789', '', 'x'), CheckCAPasswd('A123456789', r'" +
                                (Root() / "certs").string() + "', 'x'), CheckCAPasswd('A123456789', r'" +
                                folder + "', 'wrong-pass'), CheckCAPasswd(' A123456789 ', r'" + folder +
                                "', '" + kPassword + "')]"),
              "[-5, -7, 5208, 0]");
    // The handle of a stored password opens the certificate; once its screen is gone it is dead.
    s_user.m_mapCAInfo["A123456789"][2] = kPassword;
    const std::string check = "CheckCAPasswd('A123456789', r'" + folder + "', GetCAPasswdByID('A123456789'))";
    EXPECT_EQ(Probe(screen, check), "0");
    Screen other = OpenProbes();
    const std::string handle = Probe(other, "GetCAPasswdByID('A123456789')");
    ASSERT_EQ(Redeemed(handle), "'" + std::string(kPassword) + "'");
    Close(other);
    EXPECT_EQ(Redeemed(handle), "''");
    EXPECT_EQ(Probe(screen, "CheckCAPasswd('A123456789', r'" + folder + "', " + handle + ")"), "5208");
    EXPECT_EQ(Probe(screen, "ChangeCAPasswd('a', 'b', 'c', 'd')"), "1");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{Big5("不支援變更憑證密碼")});
    EXPECT_EQ(Probe(screen, "GetCAPasswdByID()"), "TypeError: bad argument type for built-in operation");

    // Without the certificate library's user every service answers as without a library.
    s_frame->SetZelUserInfo(nullptr);
    Reload();
    EXPECT_EQ(Probe(screen, "[GetCAPasswdByID('A123456789'), CheckCAPasswd('A123456789', '', 'x')]"),
              "['', -5]");
}

TEST_F(UserApiTest, CaRecordsReadMergedAndReplaced) {
    Screen screen = OpenTexts({"ID", "V1", "V2", "V3", "V4", "V5"});
    const char* list = "'V1,V2,V3,V4'";
    Fill(screen, "ID", {" A123456789 ", "C3"});
    Fill(screen, "V3", {"old3", "old3"});
    Fill(screen, "V4", {"old4", "old4"});
    // Read: only IDs with a record fill their row.
    EXPECT_EQ(Probe(screen, std::string("ProcessCAInfo(1, 'ID', ") + list + ")"), "1");
    EXPECT_NE(ItemsOf(screen, "V3")[0], "pwA");
    EXPECT_EQ(Redeemed(ItemsOf(screen, "V3")), (std::vector<std::string>{"pwA", "old3"}));
    EXPECT_EQ(ItemsOf(screen, "V4"), (std::vector<std::string>{CertFolder("A123456789"), "old4"}));

    // Merge: a stored ID keeps its password, a new one takes the row's (trimmed).
    Fill(screen, "V1", {" A2 ", " C "});
    Fill(screen, "V2", {"N", "Y"});
    Fill(screen, "V3", {"x", " pwC "});
    Fill(screen, "V4", {"x", "certC"});
    EXPECT_EQ(Probe(screen, std::string("ProcessCAInfo(2, 'ID', ") + list + ")"), "1");
    EXPECT_EQ(Record("A123456789"), (IZelCA::CARecord{"A2", "N", "pwA", CertFolder("A123456789")}));
    EXPECT_EQ(Record("C3"), (IZelCA::CARecord{"C", "Y", "pwC", "certC"}));
    EXPECT_EQ(Redeemed(ItemsOf(screen, "V3")), (std::vector<std::string>{"pwA", "pwC"}));

    // Merge with the take-new flag of each row; a handle stands for its password.
    Fill(screen, "V3", {" " + ItemsOf(screen, "V3")[1] + " ", "newC"});
    Fill(screen, "V5", {"1", "0"});
    EXPECT_EQ(Probe(screen, "ProcessCAInfo(3, 'ID', 'V1,V2,V3,V4,V5')"), "1");
    EXPECT_EQ(Record("A123456789")[2], "pwC");
    EXPECT_EQ(Record("C3")[2], "pwC");
    // The library saved them: loaded again at the next login, it has them back.
    s_user.m_mapCAInfo = {{"A123456789", {"", "Y", "", ""}}, {"C3", {"", "Y", "", ""}}};
    Reload();
    EXPECT_EQ(Record("A123456789")[2], "pwC");

    // Replace all: the stored ID the list leaves out is gone.
    s_user.m_mapCAInfo["B223456789"] = {"B", "N", "", ""};
    EXPECT_EQ(Probe(screen, std::string("ProcessCAInfo(4, 'ID', ") + list + ")"), "1");
    IZelCA::CARecord left;
    EXPECT_FALSE(s_frame->GetZelCA()->GetUserCAInfo("B223456789", left));
    EXPECT_EQ(s_user.m_mapCAInfo.size(), 2u);

    // A library without the user takes nothing.
    s_frame->SetZelUserInfo(nullptr);
    Reload();
    EXPECT_EQ(Probe(screen, std::string("ProcessCAInfo(2, 'ID', ") + list + ")"), "-1");
    const struct {
        std::string call;
        std::string expected;
    } errors[] = {
        {"ProcessCAInfo(5, 'ID', 'V1,V2,V3,V4')", "-1"},
        {"ProcessCAInfo(1, 'ID', 'V1,V2,V3')",
         "RuntimeError: ProcessCAInfo mode 1 needs 4 form variables, got 3"},
        {"ProcessCAInfo(3, 'ID', 'V1,V2,V3,V4')",
         "RuntimeError: ProcessCAInfo mode 3 needs 5 form variables, got 4"},
        {"ProcessCAInfo(1, 'ID', 'V1,NO,V3,V4')", "RuntimeError: [NO] Formvar not found"},
        {"ProcessCAInfo(1, 'NO', 'V1')", "RuntimeError: [NO] Formvar not found"},
    };
    for (const auto& c : errors)
        EXPECT_EQ(Probe(screen, c.call), c.expected) << c.call;
}

// The fields of a signature block (four-digit lengths); empty when the block is out of form.
std::vector<std::string> BlockFields(const std::string& block) {
    std::vector<std::string> fields;
    for (size_t at = 0; at < block.size();) {
        if (block.size() - at < 4) return {};
        const size_t length = std::stoul(block.substr(at, 4));
        if (block.size() - at - 4 < length) return {};
        fields.push_back(block.substr(at + 4, length));
        at += 4 + length;
    }
    return fields;
}

TEST_F(UserApiTest, SigningWithTheUsersCertificate) {
    s_user.m_strCAFlag = "Y";
    s_user.m_mapCAInfo["A123456789"][2] = kPassword;
    s_user.m_mapCAInfo["B223456789"] = {"B", "Y", kPassword, CertFolder("B223456789")};
    Reload();
    Screen screen = OpenTexts({"ACC", "ID", "TXT", "OUT"});
    Fill(screen, "ACC", {"S9A001234567"});
    Fill(screen, "ID", {"A123456789"});
    Fill(screen, "TXT", {"order"});
    // The signers are prepared in the background: -1 until then.
    std::string status = "-1";
    for (int i = 0; i < 400 && status == "-1"; ++i) {
        status = Probe(screen, "GetCaDataByID('ID', 'TXT', 'OUT')");
        if (status == "-1") QTest::qWait(25);
    }
    ASSERT_EQ(status, "3");
    std::vector<std::string> fields = BlockFields(ItemsOf(screen, "OUT").at(0));
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_FALSE(fields[1].empty());
    EXPECT_EQ(fields[3], "A123456789");
    // By account: the account's owner signs, once prepared too.
    status = "-1";
    for (int i = 0; i < 400 && status == "-1"; ++i) {
        status = Probe(screen, "GetCaData('ACC', 'TXT', 'OUT')");
        if (status == "-1") QTest::qWait(25);
    }
    ASSERT_EQ(status, "3");
    fields = BlockFields(ItemsOf(screen, "OUT").at(0));
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[3], "B223456789");
    EXPECT_EQ(s_frame->GetZelCA()->GetSignature(), "");

    // The broker's staff do not sign: the output is left alone.
    Fill(screen, "OUT", {"untouched"});
    s_user.m_nLoginKind = 2;
    EXPECT_EQ(Probe(screen, "[GetCaData('ACC', 'TXT', 'OUT'), GetCaDataByID('ID', 'TXT', 'OUT')]"), "[1, 1]");
    EXPECT_EQ(ItemsOf(screen, "OUT"), std::vector<std::string>{"untouched"});

    Fill(screen, "TXT", {});
    EXPECT_EQ(Probe(screen, "GetCaDataByID('ID', 'TXT', 'OUT')"), "None");
    EXPECT_EQ(Probe(screen, "GetCaData('ACC', 'TXT', 'NO')"), "RuntimeError: [NO] Formvar not found");
    Fill(screen, "TXT", {"order"});
    s_frame->SetZelUserInfo(nullptr);
    EXPECT_EQ(Probe(screen, "GetCaDataByID('ID', 'TXT', 'OUT')"), "0");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{Big5("無法取得使用者資訊")});
    EXPECT_EQ(ItemsOf(screen, "OUT"), std::vector<std::string>{"untouched"});
}

// The order button of a screen runs every check of a send without sending; the result is read
// once.
TEST_F(UserApiTest, OrderButtonCheckGivesItsResult) {
    const std::vector<std::pair<std::string, std::string>> bound = {
        {"ACCOUNT_IN", "ACC"}, {"PWD_IN", "PWD"},       {"CODE_IN", "COD"},      {"ORDSEC_IN", "SEC"},
        {"MARKET_IN", "MKT"},  {"ORDTYPE_IN", "TYP"},   {"ORDCOND_IN", "CON"},   {"PRICETYPE_IN", "PRT"},
        {"PRICE_IN", "PRC"},   {"QUANTITY_IN", "QTY"},  {"ORDCNT_IN_AUTO", "CNT"}};
    std::string variables, button = "<CONTROL TYPE=\"ZelOrderBtn\" NAME=\"Ord\"><RECT>1,1,80,20</RECT>";
    for (const auto& [property, variable] : bound) {
        variables += "<FORMVAR TYPE=\"5\" LEN=\"16\">" + variable + "</FORMVAR>";
        button += "<" + property + ">EXFORMVAR." + variable + "</" + property + ">";
    }
    // The check's "code,line" reaches the screen's ORDSENDBEFORE function.
    Screen screen = OpenProbes("def OnBefore(code, line):\n    global checked\n    checked = (code, line)\n", "S001",
                               variables, button + "<EVENT NAME=\"ORDSENDBEFORE\">OnBefore</EVENT></CONTROL>");
    const std::vector<std::pair<const char*, const char*>> order = {
        {"ACC", "S9A001234567"}, {"PWD", ""}, {"COD", "2330  "}, {"SEC", "01"}, {"MKT", "S"},   {"TYP", "0"},
        {"CON", "0"},            {"PRT", "LMT"}, {"PRC", "1450"}, {"QTY", "2"}};
    for (const auto& [variable, value] : order)
        Fill(screen, variable, {value});
    EXPECT_EQ(Probe(screen, "OrderCheckAndSetVal('Ord')"), "1");
    EXPECT_EQ(Global(screen.script, "checked"), "('0', '0')");
    EXPECT_EQ(ItemsOf(screen, "CNT"), std::vector<std::string>{"001"});
    EXPECT_EQ(Property(screen, "Ord", "RESULT_CHECKANDSETVAL"), "0");
    // A line the input check refuses.
    Fill(screen, "QTY", {"0"});
    EXPECT_EQ(Probe(screen, "OrderCheckAndSetVal('Ord')"), "0");
    EXPECT_EQ(Global(screen.script, "checked"), "('7', '0')");
    // No such button.
    EXPECT_EQ(Probe(screen, "OrderCheckAndSetVal('Nope')"), "0");
}

// The order button's notices and warnings as it shows them: the order summary it hands in fills
// the form; OK answers 1 and Cancel 0, which is all the order road reads.
TEST_F(UserApiTest, OrderNoticesShowTheOrderTheyAreAbout) {
    const std::vector<std::string> summary = {"ORS|01", "ACC|S9A95   0012345", "QTY|50", "PRC|0.000000", "TYP|0",
                                              "CON|0",  "COD|TXO21800L6",  "BUS|B",  "PRT|MKT",      "TOT|1",
                                              "YCH|1"};
    auto show = [&](const std::string& form, const char* caption, const char* button, const char* picture,
                    std::string& shown) {
        std::filesystem::create_directories(Root() / "Form");
        const std::filesystem::path xml = Root() / "Temp" / form;
        std::ofstream(xml) << ReadFile(std::string(ZEL_SOURCE_DIR) + "/installation/Form/" + form);
        s_frame->GetZelCmpr()->EncodeFile((Root() / "Form" / (xml.stem().string() + ".fgx")).c_str(), xml.c_str(),
                                          kZelCmprLocalVersion, 0);
        IZelFormDlg* dialog = s_frame->CreateZelFormDlg();
        const std::vector<std::string> styles;
        if (!dialog || !dialog->Create(CEnvMgr::GetFormDir() + "/" + form, Big5(caption), s_frame, &summary, &styles))
            return -2;
        QTimer::singleShot(0, [&] {
            IZelForm* shownForm = dialog->GetForm();
            for (const char* control : {"Account", "Code", "Side", "Price", "Qty"}) {
                std::string text;
                shownForm->GetProperty(std::string(control) + ".TEXT", text);
                shown += Utf8(text) + ";";
            }
            if (picture && dialog->GetSafeHwnd()) SaveGalleryWidget(picture, *dialog->GetSafeHwnd());
            if (IZelControl* clicked = shownForm->GetControl(button))
                if (auto* widget = qobject_cast<QAbstractButton*>(clicked->GetHwnd())) widget->click();
        });
        const int result = dialog->DoModal(nullptr);
        s_frame->DestroyZelFormDlg(dialog);
        return result;
    };
    std::string shown;
    EXPECT_EQ(show("Prompt.xml", " 警語!", "OK", "Order_Prompt", shown), 1);
    EXPECT_EQ(shown, "9A95-0012345;TXO21800L6;買進;市價;50;");
    shown.clear();
    EXPECT_EQ(show("OrderWarn.xml", " 警告!", "Cancel", "Order_OrderWarn", shown), 0);
    EXPECT_EQ(shown, "9A95-0012345;TXO21800L6;買進;市價;50;");
    for (const char* form : {"Prompt_Qty.xml", "FONotify.xml", "PromptBorrow.xml", "OrderFOWarn.xml"}) {
        shown.clear();
        const std::string picture = "Order_" + std::filesystem::path(form).stem().string();
        EXPECT_EQ(show(form, " 警語!", "OK", picture.c_str(), shown), 1) << form;
        EXPECT_EQ(shown, "9A95-0012345;TXO21800L6;買進;市價;50;") << form;
    }
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{});
}

// The certificate password screen as a user works it: choose the ID, type the folder (or browse
// for it) and the password, save; a wrong password is refused and nothing is stored.
TEST_F(UserApiTest, CertificatePasswordScreenStoresAPasswordThatOpensTheCertificate) {
    ZelAccInfo own = s_user.m_arrAccInfo[0];
    own[ZelAccInfo::AccntNum] = "7654321";
    own[ZelAccInfo::PersonID] = "A123456789";
    s_user.m_arrAccInfo.push_back(own);
    s_user.m_strCAFlag = "Y";
    s_user.m_mapCAInfo = {{"A123456789", {"", "Y", "", ""}}, {"B223456789", {"", "Y", "", ""}}};
    Reload();
    auto host = std::make_unique<FormHost>();
    host->resize(480, 250);
    m_host = std::move(host);
    auto open = [&] {
        Screen screen = Open(Big5(ReadFile(std::string(ZEL_SOURCE_DIR) + "/installation/Form/3303.xml")));
        static_cast<FormHost*>(m_host.get())->form = screen.form;
        screen.form->RunOnLoad();
        m_host->show();
        QApplication::processEvents();
        return screen;
    };
    Screen screen = open();
    auto window = [&](const char* name) { return screen.form->GetControl(name)->GetHwnd(); };
    auto text = [&](const char* name) { return Utf8(Property(screen, name, "TEXT")); };
    auto type = [&](const char* name, const std::string& typed) {
        auto* edit = qobject_cast<QLineEdit*>(window(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(typed));
    };
    auto save = [&] { QTest::mouseClick(window("Save"), Qt::LeftButton); };

    // The IDs that own the user's accounts, in account order; none has a password yet.
    auto* ids = qobject_cast<QComboBox*>(window("IdNo"));
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->count(), 2);
    EXPECT_EQ(ids->itemText(0), "B223456789");
    EXPECT_EQ(ids->itemText(1), "A123456789");
    EXPECT_EQ(text("Status"), "B223456789 尚未儲存憑證密碼");
    EXPECT_TRUE(qobject_cast<QLineEdit*>(window("Password"))->echoMode() == QLineEdit::Password);
    QTest::keyClick(ids, Qt::Key_Down);
    EXPECT_EQ(text("Status"), "A123456789 尚未儲存憑證密碼");

    // The folder picker fills the folder.
    QTimer::singleShot(0, qApp, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString(CertFolder("A123456789")));
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(window("Browse"), Qt::LeftButton);
    EXPECT_EQ(text("Folder"), CertFolder("A123456789"));

    const struct {
        std::string folder, password, status;
    } refused[] = {
        {CertFolder("A123456789"), "", "請輸入憑證密碼"},
        {"", "whatever", "請選擇憑證路徑"},
        {(Root() / "certs").string(), "whatever", "憑證路徑中找不到憑證檔 Brelmont.pfx 或 certsig.p12"},
        {CertFolder("A123456789"), "wrong-pass", "憑證密碼錯誤"},
        // The certificate of another ID does not open for this one.
        {CertFolder("B223456789"), kPassword, "憑證檢查失敗"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.folder + " " + c.password);
        type("Folder", c.folder);
        type("Password", c.password);
        save();
        EXPECT_EQ(text("Status").substr(0, c.status.size()), c.status);
        EXPECT_EQ(Record("A123456789"), (IZelCA::CARecord{"", "Y", "", ""}));
    }
    EXPECT_FALSE(std::filesystem::exists(CCaSettings::FilePath("A123456789")));

    type("Folder", CertFolder("A123456789"));
    type("Password", kPassword);
    SaveGalleryWidget("Screen_3303", *m_host);
    save();
    EXPECT_EQ(text("Status"), "A123456789 憑證密碼已儲存");
    EXPECT_EQ(text("Password"), "");
    EXPECT_EQ(Record("A123456789"), (IZelCA::CARecord{"", "Y", kPassword, CertFolder("A123456789")}));
    // The ID's signer is prepared again with the stored password and signs.
    IZelCA& ca = *s_frame->GetZelCA();
    int status = -1;
    for (int i = 0; i < 400 && status == -1; ++i) {
        ca.FreeSignature();
        status = ca.SignOrder("A123456789", "order");
        if (status == -1) QTest::qWait(25);
    }
    EXPECT_EQ(status, 3);
    EXPECT_EQ(BlockFields(ca.GetSignature()).size(), 4u);
    ca.FreeSignature();

    // Reopened after the next login the screen shows the folder, never the password.
    EXPECT_TRUE(std::filesystem::exists(CCaSettings::FilePath("A123456789")));
    Close(screen);
    s_user.m_mapCAInfo = {{"A123456789", {"", "Y", "", ""}}, {"B223456789", {"", "Y", "", ""}}};
    Reload();
    EXPECT_EQ(Record("A123456789")[2], kPassword);
    screen = open();
    QTest::keyClick(window("IdNo"), Qt::Key_Down);
    EXPECT_EQ(text("Status"), "A123456789 已儲存憑證密碼，重新輸入可變更");
    EXPECT_EQ(text("Folder"), CertFolder("A123456789"));
    EXPECT_EQ(text("Password"), "");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{});
}

// The certificate notices as the main client opens them after login: modeless form dialogs with
// the certificate's texts as the dialog's arguments.
TEST_F(UserApiTest, CertificateNoticesNameTheCertificate) {
    auto open = [&](const char* code, const std::vector<std::string>& args, const char* picture) {
        IZelFormDlg* dialog = s_frame->CreateZelFormDlg();
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return std::string("<no dialog>");
        // The form packed into the Form folder, as the build installs it.
        std::filesystem::create_directories(Root() / "Form");
        const std::filesystem::path xml = Root() / "Temp" / (std::string(code) + ".xml");
        std::ofstream(xml) << ReadFile(std::string(ZEL_SOURCE_DIR) + "/installation/Form/" + code + ".xml");
        s_frame->GetZelCmpr()->EncodeFile((Root() / "Form" / (std::string(code) + ".fgx")).c_str(), xml.c_str(),
                                          kZelCmprLocalVersion, 0);
        const std::vector<std::string> styles;
        std::string text = "<not created>";
        if (dialog->Create(CEnvMgr::GetFormDir() + "/" + code + ".xml", Big5("通知"), s_frame, &args, &styles) &&
            dialog->DoModeless(m_host.get(), 0)) {
            QApplication::processEvents();
            dialog->GetForm()->GetProperty("Message.TEXT", text);
            if (picture && dialog->GetSafeHwnd()) SaveGalleryWidget(picture, *dialog->GetSafeHwnd());
            dialog->CloseDialog(0);
        }
        s_frame->DestroyZelFormDlg(dialog);
        return Utf8(text);
    };
    EXPECT_EQ(open("CaDelay", {"9", "A123456789", Big5("王小明"), "20250101", "20260319"}, "Screen_CaDelay"),
              "您身分證字號 A123456789（王小明）的憑證將於 9 天後到期（有效期間 2025/01/01 至 2026/03/19），"
              "請儘速更新憑證，以免影響下單。");
    EXPECT_EQ(open("CaOver", {"B223456781"}, "Screen_CaOver"), "您身分證字號 B223456781 的憑證已過期，請儘速重新申請憑證。");
    // Without its arguments a notice says nothing made up.
    EXPECT_EQ(open("CaDelay", {}, nullptr), "");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{});
}
