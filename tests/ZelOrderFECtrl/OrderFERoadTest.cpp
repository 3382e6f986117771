// The overseas button's orders: the bodies of its markets, foreign securities unsigned and
// foreign futures signed, both placed by the demo broker with their numbers shown; and its own
// checks (price decimals from the product's format, the input steps, the stock conditions).
#include "OrderFEFixture.h"

#include <climits>

namespace {

constexpr const char* kAccount = "S9A95   0012345";
constexpr size_t kUnsignedBlock = 16;

// 40021: the block, USERID_AUTO 10, ORDKEY_AUTO 32, ASYNC_IN 1, then WEBID_IN 3 ... PRICE_IN 13.
constexpr size_t kSecuritiesWebId = 43;
constexpr size_t kSecuritiesPrice = 92;
// 40011: the block, the same head, ... CODE_IN 20, then PRICE_IN 12.
constexpr size_t kFuturesWebId = 43;
constexpr size_t kFuturesPrice = 100;

// Records the prompts shown so far whenever ORDCAFAILEVENT runs.
class CFailEventProbe : public CScriptCalls {
public:
    explicit CFailEventProbe(const PromptRecorder& prompts) : m_prompts(prompts) {}
    int RunFunction(const std::string& function, const std::string& arguments) override {
        if (function == "ORDCAFAILEVENT") boxesBefore = m_prompts.prompts.size();
        return CScriptCalls::RunFunction(function, arguments);
    }
    size_t boxesBefore = SIZE_MAX;

private:
    const PromptRecorder& m_prompts;
};

std::string Cond(const std::string& name, const std::string& value) {
    return "<" + name + "><ITEM>" + value + "</ITEM></" + name + ">";
}

TEST_F(OrderFETest, ASecuritiesOrderGoesUnsignedAFuturesOrderSignedAndBothGetTheirNumbers) {
    LogIn("DEMO00023", "B223456781", "0023456", "Y");
    SignerReady("B223456781");
    const std::vector<std::pair<std::string, std::string>> orders = {{"00700", "610"}, {"CME|ES|202612", "6820.25"}};
    for (const auto& [code, price] : orders) {
        SCOPED_TRACE(code);
        m_script.calls.clear();
        Send(FEOrder(code, price));
        EXPECT_TRUE(Events("ORDCAFAILEVENT").empty());
        const std::vector<SOrder> placed = m_overseas.Orders("DEMO00023");
        ASSERT_FALSE(placed.empty()) << ::testing::PrintToString(m_script.calls);
        EXPECT_EQ(placed.back().request.code.toStdString(), code);
        EXPECT_EQ(Number(), QString::number(placed.back().number).rightJustified(6, '0').toStdString());
    }
    ASSERT_EQ(m_main->sent.size(), 2u);
    EXPECT_EQ(m_main->sent[0].info.m_strTrCode, "40021_10000");
    EXPECT_EQ(m_main->sent[0].body.substr(0, kUnsignedBlock), std::string(kUnsignedBlock, '0'));
    EXPECT_EQ(m_main->sent[1].info.m_strTrCode, "40011_10000");
    EXPECT_GT(BlockLength(m_main->sent[1].body), kUnsignedBlock) << "a PKCS#7 block, not the empty one";
    EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40011,0,0)"});
    EXPECT_EQ(m_overseas.Orders("DEMO00023").size(), 2u);
    EXPECT_TRUE(m_market.Orders("DEMO00023").empty()) << "the domestic market never sees them";
}

// Only foreign securities go unsigned: a futures order whose block was emptied on the way is
// refused for a user who signs.
TEST_F(OrderFETest, TheBrokerTakesAnEmptyBlockOnlyFromForeignSecurities) {
    LogIn("DEMO00023", "B223456781", "0023456", "Y");
    SignerReady("B223456781");
    m_main->tamper = [](std::string& body) { body.replace(0, BlockLength(body), std::string(kUnsignedBlock, '0')); };
    Send(FEOrder("CME|ES|202612", "6820.25"));
    EXPECT_EQ(Events("ORDRECEIVEAFTER"), std::vector<std::string>{"ORDRECEIVEAFTER(40011,80013,0)"});
    EXPECT_TRUE(m_overseas.Orders("DEMO00023").empty());
}

TEST_F(OrderFETest, PricesAndOrderInformationAsEachMarketSendsThem) {
    m_main->answer = nullptr;
    const struct {
        const char* code;
        size_t webId, price, width;
        const char* sentWebId;
        const char* sentPrice;
    } cases[] = {
        {"600519", kSecuritiesWebId, kSecuritiesPrice, 13, "150", "0000012500000"},
        {"CME|ES|202612", kFuturesWebId, kFuturesPrice, 12, "XYZ", "000012500000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CZelOrderFEBtn& button = FEOrder(c.code, "12.5");
        ASSERT_TRUE(button.SetPropA("WEBID_IN", "ORDERFE.WEBID_IN"));
        Set("WEBID_IN", {"XYZ"});
        ASSERT_EQ(button.OrderNow(), 1) << ::testing::PrintToString(PromptTexts());
        const std::string& body = m_main->sent.back().body;
        const size_t block = BlockLength(body);
        EXPECT_EQ(body.substr(block + c.webId, 3), c.sentWebId);
        EXPECT_EQ(body.substr(block + c.price, c.width), c.sentPrice);
    }
}

TEST_F(OrderFETest, UnboundItemsOtherThanTheAsyncFlagAndKeyAreFillers) {
    std::filesystem::remove(m_root.path() / "Request/ZelOrderFE.fgx");
    m_root.Write("Request/ZelOrderFE.xml",
                 "<MAIN><REQUEST CODE='40021'><IN><RECORD TYPE='0'><ITEM TYPE='4' LEN='1'>PRICEFLAG_IN</ITEM>"
                 "<ITEM TYPE='4' LEN='1'>ORDKND_IN</ITEM><ITEM TYPE='4' LEN='3'>WEBID_IN</ITEM>"
                 "<ITEM TYPE='4' LEN='4'>TOTBUYAMOUNT_AUTO</ITEM><ITEM TYPE='4' LEN='6'>CODE_IN</ITEM>"
                 "</RECORD></IN></REQUEST></MAIN>");
    m_main->answer = nullptr;
    ASSERT_EQ(FEOrder("600519", "57.84").OrderNow(), 1) << ::testing::PrintToString(PromptTexts());
    EXPECT_EQ(m_main->sent.back().body, "         600519");
}

// A foreign-securities order makes no signing call: a user whose certificate cannot sign still
// sends it, while the same user's futures order fails its signing.
TEST_F(OrderFETest, OnlyTheFuturesOrderAsksTheCertificate) {
    LogIn("DEMO00023", "B223456781", "0023456", "Y");
    m_user.m_mapCAInfo["B223456781"] = {"", "Y", "", ""};
    m_main->answer = nullptr;
    EXPECT_EQ(FEOrder("600519", "57.84").OrderNow(), 1);
    EXPECT_TRUE(Events("ORDCAFAILEVENT").empty());
    EXPECT_TRUE(m_main->opened.empty());
    EXPECT_EQ(m_main->sent.back().body.substr(0, kUnsignedBlock), std::string(kUnsignedBlock, '0'));

    EXPECT_EQ(FEOrder("CME|ES|202612", "6820.25").OrderNow(), 0);
    EXPECT_EQ(Events("ORDCAFAILEVENT"), std::vector<std::string>{"ORDCAFAILEVENT()"});
    EXPECT_EQ(m_main->sent.size(), 1u);
}

TEST_F(OrderFETest, ASecondAccountWithoutItsPasswordShowsTheBoxBeforeTheEvent) {
    LogIn("DEMO00023", "B223456781", "0023456", "Y");
    AddAccount("Z123456780", "0099999");
    m_user.m_mapCAInfo["Z123456780"] = {"", "Y", "", ""};
    CZelOrderFEBtn& button = FEOrder("CME|ES|202612", "6820.25");
    CFailEventProbe probe(m_prompts);
    button.SetScript(&probe);
    ASSERT_TRUE(button.SetPropA("CHECKFORORDER", "ORDERFE.CHECKFORORDER"));
    Set("ACCOUNT_IN", {m_account, "S9A95   0099999"});
    Set("CODE_IN", {"CME|ES|202612", "CME|ES|202612"});
    for (const char* name : {"ORDSEC_IN", "BUYSELL_IN", "PRICE_IN", "QUANTITY_IN", "PRICETYPE_IN", "FUT_CALLPUT_IN"})
        Set(name, std::vector<std::string>(2, Values(name)[0]));
    Set("CHECKFORORDER", {"1", "1"});
    EXPECT_EQ(button.OrderNow(), 0);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{CUtilLib::UTF8toANSI("請至3303儲存憑證密碼 (") + "S9A95   0099999)"});
    EXPECT_EQ(probe.boxesBefore, 1u) << "the box first, then the event";
    EXPECT_TRUE(m_main->sent.empty());
}

TEST_F(OrderFETest, PriceDecimalsFollowTheProductsDisplayFormat) {
    CCodeTable::Reset();
    CCodeMarket* formats = CCodeTable::AddNewMarket("cellfmt");
    for (const auto& [key, format] : {std::pair{"FAAA", "FVAL(%.3f)"}, {"FBBB", "FVAL(%.f)"}, {"FFALL", "FVAL(%.1f)"},
                                      {"FX|Y", " FVAL(%.2f) "}})
        CCodeTable::AddNewCode(formats, std::string(key) + std::string(15 - std::string(key).size(), ' '))
            ->Set("FVAL", format);
    const struct {
        const char* market;
        const char* price;
        const char* code;
        bool valid;
    } cases[] = {
        {"F", "1.123", "AAA12", true},         // its own format: three decimals
        {"F", "1.1234", "AAA12  ", false},
        {"F", "1.1234", "AAA12/AAA03", false}, // a spread: the product before the months
        {"F", "15", "BBB12", true},            // "%.f": none
        {"F", "1.5", "BBB12", false},
        {"F", "1.12", "X|Y|202612", true},     // product before the last bar
        {"F", "1.1", "Z|Y|202612", true},      // no format of its own: the overseas fallback
        {"F", "1.12", "Z|Y|202612", false},
        {"F", "1.123", "CCC12", true},         // no format at all: three
        {"F", "1.1234", "CCC12", false},
        {"O", "1.123", "Z|Y|202612C100", true},
        {"G", "12.1234", "600519", true},
        {"G", "12.12345", "600519", false},
        {"S", "12.5", "2330", false},          // any point on the stock market
        {"S", "12", "2330", true},
        {"", "12.5", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZelOrderFEBtn::PriceValid(c.market, c.price, c.code), c.valid) << c.market << " " << c.price << " " << c.code;
}

TEST_F(OrderFETest, TheInputCheckTakesTheOverseasSteps) {
    const struct {
        const char* name;
        const char* code;
        std::vector<std::pair<std::string, std::string>> values; // values at line 0
        std::vector<std::string> unbound;
        const char* error;
    } cases[] = {
        {"a zero price even on a combination line", "CME|ES|202612", {{"PRICE_IN", "0"}, {"FUT_COMPOSIT_IN", "01"}}, {}, "8,0"},
        {"five decimals on foreign securities", "600519", {{"PRICE_IN", "12.12345"}, {"PRICETYPE_IN", "L"}}, {}, "18,0"},
        {"MARKET_IN on foreign securities", "600519", {}, {"MARKET_IN"}, "-5,0"},
        {"no MARKET_IN off them", "CME|ES|202612", {}, {"MARKET_IN"}, "0,0"},
        {"no side on the stock market", "2330  ", {}, {"ORDSEC_IN"}, "0,0"},
        {"the order type on the stock market only", "2330  ", {}, {"ORDTYPE_IN"}, "-9,0"},
        {"no order type off it", "600519", {}, {"ORDTYPE_IN"}, "0,0"},
        {"no lot maximum", "600519", {{"QUANTITY_IN", "500"}}, {}, "0,0"},
        {"futures need the call-or-put field", "CME|ES|202612", {}, {"FUT_CALLPUT_IN"}, "-13,0"},
        {"futures need no option fields", "CME|ES|202612", {}, {"FUT_OCTTYPE_IN", "FUT_COMPOSIT_IN"}, "0,0"},
        {"options do", "CME|ES|202612C6800", {}, {"FUT_OCTTYPE_IN"}, "-14,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZelOrderFEBtn& button = FEOrder(c.code, "57.84", "1", c.unbound);
        for (const auto& [name, value] : c.values)
            Set(name, {value});
        std::string error;
        button.CheckInputBeforeOrder(error);
        EXPECT_EQ(error, c.error);
    }
}

// Step 17 of the overseas check: the Prompt setting is read from the file at every order.
TEST_F(OrderFETest, AnOptionBoughtAtMarketAsksUnlessThePromptSettingIsOff) {
    const struct {
        const char* setting; // null: no settings file
        const char* answer;  // of Prompt.xml
        bool passes;
        size_t shown;
    } cases[] = {{nullptr, "0", false, 1}, {nullptr, "1", true, 1}, {"0", "0", true, 0}, {"1", "1", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "none") + "/" + c.answer);
        std::filesystem::remove(m_root.path() / "Data/UserDef/3309_Setting.xml");
        std::filesystem::remove(m_root.path() / "Form/Dialogs.log");
        if (c.setting)
            m_root.Write("Data/UserDef/3309_Setting.xml",
                         std::string("<USRDEFDATA><Prompt><ITEM>") + c.setting + "</ITEM></Prompt></USRDEFDATA>");
        m_root.Write("Form/Prompt.xml", c.answer);
        CZelOrderFEBtn& button = FEOrder("CME|ES|202612C6800", "56.25");
        Set("PRICETYPE_IN", {"M"});
        std::string error;
        EXPECT_EQ(button.CheckInputBeforeOrder(error), c.passes);
        EXPECT_EQ(error, "0,0");
        EXPECT_EQ(Dialogs().size(), c.shown);
        if (c.shown) {
            EXPECT_EQ(Dialogs()[0], "Prompt.xml|" + CUtilLib::UTF8toANSI(" 警語!"));
        }
    }
}

// A code whose market has no order TR (a stock on the overseas button) finds no definition: the
// order is refused with the box, and nothing goes out.
TEST_F(OrderFETest, ACodeWithoutAnOverseasTrIsRefusedUnsent) {
    m_main->answer = nullptr;
    EXPECT_EQ(FEOrder("2330  ", "1450").OrderNow(), 0);
    EXPECT_TRUE(m_main->sent.empty());
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_TRUE(PromptTexts()[0].starts_with(CUtilLib::UTF8toANSI("下單定義中沒有交易代碼 "))) << PromptTexts()[0];
}

// The stock check runs on the stock market without any setting; the sell lists are no
// conditions of the overseas accounts; only the odd-lot type "2" leaves the quantity limit, and
// the amount counts on every side.
TEST_F(OrderFETest, StockConditionsOfTheOverseasButton) {
    for (const char* form : {"OrderWarn.xml"})
        m_root.Write(std::string("Form/") + form, "1");
    const struct {
        const char* name;
        std::string conditions;
        const char* side;
        const char* type;
        const char* quantity;
        int rule;
    } cases[] = {
        {"a buy over the quantity limit", Cond("UserLimitQuantity", "10"), "01", "0", "11", 3},
        {"an odd lot of type 2", Cond("UserLimitQuantity", "10"), "01", "2", "11", 0},
        {"type C counts as a board lot", Cond("UserLimitQuantity", "10"), "01", "C", "11", 3},
        {"a sell of an excepted sell code", Cond("UserExceptSellCODE", "2330"), "02", "0", "1", 0},
        {"a buy of an excepted buy code", Cond("UserExceptBuyCODE", "2330"), "01", "0", "1", 1},
        {"the amount of side 04", Cond("UserLimitAmount", "1000"), "04", "0", "1", 4},
        {"the amount of an odd lot", Cond("UserLimitAmount", "1000"), "04", "2", "1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_root.Write(std::string("Data/UserDef/") + kAccount + "ORDCOND.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><USRDEFDATA>" + c.conditions + "</USRDEFDATA>");
        CZelOrderBase::ReleaseConditions();
        CZelOrderFEBtn& button = FEOrder("2330  ", "10", c.quantity);
        Set("ACCOUNT_IN", {kAccount});
        Set("ORDSEC_IN", {c.side});
        Set("ORDTYPE_IN", {c.type});
        std::string error;
        ASSERT_TRUE(button.CheckInputBeforeOrder(error)) << error;
        ASSERT_EQ(button.GetMarketLetter(), "S");
        ASSERT_GT(button.PrepareOrder(), 0);
        EXPECT_EQ(button.CheckCondition(), c.rule);
    }
}

} // namespace
