// The account combo's lists: the shared cache, the modes and options, the item limit, the form
// file, RELOAD and SETRELOAD, and the gallery pictures.

#include "AccountComboFixture.h"

#include <QListView>
#include <QPainter>

#include <sstream>

namespace {

// Two groups, a futures account with a sub-account, an account without a group; the TSE flag of
// 陳美玲's account is "Y".
std::vector<ZelAccInfo> Accounts() {
    return {Acc("甲組", "S", "9A95", "1234567", "王小明"),
            Acc("甲組", "F", "F029000", "0100201", "王小明", "N", "N", "N", "FF0290000100209"),
            Acc("乙組", "S", "9A95", "7654321", "陳美玲", "Y"),
            Acc("", "S", "9A96", "2234567", "林志豪", "")};
}

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

class AccountCombo : public AccountComboFixture {
protected:
    void SetUp() override {
        AccountComboFixture::SetUp();
        SetAccounts(Accounts());
    }
};

TEST_F(AccountCombo, OneEntryPerAccountCodeAndEveryRecordInItsGroup) {
    ZelUserInfo user;
    user.m_arrAccInfo = {Acc("A", "S", " 9A95 ", "0000001", "x", "N", "N", "N", "first"),
                         Acc("B", "S", "9A95", "0000001", "x", "N", "N", "N", "second"),
                         Acc("", "F", "F029000", "0000002", "y")};
    CAccountLists& lists = CAccountLists::Instance();
    lists.LoadAccounts(user);
    ASSERT_EQ(lists.m_accounts.GetSize(), 2u);
    // Blanks round the branch make the same code and label.
    EXPECT_EQ(lists.m_accounts[0].code, "S9A95   0000001");
    EXPECT_EQ(lists.m_accounts[0].label, "9A95-0000001-x");
    EXPECT_EQ(lists.m_accounts[0].subCode, "second");
    EXPECT_EQ(lists.m_accounts[0].group, "A");
    EXPECT_EQ(lists.m_arrGroup, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(lists.m_mapGroup["A"].m_arrAccInfo.size(), 1u);
    EXPECT_EQ(lists.m_mapGroup["B"].m_arrAccInfo.size(), 1u);
    // An account without a group is listed but adds no group.
    EXPECT_EQ(lists.m_accounts[1].code, "FF0290000000002");
    EXPECT_EQ(lists.m_mapGroup.size(), 2u);
}

TEST_F(AccountCombo, ModesMarketsAndOptionsChooseTheItems) {
    const struct {
        const char* properties;
        QStringList items;
    } cases[] = {
        {"<ACCOUNTTYPE>0</ACCOUNTTYPE><DATA><ACCOUNTLIST>S^F</ACCOUNTLIST></DATA>",
         {Q("9A95-1234567-王小明"), Q("F029000-0100201-王小明"), Q("9A95-7654321-陳美玲"), Q("9A96-2234567-林志豪")}},
        // Only stock accounts; the TSE option drops the flag "Y" and keeps the others, empty too.
        {"<ACCOUNTTYPE>3</ACCOUNTTYPE><DATA><ACCOUNTLIST>S</ACCOUNTLIST><OPTION>1</OPTION></DATA>",
         {Q("9A95-1234567-王小明"), Q("9A96-2234567-林志豪")}},
        {"<ACCOUNTTYPE>2</ACCOUNTTYPE><DATA><ACCOUNTLIST>S</ACCOUNTLIST></DATA>", {Q("全部"), Q("甲組"), Q("乙組")}},
        {"<ACCOUNTTYPE>4</ACCOUNTTYPE><DATA><ACCOUNTLIST>S</ACCOUNTLIST></DATA>", {Q("甲組"), Q("乙組")}},
        // No markets: an account list stays empty.
        {"<ACCOUNTTYPE>1</ACCOUNTTYPE>", {}},
    };
    for (const auto& c : cases) {
        CAccountLists::Reset();
        EXPECT_EQ(Items(MakeCombo(c.properties)), c.items) << c.properties;
    }
    // Mode 2 without any group lists "全部" alone.
    CAccountLists::Reset();
    SetAccounts({Acc("", "S", "9A95", "1234567", "王小明")});
    EXPECT_EQ(Items(MakeCombo("<ACCOUNTTYPE>2</ACCOUNTTYPE><DATA><ACCOUNTLIST>S</ACCOUNTLIST></DATA>")),
              QStringList{Q("全部")});
}

TEST_F(AccountCombo, TwelveThousandAccountsGiveTenThousandItemsThatFollowTheirEntries) {
    std::vector<ZelAccInfo> many;
    for (int i = 0; i < 12000; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%07d", i);
        many.push_back(Acc("", "S", "9A95", number, "n"));
    }
    SetAccounts(many);
    CZelAccountComboCtrl& combo = MakeCombo("<ACCOUNTTYPE>3</ACCOUNTTYPE><DATA><ACCOUNTLIST>S</ACCOUNTLIST></DATA>");
    EXPECT_EQ(combo.Combo()->count(), 10000);
    EXPECT_EQ(combo.OwnList().GetSize(), 12000u);
    Pick(combo, 9999);
    EXPECT_EQ(combo.Combo()->count(), 10000);
    EXPECT_EQ(Var("ACC"), "S9A95   0009999");
    Pick(combo, 5000);
    EXPECT_EQ(combo.Combo()->count(), 10000);
    for (int item : {0, 1, 5000, 9999})
        EXPECT_EQ(combo.Combo()->itemText(item), QString::fromStdString(combo.OwnList()[static_cast<size_t>(item)].label))
            << item;
    EXPECT_EQ(combo.Combo()->itemText(1), Q("9A95-0009999-n"));
}

TEST_F(AccountCombo, FormFileKeepsMarketsAndOptionsInsideData) {
    auto write = [](CZelAccountComboCtrl& combo) {
        std::ostringstream out;
        combo.WriteData(out, 0);
        return out.str();
    };
    auto read = [this](CZelAccountComboCtrl& combo, const std::string& xml) {
        combo.SetForm(&m_form);
        CXMLParser parser;
        ASSERT_TRUE(parser.loadXML(xml));
        combo.ReadData(parser.GetRoot().GetFirstChild());
    };
    CZelAccountComboCtrl combo;
    read(combo, "<CONTROL><DATASET>HEHE!!</DATASET><DATA><ACCOUNTLIST>S^^F</ACCOUNTLIST><OPTION>3</OPTION></DATA>"
                "<ACCOUNTTYPE>2</ACCOUNTTYPE><MAXLEN>9</MAXLEN></CONTROL>");
    std::vector<std::string> markets;
    combo.GetAccountMarkets(markets);
    EXPECT_EQ(markets, (std::vector<std::string>{"S", "F"}));
    EXPECT_NE(combo.GetOptionTSE(), 0);
    EXPECT_NE(combo.GetOptionOTC(), 0);
    EXPECT_EQ(combo.GetOptionCredit(), 0);
    const std::string text = write(combo);
    const size_t dataSet = text.find("<DATASET>HEHE!!</DATASET>");
    const size_t data = text.find("<DATA>");
    ASSERT_NE(dataSet, std::string::npos) << text;
    ASSERT_NE(data, std::string::npos) << text;
    EXPECT_LT(dataSet, data);
    EXPECT_LT(data, text.find("<ACCOUNTLIST>S^F</ACCOUNTLIST>")) << text;
    EXPECT_LT(data, text.find("<OPTION>3</OPTION>")) << text;
    EXPECT_NE(text.find("<ACCOUNTTYPE>2</ACCOUNTTYPE>"), std::string::npos) << text;
    EXPECT_NE(text.find("<MAXLEN>9</MAXLEN>"), std::string::npos) << text;
    EXPECT_EQ(text.find("DATA."), std::string::npos) << text;

    // What was written reads back the same.
    CZelAccountComboCtrl again;
    read(again, text);
    again.GetAccountMarkets(markets);
    EXPECT_EQ(markets, (std::vector<std::string>{"S", "F"}));
    std::string option, mode;
    again.GetPropA("DATA.OPTION", option);
    again.GetPropA("ACCOUNTTYPE", mode);
    EXPECT_EQ(option + "/" + mode, "3/2");

    // Without DATASET there is no DATA element.
    CZelAccountComboCtrl plain;
    read(plain, "<CONTROL><ACCOUNTTYPE>3</ACCOUNTTYPE></CONTROL>");
    const std::string plainText = write(plain);
    EXPECT_EQ(plainText.find("DATA"), std::string::npos) << plainText;
    EXPECT_NE(plainText.find("<ACCOUNTTYPE>3</ACCOUNTTYPE>"), std::string::npos) << plainText;
}

TEST_F(AccountCombo, ReloadRebuildsRefillsOrOnlyClearsTheFlag) {
    CZelAccountComboCtrl& combo = MakeCombo("<ACCOUNTTYPE>3</ACCOUNTTYPE><DATA><ACCOUNTLIST>S</ACCOUNTLIST></DATA>");
    ASSERT_EQ(combo.Combo()->count(), 3);
    std::vector<ZelAccInfo> more = Accounts();
    more.push_back(Acc("", "S", "9A95", "5555555", "新帳號"));
    SetAccounts(more);
    const struct {
        const char* flag;
        int items;
        int reloadFlag;
    } steps[] = {
        {"2", 3, 1},  // refilled from the shared lists, which do not know the new account
        {"x", 3, 0},  // only the flag
        {"1", 4, 1},  // rebuilt from the user info
        {"", 4, 0},
        {"4", 4, 1},
    };
    int raised = 0;
    for (const auto& step : steps) {
        combo.ExecProp("RELOAD", step.flag);
        EXPECT_EQ(combo.Combo()->count(), step.items) << step.flag;
        EXPECT_EQ(combo.GetReloadFlag({}), step.reloadFlag) << step.flag;
        EXPECT_EQ(m_script.Count("OnReload"), ++raised) << step.flag;
        // Each reload that fills ends on item 0, its values written.
        if (step.reloadFlag) {
            EXPECT_EQ(Var("ACC"), combo.OwnList()[0].code) << step.flag;
        }
    }
    std::string all;
    combo.GetPropA("ALLACCFORMVAR", all);
    EXPECT_EQ(all, "S9A95   1234567,FF0290000100201,S9A95   7654321,S9A96   2234567,S9A95   5555555");
}

TEST_F(AccountCombo, SetReloadRefillsEveryComboOfTheScreenBeforeItReturns) {
    QWidget otherWindow;
    CAccForm other;
    other.frame = &m_frame;
    other.SetFormWindow(&otherWindow);
    const std::string stock = "<ACCOUNTTYPE>3</ACCOUNTTYPE><DATA><ACCOUNTLIST>S</ACCOUNTLIST></DATA>";
    CZelAccountComboCtrl& first = MakeCombo(stock);
    CZelAccountComboCtrl& second = MakeCombo(stock, &other);
    // A pick in the first combo reaches the shared order; the second shows it after a refill.
    Pick(first, 2);
    EXPECT_EQ(second.Combo()->itemText(0), Q("9A95-1234567-王小明"));
    first.ExecProp("SETRELOAD", "2");
    EXPECT_EQ(m_messages, std::vector<std::string>{"ZelAccountCtrl.RELOAD=2"});
    EXPECT_EQ(first.Combo()->itemText(0), Q("9A96-2234567-林志豪"));
    EXPECT_EQ(second.Combo()->itemText(0), Q("9A96-2234567-林志豪"));
    EXPECT_EQ(other.vars["ACC"].GetStr(0), "S9A96   2234567");
    EXPECT_EQ(m_script.Count("OnReload"), 2);
}

TEST_F(AccountCombo, GalleryOfTheClosedAndTheOpenCombo) {
    const std::string accounts = "<ACCOUNTTYPE>0</ACCOUNTTYPE><DATA><ACCOUNTLIST>S^F</ACCOUNTLIST></DATA>";
    CZelAccountComboCtrl& selected = MakeCombo(accounts);
    SaveGalleryWidget("account_combo_selected", *selected.Combo());
    const QImage shown = selected.Combo()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black));

    // Nothing to select: the diagonal of the text area, no text.
    CZelAccountComboCtrl& empty = MakeCombo("<ACCOUNTTYPE>3</ACCOUNTTYPE>");
    ASSERT_EQ(empty.Combo()->currentIndex(), -1);
    const QImage none = empty.Combo()->grab().toImage();
    SaveGalleryImage("account_combo_nothing_selected", none);
    const int textRight = none.width() - CAccountComboWnd::ThumbWidth() - 1;
    const int h = none.height() - 1;
    const int x = textRight / 2, y = h - (h * x) / textRight;
    bool onLine = false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            onLine = onLine || none.pixelColor(x + dx, y + dy) == QColor(Qt::black);
    EXPECT_TRUE(onLine) << x << "," << y;

    selected.SetPropA("ENABLE", "0");
    const QImage disabled = selected.Combo()->grab().toImage();
    SaveGalleryImage("account_combo_disabled", disabled);
    EXPECT_EQ(disabled.pixelColor(1, 1), QColor(109, 109, 109));
    EXPECT_FALSE(selected.FindButton()->isEnabled());

    // The open list with Chinese labels and a group entry on top.
    CZelAccountComboCtrl& open = MakeCombo(accounts);
    open.SetSelection(0, B5("乙組"), "");
    ASSERT_EQ(open.Combo()->itemText(0), Q("乙組"));
    open.Combo()->showPopup();
    QWidget* popup = open.Combo()->view()->window();
    ASSERT_TRUE(popup->isVisible());
    QImage list(popup->width(), open.Combo()->height() + popup->height(), QImage::Format_RGB32);
    list.fill(Qt::white);
    QPainter painter(&list);
    painter.drawPixmap(0, 0, open.Combo()->grab());
    painter.drawPixmap(0, open.Combo()->height(), popup->grab());
    painter.end();
    SaveGalleryImage("account_combo_open_list", list);
    EXPECT_EQ(open.Combo()->view()->visualRect(open.Combo()->model()->index(0, 0)).height(), 22);
    open.Combo()->hidePopup();
}
