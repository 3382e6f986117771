// The shipped tool bars in the rebar of a window: buttons, boxes and the commands they send.
#include "Gallery.h"
#include "MainFrameDouble.h"
#include "NullDialog.h"
#include "PromptRecorder.h"
#include "ZelCommon/UtilLib.h"
#include "ToolBarFixture.h"
#include "ZelUI/bars/ChevDrop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <set>
#include <sstream>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(ToolBarFixture, ShippedBarsStandInTheRebarAndButtonsReachTheMainWindow) {
    OpenShippedMenu();
    const char* files[] = {"ZelTrBar.xml", "UserDef/ZelToolBar.xml", "ZelToolBarVS.xml", "ZelURLBar.xml",
                           "ZelToolBarCTI.xml"};
    std::vector<std::shared_ptr<IZelToolBar>> bars;
    QWidget main;
    CChevBar rebar(&main);
    for (int i = 0; i < 5; ++i) {
        bars.push_back(OpenBar(files[i], i));
        rebar.AddBar(m_windows.back().data(), i, bars.back()->GetMinSize(), nullptr, i == 2 ? 0x81 : 0x280);
    }
    for (const auto& prompt : m_prompts.prompts)
        ADD_FAILURE() << prompt.text;
    main.resize(1000, rebar.sizeHint().height());
    rebar.resize(main.size());
    main.show();

    // Every item of the five bars has its own command id from 9900.
    std::set<int> ids;
    std::function<void(ZelToolBar*)> walk = [&](ZelToolBar* item) {
        for (ZelToolBar* child : item->m_arChild) {
            EXPECT_GE(child->m_nID, 9900);
            EXPECT_TRUE(ids.insert(child->m_nID).second) << child->m_nID;
            walk(child);
        }
    };
    for (auto& bar : bars)
        walk(bar->GetButtonArray());

    // The main bar: the chooser, the screen box in the place of its own item, then the quotes.
    ZelToolBar* root = bars[0]->GetButtonArray();
    ZelToolBar* chooser = root->m_arChild[0];
    ZelToolBar* quotes = root->m_arChild[1];
    std::vector<int> expected{chooser->m_nID, quotes->m_nID};
    for (size_t i = 1; i < quotes->m_arChild.size(); ++i)
        expected.push_back(quotes->m_arChild[i]->m_nID);
    QToolBar* mainBar = m_windows[0].data();
    EXPECT_EQ(Commands(mainBar), expected);
    ASSERT_NE(BoxAt(mainBar, 1), nullptr);
    EXPECT_EQ(BoxAt(mainBar, 0), nullptr);
    // Tips: the item's own tip, else the screen's code and name.
    EXPECT_EQ(mainBar->actions()[2]->toolTip(), QString::fromUtf8("[1101] 個股報價"));

    SaveGalleryWidget("toolbar_main_rebar", main);

    // A click on a screen button sends its command to the main window.
    QWidget* quote = mainBar->widgetForAction(mainBar->actions()[3]);
    ASSERT_NE(quote, nullptr);
    QTest::mouseClick(quote, Qt::LeftButton);
    EXPECT_EQ(m_commands, std::vector<uint64_t>{static_cast<uint64_t>(quotes->m_arChild[2]->m_nID)});
    EXPECT_EQ(bars[0]->GetButtonInfo(quotes->m_arChild[2]->m_nID)->m_strTRCode, "1201");

    // Typing a screen number opens it on the fourth character and enters the history.
    QComboBox* screenBox = BoxAt(mainBar, 1);
    m_commands.clear();
    QTest::keyClicks(screenBox->lineEdit(), "2102");
    EXPECT_EQ(m_commands,
              std::vector<uint64_t>{static_cast<uint64_t>(m_menu->GetMenuItemByCode("2102")->m_nID)});
    ASSERT_EQ(screenBox->count(), 1);
    EXPECT_EQ(screenBox->itemText(0), QString::fromUtf8("2102 委託回報"));
    EXPECT_TRUE(screenBox->currentText().isEmpty());

    // The virtual-screen bar: four buttons with their numbers as tips.
    QToolBar* screens = m_windows[2].data();
    ASSERT_EQ(screens->actions().size(), 4);
    EXPECT_EQ(screens->actions()[3]->toolTip(), QString::fromUtf8("虛擬桌面 4"));
    SaveGalleryWidget("toolbar_virtual_screens", *screens);
}

TEST_F(ToolBarFixture, ChooserSwitchesGroups) {
    OpenShippedMenu();
    auto bar = OpenBar("ZelTrBar.xml", 0);
    ZelToolBar* root = bar->GetButtonArray();
    ZelToolBar* trading = root->m_arChild[2];
    bar->ShowGroup(trading);
    QToolBar* window = m_windows[0].data();
    std::vector<int> expected{root->m_arChild[0]->m_nID, trading->m_nID};
    for (size_t i = 1; i < trading->m_arChild.size(); ++i)
        expected.push_back(trading->m_arChild[i]->m_nID);
    EXPECT_EQ(Commands(window), expected);
    // The chooser shows the group's name over its picture with the red marker of its children.
    const QImage chooser = window->actions()[0]->icon().pixmap(window->iconSize()).toImage();
    const QSize size = chooser.size();
    EXPECT_EQ(chooser.pixelColor(size.width() - 6, size.height() - 6), QColor(255, 0, 0));
    EXPECT_EQ(chooser.pixelColor(0, 0).alpha(), 0) << "magenta corners are transparent";
    // The group menu offers the groups and leaves out the chooser.
    QMenu menu;
    bar->BuildGroupMenu(&menu, root);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[1]->data().toInt(), trading->m_nID);
}

// Another group in a band too narrow for it: the band takes the group's width, and the buttons
// that do not fit go behind the band's chevron, whose drop-down shows them at their full size with
// their names (never behind the tool bar's own extension, a menu of pictures too small to read).
TEST_F(ToolBarFixture, AnotherGroupsHiddenButtonsShowAtTheirFullSize) {
    OpenShippedMenu();
    auto bar = OpenBar("ZelTrBar.xml", 0);
    QToolBar* window = m_windows.back().data();
    QWidget main;
    CChevBar rebar(&main);
    rebar.AddBar(window, 0, bar->GetMinSize(), nullptr, 0x280);
    main.resize(rebar.sizeHint().width() + 20, rebar.sizeHint().height());
    rebar.resize(main.size());
    main.show();
    ASSERT_FALSE(rebar.GetChevron(0)->isVisible()) << "the quotes group fits";

    bar->ShowGroup(bar->GetButtonArray()->m_arChild[2]);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->width(), window->sizeHint().width());
    auto* own = window->findChild<QToolButton*>("qt_toolbar_ext_button");
    EXPECT_TRUE(!own || own->isHidden());
    ASSERT_TRUE(rebar.GetChevron(0)->isVisible());
    QTest::mouseClick(rebar.GetChevron(0), Qt::LeftButton);
    CChevDrop* drop = rebar.GetDrop();
    ASSERT_NE(drop, nullptr);
    ASSERT_TRUE(drop->isVisible());
    ASSERT_GE(drop->GetButtonCount(), 1);
    const QSize picture = window->actions().back()->icon().availableSizes().value(0);
    ASSERT_GE(picture.width(), 60);
    for (QToolButton* button : drop->findChildren<QToolButton*>()) {
        EXPECT_GE(button->iconSize().width(), picture.width());
        EXPECT_GE(button->width(), picture.width());
        EXPECT_GE(button->height(), picture.height());
        EXPECT_TRUE(drop->rect().contains(button->geometry()));
    }
    SaveGalleryWidget("toolbar_trading_drop", *drop);
}

// Rebuilding around an entry makes the buttons of that entry's group, as showing the group does;
// no entry makes no group's buttons.
TEST_F(ToolBarFixture, RebuildButtonsMakesTheGroupOfTheEntry) {
    OpenShippedMenu();
    auto bar = OpenBar("ZelTrBar.xml", 0);
    ZelToolBar* root = bar->GetButtonArray();
    ASSERT_GE(root->m_arChild.size(), 3u);
    ZelToolBar* trading = root->m_arChild[2];
    QToolBar* window = m_windows[0].data();
    bar->ShowGroup(trading);
    const std::vector<int> shown = Commands(window);
    bar->ShowGroup(root->m_arChild[1]);
    ASSERT_NE(Commands(window), shown);
    bar->RebuildButtons(trading);
    EXPECT_EQ(Commands(window), shown);
    bar->RebuildButtons(nullptr);
    for (int id : Commands(window))
        for (ZelToolBar* group : root->m_arChild)
            for (ZelToolBar* item : group->m_arChild)
                EXPECT_NE(id, item->m_nID) << "no group's buttons";
}

TEST_F(ToolBarFixture, ButtonsFollowTheUsersRights) {
    OpenShippedMenu();
    m_root.Write("Data/Rights.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<TOOLBAR>
  <NODE NAME="g" TYPE="GROUP">
    <NODE TRCODE="1101" NAME="allowed" TYPE="NORMAL"/>
    <NODE TRCODE="8000" NAME="check screen" TYPE="NORMAL"/>
    <NODE TRCODE="9150" NAME="user group" TYPE="NORMAL"/>
    <NODE NAME="plain" TYPE="BUTTON" ICON="../../outside.bmp"/>
  </NODE>
</TOOLBAR>
)");
    auto bar = OpenBar("Rights.xml", 0);
    const auto& items = bar->GetButtonArray()->m_arChild[0]->m_arChild;
    EXPECT_EQ(Commands(m_windows[0].data()),
              (std::vector<int>{items[0]->m_nID, items[2]->m_nID, items[3]->m_nID}));
    // No tool tip without a tip text or a screen code.
    EXPECT_TRUE(m_windows[0]->actions()[2]->toolTip().isEmpty());
}

TEST_F(ToolBarFixture, UsersBarStartsFromTheDefaultAndSavesEverything) {
    OpenShippedMenu();
    const auto file = m_root.path() / "Data/UserDef/ZelToolBar.xml";
    {
        auto first = OpenBar("UserDef/ZelToolBar.xml", 1);
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(first->GetButtonArray()->m_arChild[0]->m_arChild.size(), 3u);
        EXPECT_TRUE(first->IsContextMenu());
    }
    m_root.Write("Data/UserDef/ZelToolBar.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<TOOLBAR>
  <CONTEXTMENU>on</CONTEXTMENU>
  <MINSIZE>90</MINSIZE>
  <NODE NAME="Kavo Tools" TYPE="group" ICON="TBTool.bmp" LASTACT="ON">
    <NODE TRCODE="1101" NAME="q &amp; &quot;a&quot;" TYPE="NORMAL" STYLE="CHECK" ICON="TBQuote.bmp"
          PROP="P" VALUE="V" TOOLTIP="tip"/>
    <NODE NAME="web" TYPE="URLEDIT"/>
    <NODE NAME="code" TYPE="CODECOMBO"/>
    <NODE NAME="acc" TYPE="USERINFO" ICON="TBTool.bmp"/>
  </NODE>
</TOOLBAR>
)");
    auto bar = OpenBar("UserDef/ZelToolBar.xml", 1);
    ZelToolBar* group = bar->GetButtonArray()->m_arChild[0];
    EXPECT_EQ(group->m_strName, "Brelmont");
    EXPECT_EQ(group->m_strIcon, CEnvMgr::GetImageDir() + "/TBTool.bmp");
    // A user of kind 1 gets no account box: that item stays a button.
    EXPECT_EQ(BoxAt(m_windows.back().data(), 3), nullptr);
    EXPECT_NE(BoxAt(m_windows.back().data(), 2), nullptr);
    bar->Save();
    const std::string saved = ReadFile(file);
    EXPECT_NE(saved.find("<NODE NAME=\"Brelmont\" TYPE=\"GROUP\" ICON=\"TBTool.bmp\" LASTACT=\"ON\" >"),
              std::string::npos)
        << saved;
    EXPECT_NE(
        saved.find("NAME=\"q &amp; &quot;a&quot;\" TYPE=\"NORMAL\" STYLE=\"CHECK\" ICON=\"TBQuote.bmp\" "
                   "PROP=\"P\" VALUE=\"V\" TOOLTIP=\"tip\""),
        std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<MINSIZE>90</MINSIZE>"), std::string::npos);

    auto again = OpenBar("UserDef/ZelToolBar.xml", 1);
    const auto& items = again->GetButtonArray()->m_arChild[0]->m_arChild;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->m_strToolTip, "tip");
    EXPECT_EQ(items[0]->m_strName, "q & \"a\"");
    EXPECT_EQ(items[0]->m_nStyle, 2);
    EXPECT_EQ(items[1]->m_nType, ZTB_URLEDIT);
    EXPECT_EQ(items[2]->m_nType, ZTB_CODECOMBO);
    EXPECT_EQ(items[3]->m_nType, ZTB_USERINFO);
    EXPECT_EQ(again->GetMinSize(), 90);
}

TEST_F(ToolBarFixture, MissingBarFileSaysSoAndKeepsNoItems) {
    OpenShippedMenu();
    auto bar = OpenBar("NoSuchBar.xml", 0);
    EXPECT_EQ(bar->GetButtonArray(), nullptr);
    ASSERT_FALSE(m_prompts.prompts.empty());
    EXPECT_NE(m_prompts.prompts.back().text.find("NoSuchBar.xmlFile open error"), std::string::npos);
}

TEST_F(ToolBarFixture, ScreenBoxKeepsTheElevenNewestScreens) {
    OpenShippedMenu();
    auto bar = OpenBar("ZelTrBar.xml", 0);
    QComboBox* box = BoxAt(m_windows[0].data(), 1);
    ASSERT_NE(box, nullptr);
    const char* codes[] = {"1101", "1001", "1100", "1201", "4101", "2101",
                           "2102", "0098", "3303", "3333", "3335", "3101"};
    for (const char* code : codes)
        QTest::keyClicks(box->lineEdit(), code);
    ASSERT_EQ(box->count(), 11);
    EXPECT_TRUE(box->itemText(0).startsWith("3101 "));
    EXPECT_TRUE(box->itemText(10).startsWith("1001 "));
    QTest::keyClicks(box->lineEdit(), "1201");
    EXPECT_EQ(box->count(), 11);
    EXPECT_TRUE(box->itemText(0).startsWith("1201 "));
    EXPECT_EQ(box->findText("1201", Qt::MatchStartsWith), 0) << "moved, not copied";
    // The main frame adds screens opened elsewhere.
    bar->SetTRCode(m_menu->GetMenuItemByCode("1101"));
    EXPECT_TRUE(box->itemText(0).startsWith("1101 "));

    // An unknown number says so and still enters the history.
    m_commands.clear();
    QTest::keyClicks(box->lineEdit(), "8887");
    EXPECT_TRUE(m_commands.empty());
    ASSERT_FALSE(m_prompts.prompts.empty());
    EXPECT_EQ(m_prompts.prompts.back().text, Big5("找不到畫面編號 ") + "8887");
    EXPECT_EQ(box->itemText(0), "8887 ");
}

// With screens in the history, typing a number that starts like them: the list under the box
// suggests them, what is typed stays as typed and opens on its fourth digit; an entry taken from
// the list opens by its number.
TEST_F(ToolBarFixture, ScreenBoxSuggestsHistoryWithoutReplacingTheTypedNumber) {
    OpenShippedMenu();
    auto bar = OpenBar("ZelTrBar.xml", 0);
    QComboBox* box = BoxAt(m_windows[0].data(), 1);
    ASSERT_NE(box, nullptr);
    for (const char* code : {"1100", "1201"})
        QTest::keyClicks(box->lineEdit(), code);
    ASSERT_EQ(box->count(), 2);
    m_host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    m_host.activateWindow();
    box->lineEdit()->setFocus();
    m_prompts.prompts.clear();
    m_commands.clear();

    QTest::keyClicks(box->lineEdit(), "1");
    EXPECT_EQ(box->lineEdit()->text(), "1") << "the history must not replace what is typed";
    QAbstractItemView* list = box->completer()->popup();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(box->completer()->completionCount(), 2);
    // The suggestions show whole, however narrow the box.
    EXPECT_GT(list->width(), QFontMetrics(list->font()).horizontalAdvance(box->itemText(1)));
    QTest::keyClicks(box->lineEdit(), "10");
    EXPECT_EQ(box->lineEdit()->text(), "110");
    EXPECT_TRUE(m_commands.empty());
    QTest::keyClicks(box->lineEdit(), "1");
    EXPECT_EQ(m_commands,
              std::vector<uint64_t>{static_cast<uint64_t>(m_menu->GetMenuItemByCode("1101")->m_nID)});
    EXPECT_TRUE(m_prompts.prompts.empty()) << m_prompts.prompts.front().text;
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(box->itemText(0).startsWith("1101 "));

    // Walking the list puts an entry into the box without opening it; Enter opens its number.
    m_commands.clear();
    QTest::keyClicks(box->lineEdit(), "12");
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(box->lineEdit()->text(), QString::fromUtf8("1201 即時線圖"));
    EXPECT_TRUE(m_commands.empty());
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(m_commands,
              std::vector<uint64_t>{static_cast<uint64_t>(m_menu->GetMenuItemByCode("1201")->m_nID)});
    EXPECT_TRUE(m_prompts.prompts.empty()) << m_prompts.prompts.front().text;
}

// The box is narrow in the bar; its open list shows every entry whole, however long.
TEST_F(ToolBarFixture, ScreenBoxListIsAsWideAsItsLongestEntry) {
    OpenShippedMenu();
    auto bar = OpenBar("ZelTrBar.xml", 0);
    QComboBox* box = BoxAt(m_windows[0].data(), 1);
    ASSERT_NE(box, nullptr);
    for (const char* code : {"1101", "2103", "1201"})
        QTest::keyClicks(box->lineEdit(), code);
    m_windows[0]->show();
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < box->count(); ++row) {
        const QString text = box->itemText(row);
        EXPECT_GE(list->visualRect(box->model()->index(row, 0)).width(), metrics.horizontalAdvance(text))
            << text.toStdString();
    }
    EXPECT_GT(list->width(), box->width());
    SaveGalleryWidget("toolbar_screen_box_list", *list->window());
    box->hidePopup();
}

TEST_F(ToolBarFixture, AddressBoxHandsTheAddressToTheMainWindow) {
    OpenShippedMenu();
    auto bar = OpenBar("ZelURLBar.xml", 3);
    QComboBox* box = BoxAt(m_windows[0].data(), 0);
    ASSERT_NE(box, nullptr);
    ZelToolBar* item = bar->GetButtonArray()->m_arChild[0]->m_arChild[0];
    QTest::keyClicks(box->lineEdit(), "example.org");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(m_commands, std::vector<uint64_t>{static_cast<uint64_t>(item->m_nID)});
    EXPECT_EQ(item->m_strTRCode, "example.org");
    EXPECT_EQ(box->itemText(0), "http://example.org");
    box->setEditText(QString::fromUtf8("證券公司網站"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->itemText(1), QString::fromUtf8("證券公司網站"));
    for (int i = 0; i < 20; ++i) {
        box->setEditText(QString("site%1.org").arg(i));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    EXPECT_EQ(box->count(), 18);
}

TEST_F(ToolBarFixture, AccountBoxTakesSixFieldsAndKeepsTheSelection) {
    OpenShippedMenu();
    auto bar = OpenBar("ZelToolBarCTI.xml", 4, 2);
    QComboBox* box = BoxAt(m_windows[0].data(), 1);
    ASSERT_NE(box, nullptr);
    const std::string a = "A9800-000001234", b = "A9801-000005678";
    bar->ReloadAccounts({a, "02-1", "09-1", "N2", "02-2", "09-2"});
    bar->ReloadAccounts({b, "02-3", "09-3", "N3", "02-4", "09-4"});
    bar->SelectAccount(b);
    const QString selected = box->currentText();
    EXPECT_TRUE(selected.startsWith("9801-00-0005678 ")) << selected.toStdString();
    bar->ReloadAccounts({a, "x", "y", "z"});
    bar->ReloadAccounts({a, "03-1", "09-1", "N2", "02-2", "09-2"});
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), selected);
    EXPECT_EQ(box->itemText(0).toStdString(), "9800-00-0001234 : 03-1 / 09-1  N2: 02-2 / 09-2");
}

} // namespace

namespace {

// The main frame as the tool-bar window asks it: the bar of an index and the rename dialog.
// The prompt dialog of the rename: answers OK with the typed text.
class TypedPrompt : public CNullDialog {
public:
    int SetValueString(const std::string&, const std::string&) override { return 1; }
    int GetValueString(const std::string& key, std::string& value) override {
        if (key != "VALUE") return 0;
        value = typed;
        return 1;
    }
    int DoModalDlg() override { return 1; }
    std::string typed;
};

class FrameOfBars : public CMainFrameDouble {
public:
    IZelToolBar* GetToolBar(int) override { return bar; }
    IZelMainProc* GetMainProc() override { return nullptr; }
    IZelDialog* CreateRunDialog(const std::string& name) override {
        return name == "ZelPromptDlg" ? &prompt : nullptr;
    }
    void DestroyRunDialog(const std::string&, IZelDialog*) override {}
    IZelToolBar* bar = nullptr;
    TypedPrompt prompt;
};

class ProcWithFrame : public CMainProcDouble {
public:
    IZelMainFrame* GetMainFrame() override { return frame; }
    IZelMainFrame* frame = nullptr;
};

TEST_F(ToolBarFixture, RightClickDeletesAUserButtonAndRebuildsTheBar) {
    OpenShippedMenu();
    auto bar = OpenBar("UserDef/ZelToolBar.xml", 1);
    CZelUIToolBar* window = m_windows.back().data();
    FrameOfBars frame;
    frame.bar = bar.get();
    ProcWithFrame proc;
    proc.frame = &frame;
    window->SetMainFrame(&proc);
    window->resize(window->sizeHint());
    m_host.show();
    ZelToolBar* group = bar->GetButtonArray()->m_arChild[0];
    ASSERT_EQ(group->m_arChild.size(), 3u);
    const int second = group->m_arChild[1]->m_nID;
    const int third = group->m_arChild[2]->m_nID;

    // The menu runs the delete as soon as it shows.
    auto chooseFirst = [] {
        QTimer::singleShot(0, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menu->setActiveAction(menu->actions()[0]);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
    };
    chooseFirst();
    window->OnContextMenu(window->mapToGlobal(window->actionGeometry(window->actions()[1]).center()));
    ASSERT_EQ(group->m_arChild.size(), 2u);
    EXPECT_EQ(bar->GetButtonInfo(second), nullptr);
    EXPECT_EQ(Commands(window), (std::vector<int>{group->m_arChild[0]->m_nID, third}));

    // The rename takes a name, and refuses an empty one with the box the tool-bar dialog shows.
    auto chooseRename = [] {
        QTimer::singleShot(0, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menu->setActiveAction(menu->actions()[1]);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
    };
    ZelToolBar* renamed = group->m_arChild[1];
    QCoreApplication::processEvents(); // the rebuilt bar lays its buttons out
    const QPoint at = window->mapToGlobal(window->actionGeometry(window->actions()[1]).center());
    frame.prompt.typed = "Quotes";
    chooseRename();
    window->OnContextMenu(at);
    EXPECT_EQ(renamed->m_strName, "Quotes");
    frame.prompt.typed.clear();
    PromptRecorder boxes;
    QCoreApplication::processEvents();
    chooseRename();
    window->OnContextMenu(at);
    EXPECT_EQ(renamed->m_strName, "Quotes");
    ASSERT_EQ(boxes.prompts.size(), 1u);
    EXPECT_EQ(boxes.prompts[0].text, CUtilLib::UTF8toANSI("不可使用空白"));
}

} // namespace
