// Opening screens from the main window: the window limit, the per-screen count, single-instance
// screens and screens by code.
#include "MainWindowFixture.h"

#include "IZelControl.h"
#include "IZelMainFrame.h"
#include "IZelMenu.h"
#include "IZelTabGrp.h"
#include "IZelToolBar.h"
#include "Main/screens/ChildView.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/text/QtText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

class MainScreensTest : public MainWindowTest {
protected:
    ZelMenu* Node(const std::string& code) {
        return m_frame->GetMainFrame()->GetMainMenu()->GetMenuItemByCode(code);
    }
    long Count(const std::string& code) const {
        const std::vector<std::string> codes = OpenCodes();
        return std::count(codes.begin(), codes.end(), code);
    }
};

TEST_F(MainScreensTest, AtTheLimitAMenuScreenClosesTheOldestButOpenScreenNever) {
    StartPeer();
    Login();
    ASSERT_EQ(OpenCodes(), std::vector<std::string>{"0099"});
    m_frame->SetWindowLimit(3);
    ZelMenu* quote = Node("1101");
    ASSERT_NE(quote, nullptr);
    ASSERT_TRUE(m_frame->OpenMenuNode(quote));
    ASSERT_TRUE(m_frame->OpenMenuNode(quote));
    Flush();
    EXPECT_EQ(Count("1101"), 2);
    // The third menu screen makes room: the start screen, the oldest, goes.
    ASSERT_TRUE(m_frame->OpenMenuNode(quote));
    Flush();
    EXPECT_EQ(Count("0099"), 0);
    EXPECT_EQ(Count("1101"), 3);
    // A screen opened by code never closes another.
    EXPECT_NE(m_frame->OpenScreen("1100", nullptr, 1), nullptr);
    Flush();
    EXPECT_EQ(OpenCodes().size(), 4u);
    DropModuleReports();
    EXPECT_TRUE(prompts.empty()) << prompts.front();
}

TEST_F(MainScreensTest, StaffAtTheLimitAreToldAndNothingOpens) {
    StartPeer();
    Login("S000000001", '2');
    // Staff get no start screen; fill the limit with screens opened by code.
    m_frame->SetWindowLimit(2);
    m_frame->OpenScreen("1100", nullptr, 1);
    m_frame->OpenScreen("1100", nullptr, 1);
    Flush();
    ASSERT_EQ(Count("1100"), 2);
    EXPECT_FALSE(m_frame->OpenMenuNode(Node("1101")));
    Flush();
    EXPECT_EQ(Count("1101"), 0);
    DropModuleReports();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], Big5("您開啟視窗數已超過2個,請關閉部份視窗,才能開啟新畫面,謝謝."));
}

TEST_F(MainScreensTest, OpenCountLimitsAScreenAndZeroNeverBlocks) {
    StartPeer();
    Login();
    ZelMenu* quote = Node("1101");
    ZelMenu* chart = Node("1100");
    ASSERT_EQ(quote->m_nOpenCnt, 5);
    ASSERT_EQ(chart->m_nOpenCnt, 0);
    for (int i = 0; i < 6; ++i) {
        m_frame->OpenMenuNode(quote);
        m_frame->OpenMenuNode(chart);
    }
    Flush();
    EXPECT_EQ(Count("1101"), 5);
    EXPECT_EQ(Count("1100"), 6);
    DropModuleReports();
    ASSERT_EQ(prompts.size(), 1u);
    // The text says what the user can do here, not a settings screen that does not ship.
    EXPECT_EQ(prompts[0], Big5("為提升使用效能，[1101]畫面最多可同時開啟 5 個。\r\n請先關閉一個[1101]畫面，再開啟新的。"));
    // By code without the count check an open instance is brought forward.
    const size_t open = OpenCodes().size();
    EXPECT_NE(m_frame->OpenScreen("1100", nullptr, 0), nullptr);
    Flush();
    EXPECT_EQ(OpenCodes().size(), open);
}

TEST_F(MainScreensTest, ASingleInstanceScreenIsActivatedOnItsVirtualScreenOnly) {
    StartPeer();
    Login();
    ZelMenu* start = Node("0099");
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->m_bMulti, 0);
    m_frame->OpenMenuNode(Node("1100"));
    Flush();
    ASSERT_TRUE(m_frame->OpenMenuNode(start));
    Flush();
    EXPECT_EQ(Count("0099"), 1);
    auto* active = dynamic_cast<CChildFrame*>(m_frame->MdiArea()->activeSubWindow());
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetForm()->GetFormCode(), "0099");

    m_frame->SetCurrentVScreen(1);
    ASSERT_TRUE(m_frame->OpenMenuNode(start));
    Flush();
    EXPECT_EQ(Count("0099"), 2);
}

TEST_F(MainScreensTest, UnknownCodesAreTold) {
    StartPeer();
    Login();
    EXPECT_EQ(m_frame->OpenScreen("5555", nullptr, 0), nullptr);
    DropModuleReports();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], Big5("找不到所輸入的代碼 : ") + "5555");
    // The tool bar's screen-number box.
    CWinMsg::Send(m_frame->GetHwnd(), UM_OPEN_SCREEN, 0, 0, "1100");
    Flush();
    EXPECT_EQ(Count("1100"), 1);
}

// A number of the user's own typed into the tool bar's screen box, one character after another:
// a layout group opens every screen of it at its saved place, a user tab group its first screen,
// and the history names the group. A number no group holds is told and opens nothing.
TEST_F(MainScreensTest, UserGroupNumbersOpenTheirScreens) {
    StartPeer();
    Login();
    const std::string layoutName = Big5("盤中版面");
    CLayoutMgr* layouts = m_frame->GetLayoutMgr();
    layouts->CreateUserLayoutGrp("9101", layoutName);
    CUserLayoutItem* group = layouts->GetUserLayoutGrp("9101");
    ASSERT_NE(group, nullptr);
    ZelWindowPlacement left, right;
    left.rcNormalPosition = CRect{10, 10, 400, 300};
    right.rcNormalPosition = CRect{420, 40, 820, 360};
    group->AddUserLayoutGrpItem("1101", left, 0, 0, "", 0);
    group->AddUserLayoutGrpItem("1100", right, 0, 0, "", 0);
    IZelTabGrp* tabs = m_frame->GetMainFrame()->GetUserTabGrp();
    ASSERT_NE(tabs, nullptr);
    tabs->AddTabGrp("9150", "tabs");
    tabs->AddScreen("1100", tabs->IsTabGrpName("9150"));

    auto* box = m_frame->GetToolBarWnd(0)->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    auto type = [&](const char* code) {
        for (const char* c = code; *c; ++c)
            box->lineEdit()->insert(QString(QChar(*c)));
        Flush();
    };
    const size_t before = OpenCodes().size();
    type("9101");
    EXPECT_EQ(Count("1101"), 1);
    EXPECT_EQ(Count("1100"), 1);
    for (QMdiSubWindow* child : m_frame->MdiArea()->subWindowList()) {
        auto* frame = dynamic_cast<CChildFrame*>(child);
        const std::string code = frame && frame->GetForm() ? frame->GetForm()->GetFormCode() : "";
        if (code == "1101") {
            EXPECT_EQ(frame->GetPlacement().rcNormalPosition, left.rcNormalPosition);
        } else if (code == "1100") {
            EXPECT_EQ(frame->GetPlacement().rcNormalPosition, right.rcNormalPosition);
        }
    }
    ASSERT_GE(box->count(), 1);
    EXPECT_EQ(box->itemText(0), zel::ToQString("9101 " + layoutName));
    box->showPopup();
    Flush();
    SaveGalleryWidget("ScreenBoxLayoutGroup", *box->view()->window());
    box->hidePopup();

    type("9150");
    EXPECT_EQ(Count("1100"), 2);
    EXPECT_EQ(box->itemText(0), "9150 tabs");

    type("9102");
    EXPECT_EQ(OpenCodes().size(), before + 3);
    DropModuleReports();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], Big5("找不到畫面編號 ") + "9102");
    CWinMsg::Send(m_frame->GetHwnd(), UM_OPEN_SCREEN, 0, 0, "9102");
    Flush();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1], Big5("找不到所輸入的代碼"));
    EXPECT_EQ(OpenCodes().size(), before + 3);
}

// A tool-bar button that opens a screen on a value: the item's property is set on the form, and
// a second press on the open single-instance screen sets it again in the same frame.
TEST_F(MainScreensTest, AToolBarButtonSetsItsPropertyOnTheScreenItOpens) {
    StartPeer();
    Login();
    ASSERT_EQ(OpenCodes(), std::vector<std::string>{"0099"});
    ZelToolBar item;
    item.m_nType = ZTB_BUTTON;
    item.m_nID = 10800;
    item.m_strTRCode = "0099";
    item.m_pMenu = Node("0099");
    item.m_strProp = "Code.TEXT";
    item.m_strValue = "2330";
    IZelToolBar* bar = m_frame->GetMainFrame()->GetToolBar(0);
    ASSERT_NE(bar, nullptr);
    bar->SetButtonInfo(item.m_nID, &item);
    auto code = [&] {
        std::vector<IZelForm*> forms;
        m_frame->FindOpenForms("0099", forms);
        std::string text;
        if (forms.size() == 1) forms[0]->GetProperty("Code.TEXT", text);
        return text;
    };
    m_frame->OnCommand(item.m_nID);
    Flush();
    EXPECT_EQ(code(), "2330");
    std::vector<IZelForm*> forms;
    m_frame->FindOpenForms("0099", forms);
    ASSERT_EQ(forms.size(), 1u);
    forms[0]->SetProperty("Code.TEXT", "1101");
    m_frame->OnCommand(item.m_nID);
    Flush();
    EXPECT_EQ(OpenCodes(), std::vector<std::string>{"0099"});
    EXPECT_EQ(code(), "2330");
    bar->SetButtonInfo(item.m_nID, nullptr);

    // Without a menu node the code goes the way of a typed number.
    ZelToolBar plain;
    plain.m_nType = ZTB_BUTTON;
    plain.m_nID = 10801;
    bar->SetButtonInfo(plain.m_nID, &plain);
    m_frame->OnCommand(plain.m_nID);
    DropModuleReports();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], Big5("找不到所輸入的代碼"));
    bar->SetButtonInfo(plain.m_nID, nullptr);
}

TEST_F(MainScreensTest, RightButtonOnAScreenOpensItsFormMenu) {
    StartPeer();
    Login();
    ASSERT_EQ(OpenCodes(), std::vector<std::string>{"0099"});
    auto* view = m_frame->MdiArea()->subWindowList().front()->findChild<CChildView*>();
    ASSERT_NE(view, nullptr);
    m_frame->show();
    Flush();
    // An empty spot of the form, away from its controls: the release reaches the form, which
    // opens its own menu.
    const QPoint local(view->width() - 5, view->height() - 5);
    ASSERT_EQ(view->childAt(local), nullptr);
    QStringList entries;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                entries << action->text();
            menu->close();
        }
    });
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(view->mapToGlobal(local)),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    Flush();
    EXPECT_FALSE(entries.isEmpty()) << "no form menu opened";
    EXPECT_TRUE(entries.contains(QString::fromUtf8("新增捷徑至桌面..."))) << entries.join("|").toStdString();
}

TEST_F(MainScreensTest, AScreenFrameFollowsItsFormWhenTheFontGrows) {
    StartPeer();
    Login();
    ASSERT_EQ(OpenCodes(), std::vector<std::string>{"0099"});
    QMdiSubWindow* frame = m_frame->MdiArea()->subWindowList().front();
    auto* view = frame->findChild<CChildView*>();
    ASSERT_NE(view, nullptr);
    IZelControl* form = view->GetForm()->AsIZelControl();
    const QSize frameBefore = frame->size();
    const QSize viewBefore = view->size();
    ASSERT_EQ(viewBefore.width(), form->getRect("RECT").Width());
    // A larger font scales the form, which asks its view to fit the frame around it.
    ASSERT_EQ(view->GetForm()->SetProperty(form->GetControlName() + ".FONTOFFSET", "3"), 1);
    Flush();
    const CRect rect = form->getRect("RECT");
    ASSERT_GT(rect.Width(), viewBefore.width());
    EXPECT_EQ(view->size(), QSize(rect.Width(), rect.Height()));
    EXPECT_EQ(frame->size() - frameBefore, view->size() - viewBefore);
}

} // namespace

// The main window and every screen frame show the program's icon, not the toolkit's logo.
TEST_F(MainScreensTest, TheWindowAndItsScreensShowTheProgramsIcon) {
    StartPeer();
    Login();
    const QImage program =
        QImage(QString::fromStdString(CEnvMgr::GetImageDir() + "/MainIcon.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(program.isNull());
    auto shown = [&](const QWidget& window) {
        return window.windowIcon().pixmap(program.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(shown(*m_frame), program);
    ASSERT_FALSE(m_frame->MdiArea()->subWindowList().empty());
    for (QMdiSubWindow* screen : m_frame->MdiArea()->subWindowList())
        EXPECT_EQ(shown(*screen), program) << screen->windowTitle().toStdString();
}

TEST_F(MainScreensTest, ArgumentsOfOpenScreenReachTheNewForm) {
    StartPeer();
    Login();
    const std::vector<std::string> args{"12", "x"};
    IZelForm* withArgs = m_frame->OpenScreen("1100", &args, 1);
    ASSERT_NE(withArgs, nullptr);
    ASSERT_NE(withArgs->GetFormArg(), nullptr);
    EXPECT_EQ(*withArgs->GetFormArg(), args);
    IZelForm* without = m_frame->OpenScreen("1100", nullptr, 1);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->GetFormArg(), nullptr);
}

// At 1280 x 800 new screens open inside the visible desk, stepping down and right; the desk
// scrolls to a screen moved past its edge, and turning the main tool bar on or off leaves the
// screens where they are.
TEST_F(MainScreensTest, NewScreensOpenInsideTheDeskWhichScrollsToTheRest) {
    StartPeer();
    Login();
    m_frame->resize(1280, 800);
    Flush();
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(m_frame->OpenScreen("1100", nullptr, 1), nullptr);
    Flush();
    QMdiArea* desk = m_frame->MdiArea();
    const QRect visible = desk->viewport()->rect();
    std::vector<QRect> places;
    for (QMdiSubWindow* screen : desk->subWindowList()) {
        EXPECT_TRUE(visible.contains(screen->geometry())) << screen->geometry().x() << "," << screen->geometry().y();
        places.push_back(screen->geometry());
    }
    ASSERT_EQ(places.size(), 10u);
    EXPECT_NE(places[1].topLeft(), places[2].topLeft()) << "each new screen steps away from the last";

    m_frame->OnCommand(ID_VIEW_TOOLBAR);
    Flush();
    m_frame->OnCommand(ID_VIEW_TOOLBAR);
    Flush();
    std::vector<QRect> after;
    for (QMdiSubWindow* screen : desk->subWindowList())
        after.push_back(screen->geometry());
    EXPECT_EQ(after, places);

    QMdiSubWindow* last = desk->subWindowList().back();
    last->move(visible.width() - 40, visible.height() - 40);
    Flush();
    EXPECT_TRUE(desk->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(desk->verticalScrollBar()->isVisible());
}

// A screen opened by the menu, by code or again by code comes to the front as the active screen,
// whichever screen was active before; a press on a screen's title bar brings it to the front even
// when it is the active one already; a single-instance screen is found again while no screen is
// active (the main window in the background).
TEST_F(MainScreensTest, AnOpenedOrClickedScreenIsInFrontAndActive) {
    StartPeer();
    Login();
    QMdiArea* desk = m_frame->MdiArea();
    const auto front = [desk] { return desk->subWindowList(QMdiArea::StackingOrder).back(); };
    auto* start = dynamic_cast<CChildFrame*>(desk->subWindowList().front());
    ASSERT_NE(start, nullptr);
    const std::vector<std::function<void()>> opens = {
        [this] { m_frame->OpenMenuNode(Node("1101")); },
        [this] { m_frame->OpenScreen("1100", nullptr, 1); },
        [this] { m_frame->OnOpenScreenCode("1101"); },
    };
    for (size_t i = 0; i < opens.size(); ++i) {
        desk->setActiveSubWindow(start);
        Flush();
        ASSERT_EQ(front(), start) << i;
        const size_t before = desk->subWindowList().size();
        opens[i]();
        Flush();
        ASSERT_EQ(desk->subWindowList().size(), before + 1) << i;
        QMdiSubWindow* opened = desk->subWindowList(QMdiArea::CreationOrder).back();
        EXPECT_EQ(desk->activeSubWindow(), opened) << i;
        EXPECT_EQ(front(), opened) << i;
    }

    // The active screen behind another: a press on its title bar raises it.
    desk->setActiveSubWindow(start);
    Flush();
    desk->subWindowList(QMdiArea::CreationOrder).back()->raise();
    ASSERT_NE(front(), start);
    ASSERT_EQ(desk->activeSubWindow(), start);
    const QPoint title(start->width() / 4, start->style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, title, start->mapToGlobal(title), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(start, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, title, start->mapToGlobal(title), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(start, &release);
    Flush();
    EXPECT_EQ(front(), start);

    // No screen active: the open start screen is brought forward, not opened again.
    desk->setActiveSubWindow(nullptr);
    Flush();
    ASSERT_EQ(desk->activeSubWindow(), nullptr);
    const size_t open = desk->subWindowList().size();
    EXPECT_NE(m_frame->OpenScreen("0099", nullptr, 0), nullptr);
    Flush();
    EXPECT_EQ(desk->subWindowList().size(), open);
    EXPECT_EQ(desk->activeSubWindow(), start);
    EXPECT_EQ(front(), start);
}
