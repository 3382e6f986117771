// The icon desk on a real QMdiArea: reading the user file or the set-up file's default sections,
// writing it back, placing icons, the timed double press, the right-click menu and the picture.
#include "AnswerWhenShown.h"
#include "Gallery.h"
#include "NullDialog.h"
#include "IZelMenu.h"
#include "MainFrameDouble.h"
#include "MainProcDouble.h"
#include "PromptRecorder.h"
#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/paint/FontAlias.h"
#include "ZelCommon/paint/FormColor.h"
#include "ZelCommon/text/LiteralText.h"
#include "ZelCommon/paint/QtColor.h"
#include "ZelCommon/text/QtText.h"
#include "ZelMiscDlg/DialogFactory.h"
#include "ZelUI/ZelUIWrappers.h"
#include "winmsg/WinMsg.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace {

// The menu as the desk asks it: nodes by code; a denied code exists but may not be opened.
class CMenuDouble : public IZelMenu {
public:
    // The map owns the node and the returned pointer only borrows it. Adding a code a second time
    // destroys the earlier node, so an icon still holding that pointer would be left dangling.
    ZelMenu* Add(const std::string& code, int id) {
        auto node = std::make_unique<ZelMenu>();
        node->m_strTRCode = code;
        node->m_nID = id;
        return (m_nodes[code] = std::move(node)).get();
    }
    void SetFileName(const std::string&) override {}
    void Open() override {}
    ZelMenu* GetMenuItemByID(int) override { return nullptr; }
    // An unknown code gives null, and that null is what IsItemAllowed then answers through
    // allowMissing.
    ZelMenu* GetMenuItemByCode(const std::string& code) override {
        const auto found = m_nodes.find(code);
        return found == m_nodes.end() ? nullptr : found->second.get();
    }
    void SetMenu(QMenuBar*) override {}
    void SetUserRight(const uint32_t*, int) override {}
    void SetCheckMode(int) override {}
    ZelMenu* GetRootMenu() override { return nullptr; }
    // A null node stands for a code the menu lacks: refused by default, allowed when a test wants
    // an icon without a screen behind it.
    int IsItemAllowed(ZelMenu* node) override {
        if (!node) return allowMissing ? 1 : 0;
        return denied.count(node->m_strTRCode) ? 0 : 1;
    }
    int IsUserScreenCode(const std::string&) override { return 0; }
    int IsSpecialUser() override { return 0; }
    int IsLocalScreenCode(const std::string&) override { return 0; }
    void LoadScreenSet() override {}

    std::set<std::string> denied;
    // A menu that answers yes for codes it does not hold.
    bool allowMissing = false;

private:
    // Icons keep bare pointers into these nodes, so the menu has to outlive every view opened with
    // it.
    std::map<std::string, std::unique_ptr<ZelMenu>> m_nodes;
};

// The prompt dialog: takes the values, answers DoModalDlg with the set result and the typed text.
class CPromptDouble : public CNullDialog {
public:
    // Kept by key, so a test can compare the whole set the desk handed to the prompt. Values of an
    // earlier run stay until the same key is set again.
    int SetValueString(const std::string& key, const std::string& value) override {
        values[key] = value;
        return 1;
    }
    // Only VALUE is answered; for another key the caller's string is left untouched and 0 says so.
    int GetValueString(const std::string& key, std::string& value) override {
        if (key != "VALUE") return 0;
        value = typed;
        return 1;
    }
    void SetValuePtr(const std::string&, void*) override {}
    void* GetValuePtr(const std::string&) override { return nullptr; }
    int DoModalDlg() override { return result; }
    void SetValueLong(const std::string&, long) override {}
    QWidget* AsCDialog() override { return nullptr; }

    std::map<std::string, std::string> values;
    std::string typed;
    // The rename tests rely on 1 being taken as an accepted prompt.
    int result = 1;
};

// Logs dialog names on creation and destruction, so a test can check that a dialog taken from the
// frame was also given back to it.
class CFrameDouble : public CMainFrameDouble {
public:
    // The name is logged even when null is returned. In double mode only ZelPromptDlg exists, and
    // it is the frame's own member, reused for each request.
    IZelDialog* CreateRunDialog(const std::string& name) override {
        created.push_back(name);
        if (realDialogs) return CreateZelDialog(name.c_str());
        return name == "ZelPromptDlg" ? &prompt : nullptr;
    }
    // The double is a member and must not be freed here. For the same reason realDialogs may not
    // change between a create and its destroy, or the double would reach the library's
    // DestroyZelDialog.
    void DestroyRunDialog(const std::string& name, IZelDialog* dialog) override {
        destroyed.push_back(name);
        if (realDialogs) DestroyZelDialog(name.c_str(), dialog);
    }
    // The dialogs library's own dialogs in place of the double.
    bool realDialogs = false;
    CPromptDouble prompt;
    std::vector<std::string> created;
    std::vector<std::string> destroyed;
};

// The main window: its commands, and the form main frame behind it.
class CMainWindowDouble : public CMainProcDouble {
public:
    // The handler captures this, so the object must stay where it was built. WM_COMMAND leaves its
    // wParam, a menu node's m_nID, in commands; other messages are swallowed with 0. The handle is
    // taken in the body because the window must exist first.
    CMainWindowDouble()
        : window([this](const CMsg& msg) -> int64_t {
              if (msg.message == zel::WM_COMMAND) commands.push_back(static_cast<int>(msg.wParam));
              return 0;
          }) {
        hwnd = window.GetHwnd();
    }
    IZelMainFrame* GetMainFrame() override { return &frame; }
    CMsgWindow window;
    CFrameDouble frame;
    std::vector<int> commands;
};

// Two sections whose tags differ in case, merged into one desk. Of the first section's four nodes
// only 1101 becomes an icon: one has no code, 9999 is not in the menu and 3101 is denied. The
// second adds 2101, whose caption carries escaped characters, and overrides the back colour.
const char* kDefaults = R"(<?xml version="1.0" encoding="UTF-8"?>
<ZELUIINIT>
	<SCREENCONF><MAX>40</MAX></SCREENCONF>
	<MAINVIEW>
		<BITMAP>MainViewBg.bmp</BITMAP>
		<BACKCOLOR>0,10,20,30</BACKCOLOR>
		<ICON>MainViewIcon.bmp</ICON>
		<FONT>Verdana,0,-13,700,0,0,0</FONT>
		<NODE TRCODE="1101">個股報價</NODE>
		<NODE>沒有代碼</NODE>
		<NODE TRCODE="9999">不在選單</NODE>
		<NODE trcode="3101">不准使用</NODE>
	</MAINVIEW>
	<mainview>
		<BACKCOLOR>0,40,50,60</BACKCOLOR>
		<SELBACKCOLOR>0,200,200,0</SELBACKCOLOR>
		<NODE TRCODE="2101">A&amp;&apos;&lt;證券下單</NODE>
	</mainview>
</ZELUIINIT>
)";

// Builds a throw-away program tree and attaches a view to a real QMdiArea, with doubles for menu,
// main window and clock. Tests write their XML under m_root first and then call OpenView, because
// the files are read during Open.
class MainView : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWidgetApp();
        CFontAlias::Install(std::string(ZEL_SOURCE_DIR) + "/installation/Config/ZelFonts.conf");
        namespace fs = std::filesystem;
        for (const char* folder : {"Bin", "Data/UserDef", "Image"})
            fs::create_directories(m_root.path() / folder);
        for (const char* picture : {"MainViewBg.bmp", "MainViewIcon.bmp"})
            fs::copy_file(fs::path(ZEL_SOURCE_DIR) / "installation/Image" / picture,
                          m_root.path() / "Image" / picture);
        // Points the environment at a program path inside the temp tree, so Data and Image are
        // found there and not in the installation. It must come before a view opens.
        CEnvMgr::Reset((m_root.path() / "Bin" / "ZelMain").string());
        // The ids are what ends up in m_main.commands: opening 1101 records 7801.
        for (const auto& [code, id] : std::vector<std::pair<std::string, int>>{
                 {"1101", 7801}, {"2101", 7802}, {"3101", 7803}, {"4101", 7804}, {"5101", 7805}})
            m_menu.Add(code, id);
        m_menu.denied.insert("3101");
        m_area.resize(640, 400);
        m_area.show();
        m_view = std::make_unique<ZelUIMainView>();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an
        // unattached view.
        ASSERT_TRUE(m_view->SubclassWindow(&m_area));
        // The view reads its time from m_now, which lets a test step over the 300 ms limit exactly
        // and without waiting.
        m_view->SetClock([this] { return m_now; });
    }
    void TearDown() override {
        // The view goes while the area, menu and main window it points to still exist; only then
        // is the environment put back, as it is shared by the whole process.
        m_view.reset();
        CEnvMgr::Reset();
    }

    // As the form main frame opens it.
    void OpenView(ZelUIMainView& view) {
        // The menu must be set before Open, since reading the nodes looks up their codes there and
        // drops the ones not allowed. The main window is first needed when an icon is opened or
        // renamed, so it can follow.
        view.SetZelMenu(&m_menu);
        view.Open("ZelMainView.xml");
        view.SetMainFrame(&m_main);
    }
    // Codes in list order, which is also the order in which the icons are placed on the desk.
    std::vector<std::string> Codes(ZelUIMainView& view) {
        std::vector<std::string> codes;
        for (const auto& icon : view.GetZelIconList())
            codes.push_back(icon->m_strCode);
        return codes;
    }
    // Captions come out as "Screen 2101", which the rename tests expect as the prompt's start
    // value. The codes must be ones SetUp put in the menu, or null is passed on.
    void AddIcons(std::initializer_list<const char*> codes) {
        for (const char* code : codes)
            m_view->AddIcon(m_menu.GetMenuItemByCode(code), std::string("Screen ") + code);
    }
    // The widget that takes the input and is painted. It can be smaller than m_area, so sizes and
    // points in the tests are measured against this one.
    QWidget* Desk() { return m_view->GetWindow(); }
    // Needs a valid index and icons that have been placed; before that the rectangle is no target.
    // A first icon at 16,20 to 48,52 gives the point (32, 36).
    QPoint CentreOf(int index) {
        const CRect& r = m_view->GetZelIconList()[static_cast<size_t>(index)]->m_rcImage;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Press(int index, int64_t at) {
        // The clock is set before the press, because the press is when the view reads it.
        m_now = at;
        QTest::mousePress(Desk(), Qt::LeftButton, {}, CentreOf(index));
        QTest::mouseRelease(Desk(), Qt::LeftButton, {}, CentreOf(index));
    }
    // Chooses the command of the right-click menu once it shows.
    // A right press on the desk at the point, then the command's entry in the menu it shows.
    void ChooseAtRightPress(int command, QPoint at) {
        // Prepared before the press, as the menu may keep the press from returning until it
        // closes. The lambda answers false while no menu shows. Entries are found by the command
        // in their data, so their text and order do not matter.
        CAnswerWhenShown menu([command] {
            QMenu* menu = ShownMenu();
            if (!menu) return false;
            for (QAction* action : menu->actions())
                if (action->data().toInt() == command) menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        });
        QTest::mousePress(Desk(), Qt::RightButton, {}, at);
        EXPECT_TRUE(menu.Wait()) << "no menu at the right press";
    }

    TempDir m_root;
    CMenuDouble m_menu;
    CMainWindowDouble m_main;
    QMdiArea m_area;
    std::unique_ptr<ZelUIMainView> m_view;
    // Milliseconds, moved by hand only.
    int64_t m_now = 0;
};

// Captions and codes add up over the sections, while a single value such as the back colour is
// replaced by the later one.
TEST_F(MainView, FirstOpenMergesTheDefaultSectionsAndWritesThemAsTheUserDesk) {
    m_root.Write("Data/ZelUIInit.xml", kDefaults);
    OpenView(*m_view);
    // No code, a code the menu lacks and a screen the user may not open make no icon.
    EXPECT_EQ(Codes(*m_view), (std::vector<std::string>{"1101", "2101"}));
    // Captions are held in Big5 with the entities already decoded.
    EXPECT_EQ(m_view->GetZelIconList()[1]->m_strCaption, Big5("A&'<證券下單"));
    EXPECT_EQ(m_view->GetZelIconList()[0]->m_pMenu, m_menu.GetMenuItemByCode("1101"));

    // No test code has called Write yet, so the file must come from Open itself.
    const std::string written = m_root.Read("Data/UserDef/ZelMainView.xml");
    // The later section's colour wins; each element stands on a line of its own.
    EXPECT_NE(written.find("\t<BACKCOLOR>0,40,50,60</BACKCOLOR>\r\n"), std::string::npos) << written;
    // Only the first section names a bitmap, so a later section must not clear what it leaves out.
    EXPECT_NE(written.find("\t<BITMAP>MainViewBg.bmp</BITMAP>\r\n"), std::string::npos);
    // The text is escaped again on writing, and compared here without the Big5 conversion used for
    // the caption in memory.
    EXPECT_NE(written.find("\t<NODE TRCODE='2101'>A&amp;&apos;&lt;證券下單</NODE>\r\n"), std::string::npos);

    // The user file is read from now on, whatever the default says; it reads back the same.
    m_root.Write("Data/ZelUIInit.xml", "<ZELUIINIT/>");
    // A second view with no window attached: reading and writing the desk do not depend on one.
    // With the defaults emptied, its icons can only come from the user file.
    ZelUIMainView again;
    OpenView(again);
    EXPECT_EQ(Codes(again), Codes(*m_view));
    again.Write(m_root.str() + "/Data/UserDef/Again.xml");
    EXPECT_EQ(m_root.Read("Data/UserDef/Again.xml"), written);
}

TEST_F(MainView, WithoutUserOrDefaultFileTheDeskStaysEmptyAndSaysSo) {
    // Created before the view opens, because both messages appear during Open.
    PromptRecorder prompts;
    OpenView(*m_view);
    EXPECT_TRUE(m_view->GetZelIconList().empty());
    // After the reader's own message about the missing set-up file.
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.prompts[1].text, "ZelMainView.xmlFile Open Error For Main View");
}

TEST_F(MainView, PicturesOutsideTheImageFolderLoadNothing) {
    // A copy of a good picture, so a zero size can only be due to the path and not to the file's
    // content.
    m_root.Write("secret.bmp", m_root.Read("Image/MainViewIcon.bmp"));
    m_root.Write("Data/UserDef/ZelMainView.xml",
                 "<MAINVIEW><ICON>../secret.bmp</ICON><NODE TRCODE='1101'>x</NODE></MAINVIEW>");
    OpenView(*m_view);
    m_view->ReDrawMainView();
    // Without a picture an icon has no size.
    const CRect& image = m_view->GetZelIconList()[0]->m_rcImage;
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
}

TEST_F(MainView, TheListPresentationShowsTheSameIconsOverTheDeskAndOpensNothing) {
    m_root.Write("Data/ZelUIInit.xml", kDefaults);
    OpenView(*m_view);
    QListWidget* list = m_view->CreateListCtrl();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), "2000");
    EXPECT_EQ(list->parentWidget(), Desk());
    EXPECT_EQ(list->geometry(), Desk()->rect());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("個股報價"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("A&'<證券下單"));
    const QImage picture(QString::fromStdString(m_root.str() + "/Image/MainViewIcon.bmp"));
    EXPECT_EQ(list->iconSize(), picture.size());
    EXPECT_FALSE(list->item(0)->icon().isNull());
    CFormColor back;
    back.fromString("0,40,50,60");
    EXPECT_EQ(zel::FromQColor(list->item(1)->background().color()), back.GetRGBColor());
    SaveGalleryWidget("MainViewList", *Desk());

    // The signal is raised directly, so the check covers any handler attached to it without aiming
    // at a row.
    Q_EMIT list->itemDoubleClicked(list->item(0));
    EXPECT_TRUE(m_main.commands.empty());
    // Made again, it replaces the first.
    QPointer<QListWidget> first = list;
    AddIcons({"4101"});
    QListWidget* second = m_view->CreateListCtrl();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second->count(), 3);
}

// The limit is inclusive: selected at 20000, a press at 20300 opens 7801, and one at 20301 opens
// nothing and leaves the icon selected.
TEST_F(MainView, ASecondPressOnTheSelectedIconWithin300MsOpensItsScreen) {
    m_root.Write("Data/ZelUIInit.xml", kDefaults);
    OpenView(*m_view);
    m_view->ReDrawMainView();
    struct Case {
        int64_t second;
        bool opens;
    };
    for (const Case& c : {Case{300, true}, Case{301, false}}) {
        m_main.commands.clear();
        // Moves the selection away first. Otherwise icon 0 would still be selected from the case
        // before, and the press at 20000 would count as a second press on it.
        Press(1, 10000);
        Press(0, 20000); // selects icon 0
        Press(0, 20000 + c.second);
        EXPECT_EQ(m_main.commands, c.opens ? std::vector<int>{7801} : std::vector<int>{}) << c.second;
        EXPECT_EQ(m_view->GetSelected(), 0);
    }
    // A press on an icon that is not selected only selects it, however soon it comes.
    m_main.commands.clear();
    // Only 10 ms apart but on different icons, so time alone is not enough to open a screen.
    Press(1, 30000);
    Press(0, 30010);
    EXPECT_TRUE(m_main.commands.empty());
    EXPECT_EQ(m_view->GetSelected(), 0);
    // A press on the empty desk clears the selection.
    m_now = 40000;
    QTest::mouseClick(Desk(), Qt::LeftButton, {}, QPoint(600, 380));
    EXPECT_EQ(m_view->GetSelected(), -1);
}

TEST_F(MainView, OpeningAnIconWhoseScreenIsGoneSaysItIsNotFound) {
    // Must be set before the view opens: 7777 is not in the menu, and this answer is what lets it
    // become an icon with no node.
    m_menu.allowMissing = true;
    m_root.Write("Data/UserDef/ZelMainView.xml",
                 "<MAINVIEW><ICON>MainViewIcon.bmp</ICON><NODE TRCODE='7777'>gone</NODE></MAINVIEW>");
    OpenView(*m_view);
    m_view->ReDrawMainView();
    PromptRecorder prompts;
    // This press selects and the next, 100 ms later, tries to open. Exactly one message shows that
    // selecting alone stays silent.
    Press(0, 1000);
    Press(0, 1100);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text, "7777 not found");
    EXPECT_TRUE(m_main.commands.empty());
}

TEST_F(MainView, AddingDeletingAndSwappingIcons) {
    // No nodes, so the desk starts empty, but the picture gives the icons a size.
    m_root.Write("Data/UserDef/ZelMainView.xml", "<MAINVIEW><ICON>MainViewIcon.bmp</ICON></MAINVIEW>");
    OpenView(*m_view);
    AddIcons({"1101", "2101", "4101", "5101"});
    EXPECT_EQ(Codes(*m_view), (std::vector<std::string>{"1101", "2101", "4101", "5101"}));
    // The icon added last becomes the selected one.
    EXPECT_EQ(m_view->GetSelected(), 3);

    // A screen already on the desk is told, selected and nothing is placed again.
    const CRect marker{1, 2, 3, 4};
    m_view->GetZelIconList()[0]->m_rcImage = marker;
    {
        PromptRecorder prompts;
        m_view->AddIcon(m_menu.GetMenuItemByCode("2101"), "again");
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_EQ(prompts.prompts[0].text, Big5("畫面圖示已經加入"));
    }
    EXPECT_EQ(m_view->GetSelected(), 1);
    EXPECT_EQ(m_view->GetZelIconList()[0]->m_rcImage, marker);
    EXPECT_EQ(m_view->GetZelIconList().size(), 4u);

    // Bad indexes change nothing; a bad delete still places the icons again.
    m_view->ChangeIconPos(0, 5);
    EXPECT_EQ(Codes(*m_view), (std::vector<std::string>{"1101", "2101", "4101", "5101"}));
    EXPECT_EQ(m_view->GetSelected(), 1);
    m_view->DelIcon(-1);
    EXPECT_EQ(m_view->GetZelIconList().size(), 4u);
    EXPECT_NE(m_view->GetZelIconList()[0]->m_rcImage, marker);

    // A swap exchanges what two icons show, not where they stand.
    const CRect first = m_view->GetZelIconList()[0]->m_rcImage;
    // The selection moves from 1 to the second index given, 2, where 1101 now stands.
    m_view->ChangeIconPos(0, 2);
    EXPECT_EQ(Codes(*m_view), (std::vector<std::string>{"4101", "2101", "1101", "5101"}));
    EXPECT_EQ(m_view->GetZelIconList()[0]->m_pMenu, m_menu.GetMenuItemByCode("4101"));
    EXPECT_EQ(m_view->GetZelIconList()[0]->m_rcImage, first);
    EXPECT_EQ(m_view->GetSelected(), 2);

    // The Delete key deletes the selected icon.
    Desk()->setFocus();
    // Removes 1101 at index 2. No neighbour takes over the selection.
    QTest::keyClick(Desk(), Qt::Key_Delete);
    EXPECT_EQ(Codes(*m_view), (std::vector<std::string>{"4101", "2101", "5101"}));
    EXPECT_EQ(m_view->GetSelected(), -1);
}

TEST_F(MainView, IconsFillColumnsAndStopAtTheRightEdge) {
    m_root.Write("Data/UserDef/ZelMainView.xml", "<MAINVIEW><ICON>MainViewIcon.bmp</ICON></MAINVIEW>");
    OpenView(*m_view);
    AddIcons({"1101", "2101", "4101"});
    // The size of MainViewIcon.bmp; the expected rectangles below depend on it.
    const int w = 32;
    const int h = 32;
    // A label is one text line high, so the expected positions follow the font in use instead of
    // fixed numbers.
    const int cy = Desk()->fontMetrics().height();
    // Room for three icons in one column.
    m_area.resize(100, 0);
    // The area's size minus the desk's is its frame. Adding it back makes the desk itself 100
    // wide.
    m_area.resize(100 + m_area.width() - Desk()->width(),
                  20 + 3 * (h + cy + 20) + h + cy + 5 + m_area.height() - Desk()->height());
    m_view->ReDrawMainView();
    // Icons follow at a pitch of h + cy + 20. With a text height of 16 the tops are 20, 88 and
    // 156.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_view->GetZelIconList()[static_cast<size_t>(i)]->m_rcImage,
                  (CRect{w / 2, 20 + i * (h + cy + 20), w / 2 + w, 20 + i * (h + cy + 20) + h}))
            << i;
    // Twice the icon width less 4, centred under the picture: from 2 to 62 around x = 32, starting
    // where the picture ends at 52.
    const CRect& label = m_view->GetZelIconList()[0]->m_rcLabel;
    EXPECT_EQ(label,
              (CRect{w / 2 + w / 2 - (w - 2), 20 + h, w / 2 + w / 2 - (w - 2) + 2 * w - 4, 20 + h + cy}));

    // Too short for two: one icon per column, and the column starting past the right edge
    // (x = 144 in a 100-pixel desk) is not filled.
    for (const auto& icon : m_view->GetZelIconList())
        icon->m_rcImage = CRect{};
    // With a text height of 16 the desk is 120 high. A second picture would end exactly there (88
    // + 32), leaving no room for its label, so it moves to the next column. The rectangles were
    // cleared so that old positions cannot pass for new ones.
    m_area.resize(m_area.width(), 20 + h + cy + 20 + h + m_area.height() - Desk()->height());
    m_view->ReDrawMainView();
    EXPECT_EQ(m_view->GetZelIconList()[0]->m_rcImage.left, w / 2);
    // Columns are 64 apart, so this one starts at 80. It is filled although its picture ends at
    // 112, past the 100-pixel edge: the left side decides.
    EXPECT_EQ(m_view->GetZelIconList()[1]->m_rcImage.left, w / 2 + 2 * w);
    EXPECT_EQ(m_view->GetZelIconList()[1]->m_rcImage.top, 20);
    // The icon stays in the list and merely gets no place.
    EXPECT_EQ(m_view->GetZelIconList()[2]->m_rcImage, CRect{});
}

TEST_F(MainView, TheRightClickMenuDeletesAndRenamesAndTheTipsFollow) {
    m_root.Write("Data/UserDef/ZelMainView.xml", "<MAINVIEW><ICON>MainViewIcon.bmp</ICON></MAINVIEW>");
    OpenView(*m_view);
    AddIcons({"1101", "2101", "4101"});
    // Deletes nothing, but has the icons placed, so CentreOf aims at current positions.
    m_view->DelIcon(-1);

    m_main.frame.prompt.typed = Big5("新&'<名");
    // Nothing was selected on this icon beforehand; the point of the right press decides which one
    // is renamed.
    ChooseAtRightPress(CZelMainView::ID_RENAME_ICON, CentreOf(1));
    EXPECT_EQ(m_view->GetZelIconList()[1]->m_strCaption, Big5("新&'<名"));
    // The old caption is offered as the start value, together with the prompt's title and label.
    EXPECT_EQ(m_main.frame.prompt.values,
              (std::map<std::string, std::string>{
                  {"TITLE", Big5("更名")}, {"TEXT", Big5("畫面名稱")}, {"VALUE", "Screen 2101"}}));
    EXPECT_EQ(m_main.frame.destroyed, std::vector<std::string>{"ZelPromptDlg"});
    QHelpEvent tip(QEvent::ToolTip, CentreOf(1), Desk()->mapToGlobal(CentreOf(1)));
    // sendEvent delivers at once, so the tip text can be read on the next line.
    QApplication::sendEvent(Desk(), &tip);
    EXPECT_EQ(QToolTip::text(), zel::ToQString(Big5("新&'<名")));

    // An empty name is refused and the caption stays.
    m_main.frame.prompt.typed.clear();
    {
        PromptRecorder prompts;
        // The prompt still answers 1 here, so the refusal is due to the empty text and not to a
        // cancelled dialog.
        ChooseAtRightPress(CZelMainView::ID_RENAME_ICON, CentreOf(1));
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_EQ(prompts.prompts[0].text, Big5("不可使用空白"));
    }
    EXPECT_EQ(m_view->GetZelIconList()[1]->m_strCaption, Big5("新&'<名"));

    ChooseAtRightPress(CZelMainView::ID_DELETE_ICON, CentreOf(0));
    EXPECT_EQ(Codes(*m_view), (std::vector<std::string>{"2101", "4101"}));

    // The renamed caption survives the user file.
    m_view->Write(m_view->GetUserFile());
    ZelUIMainView again;
    OpenView(again);
    EXPECT_EQ(again.GetZelIconList()[0]->m_strCaption, Big5("新&'<名"));
}

TEST_F(MainView, PressesLeftByAScreenOverTheDeskDoNotReachTheIconsBehindIt) {
    m_root.Write("Data/ZelUIInit.xml", kDefaults);
    OpenView(*m_view);
    m_view->ReDrawMainView();
    // A screen over icon 0 whose content leaves presses unhandled, as a form's empty area does:
    // they go up to the desk, which must neither pop up its menu nor press the icon behind.
    auto* content = new QWidget;
    QMdiSubWindow* screen = m_area.addSubWindow(content);
    // The icon's centre lies 60 pixels inside the frame on both axes, which should clear the title
    // bar; the assertion below makes sure the point falls on the content.
    screen->setGeometry(QRect(CentreOf(0) - QPoint(60, 60), QSize(160, 160)));
    screen->show();
    const QPoint over = content->mapFrom(Desk(), CentreOf(0));
    ASSERT_TRUE(content->rect().contains(over));
    bool popped = false;
    // Queued before the click, because a menu that did appear would run its own loop and hold the
    // test up; the timer closes it and notes the fact.
    QTimer::singleShot(0, [&popped] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            popped = true;
            menu->close();
        }
    });
    QTest::mouseClick(content, Qt::RightButton, {}, over);
    // Two clicks 100 ms apart would select and open icon 0 if they got through.
    for (int64_t at : {10000, 10100}) {
        m_now = at;
        QTest::mouseClick(content, Qt::LeftButton, {}, over);
    }
    // Runs the timer if no menu loop has done so, before popped is checked and goes out of scope.
    QApplication::processEvents();
    EXPECT_FALSE(popped);
    EXPECT_TRUE(m_main.commands.empty());
    EXPECT_EQ(m_view->GetSelected(), -1);
    delete screen;
}

TEST_F(MainView, RenamingAnIconTakesWhatTheUserTypedIntoThePrompt) {
    m_root.Write("Data/UserDef/ZelMainView.xml", "<MAINVIEW><ICON>MainViewIcon.bmp</ICON></MAINVIEW>");
    OpenView(*m_view);
    AddIcons({"1101", "2101"});
    // Lets the frame hand out the library's prompt, so the real widgets are exercised from the
    // menu through to the caption.
    m_main.frame.realDialogs = true;
    QString title, label, start;
    // Answers the prompt once it is open, as the user would.
    CAnswerWhenShown user([&] {
        QWidget* prompt = ShownModal();
        QLineEdit* edit = prompt ? prompt->findChild<QLineEdit*>("21230") : nullptr;
        if (!edit) return false;
        title = prompt->windowTitle();
        label = prompt->findChild<QLabel*>("21228")->text();
        // Read before typing, while the field still holds the old caption.
        start = edit->text();
        // Typed text replaces the selected value (QTest types only Latin keys).
        edit->insert(QStringLiteral("新名"));
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    });
    ChooseAtRightPress(CZelMainView::ID_RENAME_ICON, CentreOf(1));
    // Fatal, because title, label and start are filled only when the prompt was answered.
    ASSERT_TRUE(user.Wait()) << "the prompt was not shown";
    EXPECT_EQ(title, QStringLiteral("更名"));
    EXPECT_EQ(label, QStringLiteral("畫面名稱"));
    EXPECT_EQ(start, QStringLiteral("Screen 2101"));
    EXPECT_EQ(m_view->GetZelIconList()[1]->m_strCaption, Big5("新名"));
    EXPECT_EQ(m_main.frame.destroyed, std::vector<std::string>{"ZelPromptDlg"});
}

TEST_F(MainView, TheDeskPaintsBehindTheScreens) {
    // The shipped set-up file, read as its packed twin.
    std::filesystem::copy_file(ZEL_UI_INIT_FGX, m_root.path() / "Data/ZelUIInit.fgx");
    // Reading the packed set-up file takes this library, so it is linked into the Bin folder that
    // SetUp gave to the environment.
    std::filesystem::create_symlink(std::filesystem::path(ZEL_BINARY_DIR) / "Bin/libZelCmpr.so",
                                    m_root.path() / "Bin/libZelCmpr.so");
    OpenView(*m_view);
    ASSERT_FALSE(m_view->GetZelIconList().empty());
    AddIcons({"4101", "5101"});
    m_area.resize(720, 420);
    m_view->ReDrawMainView();
    // Selects icon 1, whose label must then be painted in the selection colour.
    Press(1, 1000);
    // On the stack yet adopted by the area: it is destroyed at the end of the test, before m_area,
    // and so detaches itself in time.
    QWidget screen;
    screen.setWindowTitle(QStringLiteral("Screen"));
    m_area.addSubWindow(&screen)->setGeometry(360, 200, 300, 180);
    screen.show();

    // Grabbing the desk includes its child windows, so the picture shows the screen lying over the
    // icons.
    const QImage picture = Desk()->grab().toImage();
    SaveGalleryImage("MainViewDesk", picture);
    CFormColor back;
    back.fromString("0,128,128,255");
    CFormColor selected;
    selected.fromString("0,128,128,128");
    const CRect& label = m_view->GetZelIconList()[1]->m_rcLabel;
    // Sampled in the lower left corner, away from the screen placed at 360, 200.
    EXPECT_EQ(zel::FromQColor(picture.pixelColor(2, picture.height() - 3)), back.GetRGBColor());
    // One pixel inside the label's corner, so that the fill is measured and not what lies beside
    // it.
    EXPECT_EQ(zel::FromQColor(picture.pixelColor(label.left + 1, label.top + 1)), selected.GetRGBColor());
}

} // namespace
