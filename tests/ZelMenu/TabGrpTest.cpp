#include "IZelTabGrp.h"
#include "MenuFixture.h"

namespace {

constexpr uint32_t kRights[4] = {0x00100401, 0, 0, 0};

const char* const kMenuXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<MENU>
  <NODE TRCODE="1101" TYPE="FORM" DISP="Y" GRADE="00100401">報價</NODE>
  <NODE TRCODE="1102" TYPE="FORM" DISP="Y" GRADE="00100401">成交</NODE>
  <NODE TRCODE="1103" TYPE="FORM" DISP="Y" GRADE="00100401">委託</NODE>
</MENU>
)";

class TabGrpFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        m_menu = OpenMenu("ZelMenu.xml", kMenuXml, nullptr, kRights);
    }
    std::shared_ptr<IZelTabGrp> OpenGroups(const char* factory, const std::string& name) {
        auto groups = Make<IZelTabGrp>(factory);
        groups->SetZelMenu(m_menu.get());
        m_opened = groups->Open(name);
        return groups;
    }
    int UserGroupOf(const char* code) { return m_menu->GetMenuItemByCode(code)->m_nUserTabGrp; }

    std::shared_ptr<IZelMenu> m_menu;
    int m_opened = -1;
};

TEST_F(TabGrpFixture, SystemGroupsAreReadByIdAndChangeNothing) {
    m_root.Write("Data/ZelTabGrp.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<TABGRP>
  <GROUP ID="2" NAME="看盤"><ITEM TRCODE="1101"/><ITEM trcode="1103"/></GROUP>
  <group id="7" name="old"><ITEM TRCODE="1102"/></group>
  <GROUP ID="7" NAME="new"><ITEM TRCODE="1103"/></GROUP>
  <GROUP NAME="no id"><ITEM TRCODE="1103"/></GROUP>
</TABGRP>
)");
    auto groups = OpenGroups("ZelTabGrp", "ZelTabGrp.xml");
    EXPECT_EQ(m_opened, 1);
    ASSERT_NE(groups->GetTabGrp(2), nullptr);
    EXPECT_EQ(groups->GetTabGrp(2)->m_strName, Big5("看盤"));
    EXPECT_EQ(groups->GetTabGrp(2)->m_arTRCode, (std::vector<std::string>{"1101", "1103"}));
    EXPECT_EQ(groups->GetTabGrp(7)->m_strName, "new");
    EXPECT_EQ(groups->GetTabGrp(0), nullptr);
    EXPECT_EQ(groups->GetUserTabGrp(2), nullptr);
    EXPECT_EQ(groups->GetTabGrpIdList(), nullptr);
    groups->AddTabGrp("9100", "x");
    groups->Save();
    EXPECT_EQ(groups->GetTabGrp(8), nullptr);

    auto missing = OpenGroups("ZelTabGrp", "NoTabGrp.xml");
    EXPECT_EQ(m_opened, 0);
    ASSERT_FALSE(m_prompts.prompts.empty());
    EXPECT_EQ(m_prompts.prompts.back().text, "NoTabGrp.xmlFile open error");
}

TEST_F(TabGrpFixture, UserGroupsRoundTripAndMarkTheirScreens) {
    const std::string name = Big5("我的&'<組>");
    {
        auto groups = OpenGroups("UserTabGrp", "ZelUserTabGrp.xml");
        EXPECT_EQ(m_opened, 1); // no file yet: an empty one is written
        groups->AddTabGrp("9100", name);
        groups->AddTabGrp("9105", "second");
        groups->AddScreen("1103", 1);
        groups->AddScreen("1101", 1);
        groups->AddScreen("9999", 1); // no menu item: nothing
        groups->AddScreen("1102", 2);
        EXPECT_EQ(UserGroupOf("1103"), 1);
        EXPECT_EQ(UserGroupOf("1102"), 2);
    } // destroyed: written
    auto groups = OpenGroups("UserTabGrp", "ZelUserTabGrp.xml");
    EXPECT_EQ(m_opened, 1);
    EXPECT_EQ(*groups->GetTabGrpIdList(), (std::vector<int>{1, 2}));
    const CZelTabGrpItem* first = groups->GetUserTabGrp(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_strName, name);
    EXPECT_EQ(first->m_strUserTRCode, "9100");
    EXPECT_EQ(first->m_arTRCode, (std::vector<std::string>{"1103", "1101"}));
    EXPECT_EQ(groups->GetUserTabGrp(2)->m_arTRCode, (std::vector<std::string>{"1102"}));
    EXPECT_EQ(groups->GetTabGrp(1), nullptr);

    EXPECT_EQ(groups->IsTabGrpName("9105"), 2);
    EXPECT_EQ(groups->FindTabGrp("9105"), 1);
    EXPECT_EQ(groups->IsTabGrpName("9101"), 0);
    groups->AddTabGrp("", "empty code");
    EXPECT_EQ(groups->IsTabGrpName(""), 0);
    EXPECT_EQ(groups->FindTabGrp(""), 1);
}

TEST_F(TabGrpFixture, EditingUserGroups) {
    auto groups = OpenGroups("UserTabGrp", "ZelUserTabGrp.xml");
    groups->AddTabGrp("9100", "a");
    groups->AddTabGrp("9101", "b");
    groups->AddTabGrp("9102", "c");
    for (const char* code : {"1101", "1102", "1103"})
        groups->AddScreen(code, 2);

    // Deleting the highest id then adding takes it again; a live id is never taken.
    groups->DeleteTabGrp(3);
    groups->AddTabGrp("9103", "d");
    EXPECT_EQ(groups->GetTabGrpIdList()->back(), 3);
    groups->DeleteTabGrp(1);
    groups->AddTabGrp("9104", "e");
    EXPECT_EQ(*groups->GetTabGrpIdList(), (std::vector<int>{2, 3, 4}));

    auto codes = [&] { return groups->GetUserTabGrp(2)->m_arTRCode; };
    EXPECT_EQ(groups->MoveScreen("1101", "1101", 2), -1);
    EXPECT_EQ(groups->MoveScreen("1101", "9999", 2), -1);
    EXPECT_EQ(groups->MoveScreen("1101", "1103", 9), -1);
    EXPECT_EQ(codes(), (std::vector<std::string>{"1101", "1102", "1103"}));
    EXPECT_EQ(groups->MoveScreen("1101", "1103", 2), 0);
    EXPECT_EQ(codes(), (std::vector<std::string>{"1103", "1102", "1101"}));

    groups->RemoveScreen("1102", 2);
    EXPECT_EQ(codes(), (std::vector<std::string>{"1103", "1101"}));
    EXPECT_EQ(UserGroupOf("1102"), 0);
    groups->DeleteTabGrp(2);
    EXPECT_EQ(UserGroupOf("1101"), 0);
    EXPECT_EQ(groups->GetUserTabGrp(2), nullptr);
}

TEST_F(TabGrpFixture, BrokenUserFileIsKeptAsideAndReplacedByAnEmptyOne) {
    const std::string broken = "<TAPGRPROOT><TABGRP ID='1'";
    m_root.Write("Data/UserDef/ZelUserTabGrp.xml", broken);
    auto groups = OpenGroups("UserTabGrp", "ZelUserTabGrp.xml");
    EXPECT_EQ(m_opened, 1);
    EXPECT_TRUE(groups->GetTabGrpIdList()->empty());
    EXPECT_TRUE(std::filesystem::exists(m_root.path() / "Data/UserDef/ZelUserTabGrp.xml.bad"));
    EXPECT_TRUE(CXMLParser().FindXMLFile(CEnvMgr::GetDataUserDir() + "/ZelUserTabGrp.xml"));
}

} // namespace
