// The VM methods on the logged-in user's accounts: the list and its market filter, lookups by
// account key, edits that make the account selectors reload, the account ages of the branded
// login and the account entry of its tool bar.

#include "UserApiFixture.h"
#include "ZelGlobalMessage.h"
#include "winmsg/WinMsg.h"

namespace {
// Keys as scripts name accounts: the branch padded to 7 characters.
const std::string kStock = "S9A95   0012345";
const std::string kFutures = "F9A95   0098765";
const std::string kOption = "O1234567ABC";
} // namespace

class AccountApiTest : public UserApiTest {
protected:
    void SetUp() override {
        UserApiTest::SetUp();
        m_user.m_arrAccInfo = {Account("S", "9A95", "0012345", "王小明"), Account("F", "9A95", "0098765", "李大同"),
                               Account("O", "1234567", "ABC", "陳")};
        m_user.m_arrAccInfo[0][ZelAccInfo::PersonID] = "A123456789";
        m_user.m_arrAccInfo[0][ZelAccInfo::BankAccnt] = "812-0001";
        m_user.m_arrAccInfo[0][ZelAccInfo::DayTrade] = "Y";
        m_main.hwnd = m_window.GetHwnd();
    }
    // The global messages the main window received: "<target>=<value>".
    std::vector<std::string> m_messages;
    CMsgWindow m_window{[this](const CMsg& msg) -> int64_t {
        std::string target, value;
        if (msg.message == UM_GLOBAL_MESSAGE && zel::UnpackGlobalMessage(msg.data, target, value))
            m_messages.push_back(target + "=" + value);
        return 0;
    }};
};

TEST_F(AccountApiTest, AccountListFollowsTheMarketFilter) {
    Screen screen = OpenVars({"A"});
    EXPECT_EQ(Probe(screen, "LoadAccountList('A')"), "3");
    EXPECT_EQ(Items(screen, "A"), (std::vector<std::string>{kStock, kFutures, kOption}));
    EXPECT_EQ(Probe(screen, "LoadAccountList('A', 'F')"), "1");
    EXPECT_EQ(Items(screen, "A"), std::vector<std::string>{kFutures});
    EXPECT_EQ(Probe(screen, "LoadAccountList('A', '')"), "3");
    EXPECT_EQ(Probe(screen, "LoadAccountList('A', 'G')"), "0");
    EXPECT_EQ(Probe(screen, "LoadAccountList('B')"), "RuntimeError: [B] Formvar not found");
    // Without a logged-in user the variable keeps what it held.
    Fill(screen, "A", {"x", "y"});
    s_frame->SetZelUserInfo(nullptr);
    EXPECT_EQ(Probe(screen, "LoadAccountList('A')"), "2");
    EXPECT_EQ(Items(screen, "A"), (std::vector<std::string>{"x", "y"}));
}

TEST_F(AccountApiTest, LookupsByAccountKey) {
    Screen screen = OpenVars({"K", "B"});
    const struct {
        std::string expression;
        std::string expected;
    } cases[] = {
        {"GetBankAccount('" + kStock + "')", "'812-0001'"},
        {"GetIDNumByAcc('" + kStock + "')", "'A123456789'"},
        {"GetDayTradeByAcc('" + kStock + "')", "'Y'"},
        // An unknown account, and the key without the branch padding, which is another text.
        {"GetBankAccount('S0000000')", "''"},
        {"GetIDNumByAcc('S9A950012345')", "''"},
        {"GetDayTradeByAcc('X')", "'N'"},
        {"GetDayTradeByAcc('" + kFutures + "')", "''"},
        {"GetAccountList()", "[('S9A950012345', '王小明'), ('F9A950098765', '李大同'), ('O1234567ABC', '陳')]"},
        {"GetBankAccount()", "TypeError: bad argument type for built-in operation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(screen, c.expression), c.expected) << c.expression;

    Fill(screen, "K", {"nobody", kStock});
    EXPECT_EQ(Probe(screen, "[CheckAccount('K'), LoadBankAccount('K', 'B')]"), "[1, 2]");
    EXPECT_EQ(Items(screen, "B"), (std::vector<std::string>{"", "812-0001"}));
    Fill(screen, "K", {"nobody"});
    EXPECT_EQ(Probe(screen, "[CheckAccount('K'), LoadBankAccount('K', 'B')]"), "[0, 0]");

    // The mobile user type sees no bank accounts.
    m_user.m_nUserType = 50;
    Fill(screen, "K", {kStock});
    EXPECT_EQ(Probe(screen, "[GetBankAccount('" + kStock + "'), LoadBankAccount('K', 'B')]"), "['', 0]");

    s_frame->SetZelUserInfo(nullptr);
    for (const char* expression : {"GetBankAccount('x')", "GetAccountList()", "CheckAccount('K')"})
        EXPECT_EQ(Probe(screen, expression), "RuntimeError: ZelUserInfo not found") << expression;
}

TEST_F(AccountApiTest, EditsChangeTheListAndReloadTheSelectors) {
    Screen screen = OpenVars({"K", "N"});
    EXPECT_EQ(Probe(screen, "AddToAccountList(' B222 ', 'S', '1111', '7777', ' 新戶 ')"), "1");
    ASSERT_EQ(m_user.m_arrAccInfo.size(), 4u);
    const ZelAccInfo& added = m_user.m_arrAccInfo.back();
    EXPECT_EQ(added[ZelAccInfo::PersonID], "B222");
    EXPECT_EQ(added[ZelAccInfo::AccntName], Big5("新戶"));
    EXPECT_EQ(Probe(screen, "GetIDNumByAcc('S1111   7777')"), "'B222'");
    EXPECT_EQ(Probe(screen, "AddToAccountList('only two', 'S')"), "None"); // nothing added
    EXPECT_EQ(m_user.m_arrAccInfo.size(), 4u);

    // Names found once stay known after their account is gone.
    Fill(screen, "K", {kFutures, "unknown", "S1111   7777"});
    EXPECT_EQ(Probe(screen, "LoadAccountName('K', 'N')"), "3");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"李大同", "", "新戶"}));
    Fill(screen, "K", {kFutures, "S1111   7777", "unknown"});
    EXPECT_EQ(Probe(screen, "DelFromAccountList('K')"), "0");
    EXPECT_EQ(Probe(screen, "GetAccountList()"), "[('S9A950012345', '王小明'), ('O1234567ABC', '陳')]");
    EXPECT_EQ(Probe(screen, "LoadAccountName('K', 'N')"), "2");
    EXPECT_EQ(Items(screen, "N"), (std::vector<std::string>{"李大同", "新戶"}));
    EXPECT_EQ(m_messages, (std::vector<std::string>{"ZelAccountCtrl.RELOAD=1", "ZelAccountCtrl.RELOAD=4"}));

    EXPECT_EQ(Probe(screen, "RemoveAllAccount()"), "1");
    EXPECT_TRUE(m_user.m_arrAccInfo.empty());
    s_frame->SetZelUserInfo(nullptr);
    EXPECT_EQ(Probe(screen, "RemoveAllAccount()"), "0");
    EXPECT_EQ(Probe(screen, "AddToAccountList('1', 'S', '2', '3', '4')"), "RuntimeError: ZelUserInfo not found");
}

TEST_F(AccountApiTest, AccountAgeOfTheBrandedLoginOnly) {
    Screen screen = OpenVars({});
    ZelAccInfo older = Account("S", "9A95", "0012345", "王小明");
    older[ZelAccInfo::Age] = "3";
    older[ZelAccInfo::Aging] = "30";
    m_user.m_arrAccInfo.insert(m_user.m_arrAccInfo.begin(), older);
    // The last account (the option account) has an empty age: no match for another key.
    const std::string age = "GetAccountAge('" + kStock + "')";
    EXPECT_EQ(Probe(screen, age), "None");
    m_user.m_nLoginKind = 2;
    // The later record of the key has no aging: it stands for the account.
    EXPECT_EQ(Probe(screen, age), "None");
    m_user.m_arrAccInfo[1][ZelAccInfo::Age] = "5";
    m_user.m_arrAccInfo[1][ZelAccInfo::Aging] = "60";
    EXPECT_EQ(Probe(screen, "[" + age + ", GetAccountAge('" + kOption + "'), GetAccountAge('x')]"),
              "[['60', '5'], None, None]");
}

TEST_F(AccountApiTest, BrandedToolBarEntry) {
    Screen screen = OpenVars({});
    EXPECT_EQ(Probe(screen, "UpdateDKSUserInfo('a,b,c,d,e,f,g')"), "0");
    EXPECT_EQ(Probe(screen, "UpdateDKSUserInfo('" + kStock + ",王,x,y')"), "1");
    EXPECT_EQ(Probe(screen, "SetDKSUserInfoByAccnt('" + kFutures + "')"), "None");
    EXPECT_EQ(m_toolBars->log,
              (std::vector<std::string>{"bar3 reload " + kStock + "|" + Big5("王") + "|x|y||",
                                        "bar3 select " + kFutures}));
}
