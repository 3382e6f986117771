// The VM methods on the logged-in user, the server clock, the personal settings, the web IDs of
// orders and the certificate services, with the user information the main program fills and a
// stand-in certificate library loaded by the frame.

#include "FormApiFixture.h"
#include "IZelCmpr.h"
#include "ZelUserInfo.h"
#include "modules/TestCA.h"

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
    void SetUp() override {
        FormApiTest::SetUp();
        s_user = ZelUserInfo{};
        s_user.m_strUserID = s_user.m_strLoginUserID = "A123456789";
        s_user.m_strIDNo = "A123456789";
        s_user.m_strName = Big5("王小明");
        s_user.m_strLevel = "001";
        s_user.m_strUserIP = "10.0.0.7";
        s_user.m_nLoginKind = 1;
        s_user.m_nUserType = 40;
        ZelAccInfo account;
        account[ZelAccInfo::Market] = "S";
        account[ZelAccInfo::BrokerID] = "9A00";
        account[ZelAccInfo::AccntNum] = "1234567";
        account[ZelAccInfo::PersonID] = " B223456789 ";
        s_user.m_arrAccInfo.push_back(account);
        s_frame->SetZelUserInfo(&s_user);
        m_ca = TestCA();
        ASSERT_NE(m_ca, nullptr);
        *m_ca = CTestCAState{};
        m_ca->records["A123456789"] = {"A", "Y", "pwA", "certA"};
        m_ca->records["B223456789"] = {"B", "N", "pwB", "certB"};
    }
    void TearDown() override {
        FormApiTest::TearDown();
        s_frame->SetZelUserInfo(nullptr);
        std::filesystem::remove(Root() / "Config" / "ZelCA.ini");
    }
    // The stand-in certificate library, as the frame loaded it from Bin.
    static CTestCAState* TestCA() {
        s_frame->GetZelCA();
        void* library = dlopen((Root() / "Bin" / "libZelCA.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto get = library ? reinterpret_cast<PFN_ZelTestCA>(dlsym(library, "ZelTestCA")) : nullptr;
        if (library) dlclose(library);
        return get ? get() : nullptr;
    }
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

    static inline ZelUserInfo s_user;
    CTestCAState* m_ca = nullptr;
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
    // B's flag says it does not sign: the no-sign text stands in for its password.
    EXPECT_EQ(Probe(screen, passwords), "['pwA', 'BRISKO^T^UMN', 'BRISKO^T^UMN', 'BRISKO^T^UMN']");
    m_ca->records["B223456789"][1] = "n";
    m_ca->mode = "S";
    std::filesystem::create_directories(Root() / "Config");
    std::ofstream(Root() / "Config" / "ZelCA.ini") << "[CA]\nNoSignPassword=NOSIGN\n";
    EXPECT_EQ(Probe(screen, passwords), "['pwA', 'NOSIGN', 'NOSIGN', 'NOSIGN']");
    // A mode that signs every ID ignores the flag.
    m_ca->mode = "K";
    EXPECT_EQ(Probe(screen, passwords), "['pwA', 'pwB', 'pwB', 'pwB']");

    m_ca->checkResult = 3;
    EXPECT_EQ(Probe(screen, "[CheckCAPasswd('A', '', 'x'), CheckCAPasswd('A', 'missing', 'x'), "
                            "CheckCAPasswd('A', 'c1', 'x'), ChangeCAPasswd('a', 'b', 'c', 'd')]"),
              "[-5, -7, 3, 1]");
    EXPECT_EQ(m_ca->log, std::vector<std::string>{"change a,b,c,d"});
    EXPECT_EQ(Probe(screen, "GetCAPasswdByID()"), "TypeError: bad argument type for built-in operation");
}

TEST_F(UserApiTest, CaRecordsReadMergedAndReplaced) {
    Screen screen = OpenTexts({"ID", "V1", "V2", "V3", "V4", "V5"});
    const char* list = "'V1,V2,V3,V4'";
    Fill(screen, "ID", {" A123456789 ", "C3"});
    Fill(screen, "V3", {"old3", "old3"});
    Fill(screen, "V4", {"old4", "old4"});
    // Read: only IDs with a record fill their row.
    EXPECT_EQ(Probe(screen, std::string("ProcessCAInfo(1, 'ID', ") + list + ")"), "1");
    EXPECT_EQ(ItemsOf(screen, "V3"), (std::vector<std::string>{"pwA", "old3"}));
    EXPECT_EQ(ItemsOf(screen, "V4"), (std::vector<std::string>{"certA", "old4"}));

    // Merge: a stored ID keeps its password, a new one takes the row's (trimmed).
    Fill(screen, "V1", {" A2 ", " C "});
    Fill(screen, "V2", {"N", "Y"});
    Fill(screen, "V3", {"x", " pwC "});
    Fill(screen, "V4", {"x", "certC"});
    EXPECT_EQ(Probe(screen, std::string("ProcessCAInfo(2, 'ID', ") + list + ")"), "1");
    EXPECT_EQ(m_ca->records["A123456789"], (IZelCA::CARecord{"A2", "N", "pwA", "certA"}));
    EXPECT_EQ(m_ca->records["C3"], (IZelCA::CARecord{"C", "Y", "pwC", "certC"}));
    EXPECT_EQ(ItemsOf(screen, "V3"), (std::vector<std::string>{"pwA", "pwC"}));

    // Merge with the take-new flag of each row.
    Fill(screen, "V3", {" new ", "newC"});
    Fill(screen, "V5", {"1", "0"});
    EXPECT_EQ(Probe(screen, "ProcessCAInfo(3, 'ID', 'V1,V2,V3,V4,V5')"), "1");
    EXPECT_EQ(m_ca->records["A123456789"][2], "new");
    EXPECT_EQ(m_ca->records["C3"][2], "pwC");

    // Replace all: the stored ID the list leaves out is gone.
    EXPECT_EQ(Probe(screen, std::string("ProcessCAInfo(4, 'ID', ") + list + ")"), "1");
    EXPECT_EQ(m_ca->records.count("B223456789"), 0u);
    EXPECT_EQ(m_ca->records.size(), 2u);

    m_ca->acceptRecords = false;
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

TEST_F(UserApiTest, SigningWithTheUsersCertificate) {
    Screen screen = OpenTexts({"ACC", "ID", "TXT", "OUT"});
    Fill(screen, "ACC", {"S9A001234567"});
    Fill(screen, "ID", {"A123456789"});
    Fill(screen, "TXT", {"order"});
    m_ca->signStatus = 0;
    EXPECT_EQ(Probe(screen, "GetCaDataByID('ID', 'TXT', 'OUT')"), "0");
    EXPECT_EQ(ItemsOf(screen, "OUT"), std::vector<std::string>{"10A1234567895order"});
    // By account: the account's owner signs.
    EXPECT_EQ(Probe(screen, "GetCaData('ACC', 'TXT', 'OUT')"), "0");
    EXPECT_EQ(ItemsOf(screen, "OUT"), std::vector<std::string>{"10B2234567895order"});
    EXPECT_EQ(m_ca->signature, "");

    // The broker's staff do not sign.
    m_ca->log.clear();
    s_user.m_nLoginKind = 2;
    EXPECT_EQ(Probe(screen, "[GetCaData('ACC', 'TXT', 'OUT'), GetCaDataByID('ID', 'TXT', 'OUT')]"), "[1, 1]");
    EXPECT_TRUE(m_ca->log.empty());

    Fill(screen, "TXT", {});
    EXPECT_EQ(Probe(screen, "GetCaDataByID('ID', 'TXT', 'OUT')"), "None");
    EXPECT_EQ(Probe(screen, "GetCaData('ACC', 'TXT', 'NO')"), "RuntimeError: [NO] Formvar not found");
    Fill(screen, "TXT", {"order"});
    s_frame->SetZelUserInfo(nullptr);
    EXPECT_EQ(Probe(screen, "GetCaDataByID('ID', 'TXT', 'OUT')"), "0");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{Big5("無法取得使用者資訊")});
    EXPECT_TRUE(m_ca->log.empty());
}

TEST_F(UserApiTest, OrderButtonCheckGivesItsResult) {
    Screen screen =
        OpenProbes("", "S001", "",
                   "<CONTROL TYPE=\"ZelOrderButtonProbe\" NAME=\"Ord\"><RECT>1,1,80,20</RECT></CONTROL>");
    // A button that writes no result gives 0.
    EXPECT_EQ(Probe(screen, "OrderCheckAndSetVal('Ord')"), "0");
    EXPECT_EQ(Property(screen, "Ord", "CHECKANDSETVAL"), "1");
    screen.form->GetControl("Ord")->SetPropA("ANSWER", "-3");
    EXPECT_EQ(Probe(screen, "OrderCheckAndSetVal('Ord')"), "-3");
    EXPECT_EQ(Property(screen, "Ord", "CHECKANDSETVAL"), "2");
}
