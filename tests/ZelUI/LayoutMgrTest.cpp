// The screen layouts of the main window: the recovery layout written from real MDI frames in a
// main window and read back, the user's layout groups, the screen-8882 flag, and the user screen
// numbers over the menu module's user tab groups and the layout groups.

#include "UIFixture.h"

#include "FormDoubles.h"
#include "IZelMenu.h"
#include "IZelTabGrp.h"
#include "MainFrameDouble.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelUserInfo.h"

#include <QMainWindow>

#include <map>

namespace {

// A screen frame whose form may be saved, as the main program's frames carry one.
class CSavedFrame : public CChildFrame {
public:
    using CChildFrame::CChildFrame;
    IZelForm* GetForm() override { return &form; }
    CFormDouble form;
};

// The main menu's lookup by code, all the user-number manager asks of it.
class CMenuDouble : public IZelMenu {
public:
    void SetFileName(const std::string&) override {}
    void Open() override {}
    ZelMenu* GetMenuItemByID(int) override { return nullptr; }
    ZelMenu* GetMenuItemByCode(const std::string& code) override {
        auto found = nodes.find(code);
        return found == nodes.end() ? nullptr : found->second;
    }
    void SetMenu(QMenuBar*) override {}
    void SetUserRight(const uint32_t*, int) override {}
    void SetCheckMode(int) override {}
    ZelMenu* GetRootMenu() override { return nullptr; }
    int IsItemAllowed(ZelMenu*) override { return 1; }
    int IsUserScreenCode(const std::string&) override { return 0; }
    int IsSpecialUser() override { return 0; }
    int IsLocalScreenCode(const std::string&) override { return 0; }
    void LoadScreenSet() override {}
    std::map<std::string, ZelMenu*> nodes;
};

class CLayoutFrameDouble : public CMainFrameDouble {
public:
    IZelMainProc* GetMainProc() override { return mainProc; }
    ZelUserInfo* GetZelUserInfo() override { return &user; }
    IZelTabGrp* GetUserTabGrp() override { return tabs; }
    IZelMenu* GetMainMenu() override { return menu; }
    IZelMainProc* mainProc = nullptr;
    ZelUserInfo user;
    IZelTabGrp* tabs = nullptr;
    IZelMenu* menu = nullptr;
};

class LayoutTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        std::filesystem::create_directories(m_root.path() / "Data/UserDef");
        m_window = std::make_unique<QMainWindow>();
        m_mdi = new QMdiArea;
        m_window->setCentralWidget(m_mdi);
        m_window->setGeometry(40, 30, 900, 600);
        m_window->show();
        m_frame.mainProc = &m_main;
        m_layouts.SetZelMainFrame(&m_frame);
    }
    void TearDown() override {
        m_saved.clear();
        m_window.reset();
        UIFixture::TearDown();
    }

    // Opens a frame in the main window's MDI area and registers it in the current virtual screen.
    CSavedFrame* Open(ZelMenu* node, QRect geometry) {
        auto frame = std::make_unique<CSavedFrame>(node);
        m_mdi->addSubWindow(frame.get());
        frame->setGeometry(geometry);
        frame->show();
        m_mdi->setActiveSubWindow(frame.get());
        m_screens.SaveVFormInfos(frame->hwnd, "-1");
        m_saved.push_back(std::move(frame));
        return m_saved.back().get();
    }
    std::string UserFile(const std::string& name) const {
        std::string bytes;
        CFileBytes::Read((m_root.path() / "Data/UserDef" / name).string(), bytes);
        return bytes;
    }

    std::unique_ptr<QMainWindow> m_window;
    QMdiArea* m_mdi = nullptr;
    std::deque<std::unique_ptr<CSavedFrame>> m_saved;
    CLayoutFrameDouble m_frame;
    ZelUILayoutMgr m_layouts;
};

TEST_F(LayoutTest, RecoveryLayoutIsWrittenFromTheScreensAndReadBack) {
    ZelMenu* quote = Node("1001", "報價");
    ZelMenu* order = Node("2001", "下單");
    CSavedFrame* first = Open(quote, {10, 10, 300, 200});
    first->m_nZoomStep = 2;
    first->m_bPinned = 1;
    first->openType = 1;
    m_screens.OnVirtualScreen(2, first->hwnd);
    CSavedFrame* second = Open(order, {50, 60, 400, 300});
    second->form.saveAnswer = 1;
    m_layouts.Open("Recovery.xml", CLayoutMgr::RECOVERY);
    m_layouts.Save(CLayoutMgr::RECOVERY);

    const std::string written = UserFile("Recovery.xml");
    // Attributes in their fixed order; the active screen is the last one opened.
    EXPECT_NE(written.find("<CURRENTSCREEN>2</CURRENTSCREEN>"), std::string::npos) << written;
    EXPECT_NE(written.find("<LASTACTFORM>2001</LASTACTFORM>"), std::string::npos);
    EXPECT_NE(written.find("<FORM TRCODE='1001' CMD='SHOWNORMAL' USERTAB='Y' ZOOM='2' PinPressed='Y' OpenSeq='1'>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<RECT>50,60,450,360</RECT>"), std::string::npos);

    CLayoutMgr reread;
    ASSERT_TRUE(reread.Open("Recovery.xml", CLayoutMgr::RECOVERY));
    EXPECT_EQ(reread.GetLastActScreenNum(), 2);
    EXPECT_EQ(reread.m_strLastActForm, "2001");
    ASSERT_EQ(reread.GetRecoverySizeOfScreen(0), 1);
    ASSERT_EQ(reread.GetRecoverySizeOfScreen(2), 1);
    EXPECT_EQ(reread.GetRecoverySizeOfScreen(4), -1);
    EXPECT_EQ(reread.GetRecoveryScreenItem(2, 1), nullptr);
    const CLayoutForm* stored = reread.GetRecoveryScreenItem(0, 0);
    EXPECT_EQ(stored->m_strTRCode, "1001");
    EXPECT_EQ(stored->m_nZoom, 2);
    EXPECT_EQ(stored->m_nPinned, 1);
    EXPECT_EQ(stored->m_nUserTab, 1);
    EXPECT_EQ(stored->m_placement.rcNormalPosition, (CRect{10, 10, 310, 210}));
    EXPECT_EQ(stored->m_placement.ptMinPosition, (CPoint{-1, -1}));
    // A second recovery read needs a save in between.
    EXPECT_FALSE(reread.Open("Recovery.xml", CLayoutMgr::RECOVERY));

    // The stored placement comes back on a reopened frame.
    ZelWindowPlacement placement = stored->m_placement;
    placement.showCmd = zel::SW_SHOWNORMAL;
    CSavedFrame* reopened = Open(quote, {0, 0, 100, 100});
    reread.ChangeChildPlacement(reopened, placement, 1, 3);
    EXPECT_EQ(reopened->geometry(), QRect(10, 10, 300, 200));
    EXPECT_EQ(reopened->m_nZoomStep, 3);
    EXPECT_EQ(reopened->m_bPinned, 1);
}

TEST_F(LayoutTest, ScreensTheFormKeepsOutOrTheFlagSwitchesOffAreNotWritten) {
    Open(Node("8882", "公告"), {0, 0, 200, 100});
    Open(Node("3001", "試算"), {0, 0, 200, 100})->form.saveAnswer = 0;
    // Neither a user file nor a shipped default: nothing is read, and nothing is said.
    EXPECT_FALSE(m_layouts.Open("Recovery.xml", CLayoutMgr::RECOVERY));
    m_layouts.Save(CLayoutMgr::RECOVERY);
    EXPECT_NE(UserFile("Recovery.xml").find("TRCODE='8882'"), std::string::npos);
    EXPECT_EQ(UserFile("Recovery.xml").find("TRCODE='3001'"), std::string::npos);

    m_root.Write("Data/UserDef/OpenFlag.xml", "<USRDEFDATA><OPEN><ITEM>0</ITEM></OPEN></USRDEFDATA>");
    EXPECT_EQ(CLayoutMgr::Open8882Flag(), "0");
    m_layouts.Save(CLayoutMgr::RECOVERY);
    EXPECT_EQ(UserFile("Recovery.xml").find("TRCODE='8882'"), std::string::npos);

    m_root.Write("Data/UserDef/OpenFlag.xml", "<USRDEFDATA><OPEN><ITEM>0</ITEM>");
    EXPECT_EQ(CLayoutMgr::Open8882Flag(), "1");
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text.rfind("Open file ", 0), 0u);
    EXPECT_NE(m_prompts.prompts[0].text.find("OpenFlag.xml error!"), std::string::npos);

    // An offline start writes no recovery file.
    std::filesystem::remove(m_root.path() / "Data/UserDef/Recovery.xml");
    m_frame.user.m_dwRight[0] = 0x40000000u;
    m_layouts.Save(CLayoutMgr::RECOVERY);
    EXPECT_FALSE(std::filesystem::exists(m_root.path() / "Data/UserDef/Recovery.xml"));
}

TEST_F(LayoutTest, MissingRecoveryFileReadsTheShippedDefault) {
    std::filesystem::copy_file(std::filesystem::path(ZEL_RECOVERY_FGX_DIR) / "ZelRecoveryScreenNet.fgx",
                               m_root.path() / "Data/ZelRecoveryScreenNet.fgx");
    std::filesystem::create_symlink(std::filesystem::path(ZEL_BINARY_DIR) / "Bin/libZelCmpr.so",
                                    m_root.path() / "Bin/libZelCmpr.so");
    ASSERT_TRUE(m_layouts.Open("ZelRecoveryScreenNet.xml", CLayoutMgr::RECOVERY));
    EXPECT_EQ(m_layouts.GetRecoverySizeOfScreen(0), 0);
    EXPECT_EQ(m_layouts.GetMainShowCmd(), zel::SW_SHOWNORMAL);
    // The shipped layout holds no main-window position: the window keeps its first-start place.
    QRect geometry(1, 2, 3, 4);
    EXPECT_FALSE(m_layouts.RecoveryMainPosition(geometry));
    EXPECT_EQ(geometry, QRect(1, 2, 3, 4));
    m_layouts.Save(CLayoutMgr::RECOVERY);
    EXPECT_NE(UserFile("ZelRecoveryScreenNet.xml").find("<LAYOUTROOT>"), std::string::npos);
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(LayoutTest, ReadingRules) {
    m_root.Write("Data/UserDef/R.xml",
                 "<LAYOUTROOT><MAINPOS CMD='MINIMIZE'><RECT>1,2,801,602</RECT></MAINPOS>"
                 "<LASTACTFORM>1001</LASTACTFORM>"
                 "<LAYOUT SCREENNUM='1'><FORM TRCODE='1001' CMD='SHOWMAXIMIZED'/><FORM TRCODE='1001'/>"
                 "<FORM TRCODE='2001' CMD='nonsense'/></LAYOUT>"
                 "<LAYOUT SCREENNUM='3'><FORM TRCODE='1001' CMD='HIDE'/></LAYOUT>"
                 "<LAYOUT SCREENNUM='7'><FORM TRCODE='9'/></LAYOUT></LAYOUTROOT>");
    ASSERT_TRUE(m_layouts.Open("R.xml", CLayoutMgr::RECOVERY));
    // Sequences count per code under one LAYOUT and start again under the next.
    EXPECT_EQ(m_layouts.GetRecoveryScreenItem(1, 0)->m_strOpenSeq, "1");
    EXPECT_EQ(m_layouts.GetRecoveryScreenItem(1, 1)->m_strOpenSeq, "2");
    EXPECT_EQ(m_layouts.GetRecoveryScreenItem(1, 2)->m_placement.showCmd, 1);
    EXPECT_EQ(m_layouts.GetRecoveryScreenItem(3, 0)->m_strOpenSeq, "1");
    // A later virtual screen's entry wins; the last active screen's command follows from it.
    EXPECT_EQ(m_layouts.FindFormShowCmd("1001"), zel::SW_HIDE);
    EXPECT_EQ(m_layouts.m_nLastActFormShowCmd, zel::SW_HIDE);
    EXPECT_EQ(m_layouts.FindFormShowCmd("5555"), zel::SW_SHOW);
    EXPECT_EQ(m_layouts.GetMainShowCmd(), zel::SW_SHOW);
    EXPECT_EQ(m_layouts.m_nMainShowCmd, zel::SW_SHOW);
    QRect geometry;
    EXPECT_TRUE(m_layouts.RecoveryMainPosition(geometry));
    EXPECT_EQ(geometry, QRect(1, 2, 800, 600));

    struct {
        const char* word;
        unsigned value;
    } words[] = {{"hide", 0}, {"SHOWMAXIMIZED", 3}, {"Restore", 9}, {"SHOWMINNOACTIVE", 7}, {"BIG", 1}, {"", 1}};
    for (const auto& w : words)
        EXPECT_EQ(CLayoutMgr::MakeShowCmdID(w.word), w.value) << w.word;
    EXPECT_EQ(CLayoutMgr::MakeStrShowCmdID(8), "SHOWNA");
    EXPECT_EQ(CLayoutMgr::MakeStrShowCmdID(10), "");

    // A group file that does not parse: false, and the manager is as it was.
    m_root.Write("Data/UserDef/G.xml", "<LAYOUTROOT><LAYOUT TRCODE='9100'>");
    EXPECT_FALSE(m_layouts.Open("G.xml", CLayoutMgr::GROUPS));
    EXPECT_FALSE(m_layouts.Open("None.xml", CLayoutMgr::GROUPS));
    EXPECT_EQ(m_layouts.GetUserLayoutGrpList(), nullptr);
}

TEST_F(LayoutTest, GroupsSurviveSavingAndAnUnreadableFileIsKeptAside) {
    const std::string name = CUtilLib::UTF8toANSI("早盤 & <期貨>'s");
    m_layouts.CreateUserLayoutGrp("9101", name);
    m_layouts.CreateUserLayoutGrp("9101", "again"); // taken: nothing happens
    ZelWindowPlacement placement;
    placement.rcNormalPosition = CRect{5, 6, 305, 206};
    m_layouts.GetUserLayoutGrp("9101")->AddUserLayoutGrpItem("1001", placement, 1, 0, "2", 1);
    m_layouts.GetUserLayoutGrp("9101")->AddUserLayoutGrpItem("2001", placement, 0, 1, "1", 0);
    m_layouts.CreateUserLayoutGrp("9150", "empty");
    m_layouts.GetUserLayoutGrp("9150")->AddUserLayoutGrpItem("3001", placement, 0, 0, "1", 0);
    // No group file was opened: the groups go to the user folder's ZelLayoutGrp.xml.
    m_layouts.Save(CLayoutMgr::GROUPS);

    CLayoutMgr reread;
    ASSERT_TRUE(reread.Open("ZelLayoutGrp.xml", CLayoutMgr::GROUPS));
    EXPECT_EQ(reread.GetUserLayoutGrpName("9101"), name);
    EXPECT_TRUE(reread.GetUsedLayoutGrp("9150"));
    CUserLayoutItem* group = reread.GetUserLayoutGrp("9101");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetUserLayOutGrpSize(), 2);
    EXPECT_EQ(group->GetUserLayoutGrpItem("1001")->m_strOpenSeq, "2");
    EXPECT_EQ(group->GetUserLayoutGrpItem(1)->m_nPinned, 1);
    EXPECT_EQ(group->GetUserLayoutGrpItem(0)->m_placement.rcNormalPosition, (CRect{5, 6, 305, 206}));
    group->DelUserLayoutGrpItem("1001");
    EXPECT_EQ(group->GetUserLayoutGrpItem(0)->m_strTRCode, "2001");
    EXPECT_EQ(group->GetUserLayoutGrpItem(5), nullptr);
    reread.DeleteUserLayoutGrp("9150");
    EXPECT_FALSE(reread.GetUsedLayoutGrp("9150"));

    // An unreadable group file is moved aside, never overwritten unread.
    const std::string broken = "<LAYOUTROOT><LAYOUT TRCODE='9199' NAME='mine'>";
    m_root.Write("Data/UserDef/ZelLayoutGrp.xml", broken);
    CLayoutMgr damaged;
    EXPECT_FALSE(damaged.Open("ZelLayoutGrp.xml", CLayoutMgr::GROUPS));
    damaged.CreateUserLayoutGrp("9120", "new");
    damaged.Save(CLayoutMgr::GROUPS);
    EXPECT_EQ(UserFile("ZelLayoutGrp.xml.bad"), broken);
    EXPECT_NE(UserFile("ZelLayoutGrp.xml").find("TRCODE='9120'"), std::string::npos);

    // A file that cannot be written keeps the previous one and says so.
    std::filesystem::remove(m_root.path() / "Data/UserDef/ZelLayoutGrp.xml");
    std::filesystem::create_directory(m_root.path() / "Data/UserDef/ZelLayoutGrp.xml");
    damaged.Save(CLayoutMgr::GROUPS);
    ASSERT_FALSE(m_prompts.prompts.empty());
    EXPECT_EQ(m_prompts.prompts.back().text, "File Save Error For Save Layout Screen");
}

TEST_F(LayoutTest, UserScreenNumbers) {
    CModuleLoader menuModule;
    ASSERT_TRUE(menuModule.Load("ZelMenu.dll", std::string(ZEL_BINARY_DIR) + "/Bin")) << menuModule.GetError();
    auto create = menuModule.Function<IZelTabGrp* (*)()>("CreateUserTabGrp");
    auto destroy = menuModule.Function<void (*)(IZelTabGrp*)>("DestroyUserTabGrp");
    ASSERT_TRUE(create && destroy);
    std::unique_ptr<IZelTabGrp, void (*)(IZelTabGrp*)> tabs(create(), destroy);
    CMenuDouble menu;
    menu.nodes["1001"] = Node("1001", "報價");
    tabs->SetZelMenu(&menu);
    tabs->AddTabGrp("9100", "tabs");
    tabs->AddScreen("1001", tabs->IsTabGrpName("9100"));
    tabs->AddTabGrp("9110", "no screens");
    tabs->AddTabGrp("9120", "shadowed");
    m_frame.tabs = tabs.get();
    m_frame.menu = &menu;
    m_layouts.CreateUserLayoutGrp("9120", "layout wins");
    m_layouts.CreateUserLayoutGrp("9130", "layout");

    ZelUIUserCodeMgr codes;
    codes.SetZelMainFrame(nullptr);
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text, "User Define CodeMgr Create Error!");
    codes.SetZelMainFrame(&m_frame);
    codes.SetLayoutMgr(&m_layouts);

    struct {
        const char* code;
        int inside;
    } ranges[] = {{"9100", 1}, {"9200", 1}, {"9099", 0}, {"9201", 0}, {"abc", 0}};
    for (const auto& r : ranges) {
        const size_t before = m_prompts.prompts.size();
        EXPECT_EQ(codes.IsUserTRArea(r.code), r.inside) << r.code;
        EXPECT_EQ(m_prompts.prompts.size(), before + (r.inside ? 0 : 1)) << r.code;
    }
    EXPECT_EQ(m_prompts.prompts.back().text, CUtilLib::UTF8toANSI("使用者畫面編號範圍為9100 ~ 9200"));

    EXPECT_EQ(codes.GetUsedTRCode("9100", 0), 1);
    EXPECT_EQ(codes.GetUsedTRCode("9100", 2), 0); // kind 2 asks the layout groups only
    EXPECT_EQ(codes.GetUsedTRCode("9130", 1), 0);
    EXPECT_EQ(codes.GetUsedTRCode("9130", 2), 1);
    EXPECT_EQ(codes.GetUsedTRCode("9140", 0), 0);
    EXPECT_EQ(codes.GetUserTabGrpItem("9100"), menu.nodes["1001"]);
    EXPECT_EQ(codes.GetUserTabGrpItem("9110"), nullptr);
    EXPECT_EQ(codes.GetUserTabGrpName("9110"), "no screens");
    EXPECT_EQ(codes.GetUserTabGrpName("9140"), "");
    EXPECT_EQ(codes.GetLayoutGrpItem("9130"), m_layouts.GetUserLayoutGrp("9130"));
    EXPECT_EQ(codes.GetLayoutGrpItem("9100"), nullptr);

    codes.SetUserDefineCodeMap();
    const std::map<std::string, std::string> expected{
        {"9100", "tabs"}, {"9110", "no screens"}, {"9120", "layout wins"}, {"9130", "layout"}};
    EXPECT_EQ(codes.GetCodeMap(), expected);
}

} // namespace
