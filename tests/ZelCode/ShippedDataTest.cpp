// The installation's own code tables: they load without a message, hold every market the
// client asks for, agree with each other, and the combo files shipped with them are what the
// client writes from them.

#include "CodeTableFixture.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Parts = std::vector<std::string>;

class ShippedDataTest : public CodeTableFixture {
protected:
    void SetUp() override {
        CodeTableFixture::SetUp();
        fs::copy(m_shipped, m_root.path() / "Data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    const fs::path m_shipped = fs::path(ZEL_SOURCE_DIR) / "installation/Data";
};

TEST_F(ShippedDataTest, LoadsWithoutAMessage) {
    CCodeTable::LoadCodeTable("ZelCode.xml");
    CCodeTable::LoadCodeTable("ZelCodeData.xml");
    for (const char* market : {"stock", "estock", "future", "option", "ffuture", "optionf", "cellfmt", "session", "futuretostock",
                               "optiontostock", "gbhkp", "gbhko", "gbhka"}) {
        const CCodeMarket* m = CCodeTable::GetMarketData(market);
        ASSERT_NE(m, nullptr) << market;
        EXPECT_FALSE(m->IsEmpty()) << market;
    }
    CCodeTable::UnLoadCodeTable();
    CCodeTable::LoadCodeTable("ZelCode_Pelion.xml");
    EXPECT_NE(CCodeTable::GetMarketData("option"), nullptr);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(ShippedDataTest, MarketsAgreeWithEachOther) {
    CCodeTable::LoadCodeTable("ZelCode.xml");
    CCodeTable::LoadCodeTable("ZelCodeData.xml");
    // Every underlying of a futures or options contract is a listed stock.
    for (const auto& [market, field] : {std::pair{"future", "StockCode"}, std::pair{"option", "SpotCode"}})
        for (const auto& [code, fields] : *CCodeTable::GetMarketData(market)) {
            std::string stock = fields.Get(field);
            if (stock != "      ") {
                EXPECT_NE(CCodeTable::GetCodeList("stock", stock), nullptr) << code;
            }
            EXPECT_EQ(fields.Get("Code"), code);
        }
    // Every monthly option series has one at-the-money call and put per month.
    const CCodeFields* call = CCodeTable::GetOptionATM("TXO", nullptr, "C");
    ASSERT_NE(call, nullptr);
    const CCodeFields* put = CCodeTable::GetOptionATM("TXO", call->Get("ExpDay").c_str(), "P");
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(call->Get("Strikeprice"), put->Get("Strikeprice"));
    EXPECT_EQ(CCodeTable::GetMonthNum(call->Get("Code").substr(8, 1)),
              CCodeTable::GetMonthNum(put->Get("Code").substr(8, 1)));

    // The generator's Big5 is the client's.
    EXPECT_EQ(CCodeTable::GetCodeData("stock", "2330  ", "Name"), B5("台積電") + std::string(10, ' '));
    ASSERT_NE(CCodeTable::GetMarketData("gbhka"), nullptr);  // loads the overseas markets
    EXPECT_EQ(CCodeTable::GetCodeData("gbhka", "600519", "Name"), B5("貴州茅台"));

    // The default codes of the code inputs exist.
    EXPECT_NE(CCodeTable::GetCodeList("stock", "1357  "), nullptr);
    EXPECT_EQ(CZelCodeHistory::GetLastCode("future", "", ""), CCodeTable::GetRecentFuture("TXF")->Get("Code"));
    EXPECT_EQ(CCodeTable::GetFOStockCode("2330"), "CDF");
    EXPECT_EQ(CCodeTable::GetFOStockCode("2330O"), "CDO");
    EXPECT_EQ(CCodeTable::GetOTCPrefix("8299  "), "O");
    EXPECT_EQ(CCodeTable::GetCodeData("futuretostock", "CDF", "StockCode"), "2330  ");
    EXPECT_EQ(CCodeTable::GetCodeData("cellfmt", "FTXF           ", "FVAL"), "FVAL(%.0f)");
    Parts warrantsLeftOut, all, names;
    CCodeTable::LoadCodeDataArray("stockonly", warrantsLeftOut, names);
    CCodeTable::LoadCodeDataArray("stock", all, names);
    EXPECT_LT(warrantsLeftOut.size(), all.size());
}

TEST_F(ShippedDataTest, ShippedComboFilesAreWhatTheClientWrites) {
    // As the communications process does after an update.
    CCodeTable::LoadCodeTable("ZelCode_Pelion.xml");
    for (const char* name : {"cmb/future.txt", "cmb/sfuture.txt", "FutureToStock.txt", "cmb/option.txt",
                             "cmb/soption.txt", "OptionToStock.txt"})
        fs::remove(m_root.path() / "Data" / name);
    EXPECT_EQ(CCodeTable::MakeFuCmbFile(), 1);
    EXPECT_EQ(CCodeTable::MakeOptCmbFile(), 1);
    for (const char* name : {"cmb/future.txt", "cmb/sfuture.txt", "FutureToStock.txt", "cmb/option.txt",
                             "cmb/soption.txt", "OptionToStock.txt"}) {
        std::ifstream in(m_shipped / name, std::ios::binary);
        std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(shipped.empty()) << name;
        EXPECT_EQ(ReadData(name), shipped) << name;
    }

    // The main application then refreshes the link lists by their file names.
    CCodeTable::LoadCodeTable("ZelCodeData.xml", "FutureToStock.txt");
    CCodeTable::LoadCodeTable("ZelCodeData.xml", "OptionToStock.txt");
    EXPECT_EQ(CCodeTable::GetCodeData("optiontostock", "CDO", "SpotCode"), "2330  ");
    EXPECT_TRUE(m_prompts.prompts.empty());
}

}  // namespace
