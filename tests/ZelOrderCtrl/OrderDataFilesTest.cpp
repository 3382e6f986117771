// The order settings and data files: the two settings files of the user, the order-information
// file and the electronic-consent file.
#include "OrderFixture.h"

namespace {

struct SettingCase {
    const char* file; // null: no file
    int prompt, orderCheck, promptBorrow;
};

TEST_F(OrderTest, PersonalSettingsReadByTheFilesRules) {
    const SettingCase cases[] = {
        {nullptr, 1, 1, 1},
        // OrderCheck can only be switched off; Prompt and PromptBorrow take the last item; letters count 0.
        {"<USRDEFDATA><OrderCheck><ITEM>0</ITEM><ITEM>1</ITEM></OrderCheck>"
         "<Prompt><ITEM>0</ITEM><ITEM>1</ITEM></Prompt><PromptBorrow><ITEM>abc</ITEM></PromptBorrow>"
         "<Other><ITEM>0</ITEM></Other></USRDEFDATA>",
         1, 0, 0},
        {"<USRDEFDATA><OrderCheck><ITEM>7</ITEM></OrderCheck><Prompt><ITEM>1</ITEM><ITEM>0</ITEM></Prompt></USRDEFDATA>",
         0, 1, 1},
        // Root and setting names in any case; the items keep their name.
        {"<usrdefdata><prompt><ITEM>0</ITEM></prompt><ORDERCHECK><ITEM>0</ITEM></ORDERCHECK></usrdefdata>", 0, 0, 1},
        {"<USRDEFDATA><Prompt><VALUE>0</VALUE></Prompt></USRDEFDATA>", 1, 1, 1},
        {"<SETTINGS><Prompt><ITEM>0</ITEM></Prompt></SETTINGS>", 1, 1, 1},
        {"<USRDEFDATA><Prompt><ITEM>0</ITEM>", 1, 1, 1}, // does not parse
    };
    for (const SettingCase& c : cases) {
        std::filesystem::remove(m_root.path() / "Data/UserDef/3309_Setting.xml");
        if (c.file) m_root.Write("Data/UserDef/3309_Setting.xml", c.file);
        CZelOrderBtn button;
        EXPECT_EQ(button.GetPrompt(), c.prompt) << (c.file ? c.file : "no file");
        EXPECT_EQ(button.GetOrderCheck(), c.orderCheck) << (c.file ? c.file : "no file");
        EXPECT_EQ(button.GetPromptBorrow(), c.promptBorrow) << (c.file ? c.file : "no file");
    }
}

TEST_F(OrderTest, AReReadCannotSwitchTheOrderCheckOnAgain) {
    m_root.Write("Data/UserDef/3309_Setting.xml", "<USRDEFDATA><OrderCheck><ITEM>0</ITEM></OrderCheck></USRDEFDATA>");
    CZelOrderBtn button;
    ASSERT_EQ(button.GetOrderCheck(), 0);
    m_root.Write("Data/UserDef/3309_Setting.xml",
                 "<USRDEFDATA><OrderCheck><ITEM>1</ITEM></OrderCheck><Prompt><ITEM>0</ITEM></Prompt></USRDEFDATA>");
    EXPECT_EQ(button.LoadSetting(), 1);
    EXPECT_EQ(button.GetOrderCheck(), 0);
    EXPECT_EQ(button.GetPrompt(), 0);
}

TEST_F(OrderTest, QuantitySettingsAndTheirDefaults) {
    {
        CZelOrderBtn button;
        EXPECT_EQ(button.GetQtyLimit(), 1);
        EXPECT_EQ(button.GetFQtyLimit(), 10);
        EXPECT_EQ(button.GetOQtyLimit(), 30);
    }
    m_root.Write("Data/UserDef/3819_Setting.xml",
                 "<USRDEFDATA><QtyLimit><ITEM>0</ITEM></QtyLimit><FQtyLimit><ITEM>abc</ITEM></FQtyLimit>"
                 "<OQtyLimit><ITEM>5</ITEM><ITEM>40</ITEM></OQtyLimit></USRDEFDATA>");
    CZelOrderBtn button;
    EXPECT_EQ(button.GetQtyLimit(), 0);
    EXPECT_EQ(button.GetFQtyLimit(), 0); // letters give a limit of 0
    EXPECT_EQ(button.GetOQtyLimit(), 40);
    EXPECT_EQ(button.GetPrompt(), 1); // the personal settings are another file
}

struct InfoCase {
    int loginKind;
    const char* orderInfo;     // Data/orderinfo.fgx, null: none
    const char* durerurodInfo; // Data/orderinfo_durerurod.fgx, null: none
    const char* wid;
    const char* fuo;
};

TEST_F(OrderTest, OrderInformationByLoginKindWithItsDefaults) {
    const InfoCase cases[] = {
        {1, nullptr, nullptr, "150", "P"},
        {1, "<Source><WID>151</WID><FUO>Q</FUO></Source>", "<Source><WID>222</WID></Source>", "151", "Q"},
        // Only WID: FUO stays empty, the defaults are for a file that cannot be opened.
        {1, "<Source><wid>151</wid><X>1</X></Source>", nullptr, "151", ""},
        {1, "<Source><WID>1</WID><WID>2</WID><Deep><FUO>9</FUO></Deep></Source>", nullptr, "2", ""},
        // Login kind 22 reads its own file only.
        {22, "<Source><WID>151</WID><FUO>Q</FUO></Source>", "<Source><WID>222</WID><FUO>R</FUO></Source>", "222", "R"},
        {22, "<Source><WID>151</WID><FUO>Q</FUO></Source>", nullptr, "150", "P"},
    };
    for (const InfoCase& c : cases) {
        for (const char* file : {"Data/orderinfo.fgx", "Data/orderinfo_durerurod.fgx"})
            std::filesystem::remove(m_root.path() / file);
        if (c.orderInfo) PackFgx("Data/orderinfo.fgx", c.orderInfo);
        if (c.durerurodInfo) PackFgx("Data/orderinfo_durerurod.fgx", c.durerurodInfo);
        m_user.m_nLoginKind = c.loginKind;
        CDesignForm form(m_frame);
        form.runMode = 1;
        CZelOrderBtn button;
        button.SetForm(&form);
        ASSERT_TRUE(button.CreateControl(1, nullptr));
        EXPECT_EQ(button.GetOrderInfoSE(), c.wid) << c.loginKind << " " << (c.orderInfo ? c.orderInfo : "-");
        EXPECT_EQ(button.GetOrderInfoFO(), c.fuo) << c.loginKind << " " << (c.orderInfo ? c.orderInfo : "-");
    }
    EXPECT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
}

TEST_F(OrderTest, TheLastConsentExpiryOfTheDocumentAtAnyDepthCounts) {
    const std::pair<const char*, const char*> cases[] = {
        {"<AGREE><QUERY_FMT>q</QUERY_FMT><EXPIRE_DATE>20991231</EXPIRE_DATE></AGREE>", "20991231"},
        {"<AGREE><EXPIRE_DATE>20200101</EXPIRE_DATE><A><B><C><expire_date>20301231</expire_date></C></B></A></AGREE>",
         "20301231"},
        {"<AGREE><A><B><EXPIRE_DATE>20300101</EXPIRE_DATE></B></A><EXPIRE_DATE>20250101</EXPIRE_DATE></AGREE>",
         "20250101"},
        {"<AGREE><QUERY_FMT>q</QUERY_FMT></AGREE>", ""},
    };
    for (const auto& [file, expiry] : cases) {
        PackFgx("Data/AGREEData.fgx", file);
        CZelOrderBtn button;
        EXPECT_EQ(button.GetConsentExpiry(), expiry) << file;
    }
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(OrderTest, AMissingConsentFileIsReportedByEveryButtonBuilt) {
    std::filesystem::remove(m_root.path() / "Data/AGREEData.fgx");
    CZelOrderBtn first, second;
    EXPECT_EQ(first.GetConsentExpiry(), "");
    const std::string box = CEnvMgr::GetDataDir() + "/AGREEData.fgx file open error";
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{box, box}));
}

} // namespace
