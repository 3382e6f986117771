// What the main window reopens after login (recovery, start list, layout-screen flag), its bar
// and full-size states, the broadcast of global messages and focus keeping.
#include "MainWindowFixture.h"

#include "IZelControl.h"
#include "IZelMenu.h"
#include "IZelReplaceMgr.h"
#include "Main/window/WorkArea.h"
#include "ZelUI/screens/VScreenMgr.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <set>

namespace {

class MainStatesTest : public MainWindowTest {
protected:
    void WriteUserFile(const std::string& name, const std::string& text) {
        std::ofstream(m_root.path() / "Data/UserDef" / name) << text;
    }
    static std::string Setting(const std::string& elements) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<USRDEFDATA>" + elements + "</USRDEFDATA>\n";
    }
    std::vector<CChildFrame*> Frames() const {
        std::vector<CChildFrame*> frames;
        for (QMdiSubWindow* child : m_frame->MdiArea()->subWindowList())
            if (auto* frame = dynamic_cast<CChildFrame*>(child)) frames.push_back(frame);
        return frames;
    }
    CChildFrame* FrameOf(const std::string& code) const {
        for (CChildFrame* frame : Frames())
            if (frame->GetForm() && frame->GetForm()->GetFormCode() == code) return frame;
        return nullptr;
    }
    static std::string TitleText(CChildFrame* frame) {
        std::string text;
        if (IZelControl* title = frame->GetForm()->GetControl("Title")) title->GetPropA("TEXT", text);
        return text;
    }
    void Broadcast(const std::string& target, const std::string& value) {
        const std::string data = target + std::string(1, '\0') + value;
        EXPECT_EQ(CWinMsg::Send(m_frame->GetHwnd(), UM_GLOBAL_MESSAGE, 0, 0, data).result, 1);
        Flush();
    }
};

// Two screens on virtual screen 0 (one pinned, zoomed in) and one on virtual screen 1.
constexpr const char* kRecovery =
    "<LAYOUTROOT><CURRENTSCREEN>0</CURRENTSCREEN><MAINPOS "
    "CMD='SHOWNORMAL'><RECT>0,0,1024,700</RECT></MAINPOS>"
    "<LAYOUT SCREENNUM='0'>"
    "<FORM TRCODE='1101' CMD='SHOWNORMAL' OpenSeq='1'><RECT>10,10,400,300</RECT></FORM>"
    "<FORM TRCODE='1100' CMD='SHOWNORMAL' ZOOM='1' PinPressed='Y' "
    "OpenSeq='1'><RECT>420,10,900,400</RECT></FORM>"
    "</LAYOUT><LAYOUT SCREENNUM='1'>"
    "<FORM TRCODE='1101' CMD='SHOWNORMAL' OpenSeq='2'><RECT>50,50,600,450</RECT></FORM>"
    "</LAYOUT><LAYOUT SCREENNUM='2'></LAYOUT><LAYOUT SCREENNUM='3'></LAYOUT></LAYOUTROOT>";

TEST_F(MainStatesTest, RecoveryRestoresEveryVirtualScreenWithPlacementAndPin) {
    WriteUserFile("ZelRecoveryScreen.xml", kRecovery);
    StartPeer();
    Login();
    Flush();
    CVScreenMgr* screens = m_frame->GetVScreenMgr();
    ASSERT_EQ(screens->getVFormArraySize(0), 3) << "1101, 1100 and the start screen";
    ASSERT_EQ(screens->getVFormArraySize(1), 1);
    CChildFrame* pinned = FrameOf("1100");
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(pinned->GetLayoutFlag(), 1);
    EXPECT_EQ(m_frame->GetCurrentVScreen(), 0);
    SaveGalleryWidget("main-recovered-vscreen-0", *m_frame);
    // Virtual screen 1 holds the other 1101 at its own place.
    m_frame->GetVScreenMgr()->OnVirtualScreen(1, 0);
    m_frame->SetCurrentVScreen(1);
    Flush();
    int shown = 0;
    for (CChildFrame* frame : Frames())
        if (frame->isVisible()) {
            ++shown;
            EXPECT_EQ(frame->GetForm()->GetFormCode(), "1101");
            EXPECT_EQ(frame->geometry().topLeft(), QPoint(50, 50));
        }
    EXPECT_EQ(shown, 1);
    SaveGalleryWidget("main-recovered-vscreen-1", *m_frame);
    DropModuleReports();
    EXPECT_TRUE(prompts.empty()) << prompts.front();
}

// The virtual-screen bar's buttons, clicked as the user does: each switches to its virtual screen
// and stays the only one pressed; pressing the current one keeps it; the switches leave nothing in
// the screen-number box's history.
TEST_F(MainStatesTest, TheVirtualScreenBarSwitchesScreensAndShowsTheCurrentOne) {
    WriteUserFile("ZelRecoveryScreen.xml", kRecovery);
    StartPeer();
    Login();
    Flush();
    QToolBar* bar = m_frame->GetToolBarWnd(2);
    ASSERT_NE(bar, nullptr);
    std::vector<QAction*> buttons;
    for (QAction* action : bar->actions())
        if (action->isCheckable()) buttons.push_back(action);
    ASSERT_EQ(buttons.size(), 4u);
    const auto pressed = [&] {
        std::vector<int> down;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked()) down.push_back(static_cast<int>(i));
        return down;
    };
    const auto shown = [&] {
        std::multiset<std::string> codes;
        for (CChildFrame* frame : Frames())
            if (frame->isVisible()) codes.insert(frame->GetForm()->GetFormCode());
        return codes;
    };
    EXPECT_EQ(pressed(), std::vector<int>{0});
    const std::multiset<std::string> first = shown();
    ASSERT_EQ(first.size(), 3u);
    struct Click {
        int button;
        std::multiset<std::string> screens;
    };
    const Click clicks[] = {{1, {"1101"}}, {1, {"1101"}}, {3, {}}, {0, first}};
    for (const Click& click : clicks) {
        buttons[static_cast<size_t>(click.button)]->trigger();
        Flush();
        EXPECT_EQ(m_frame->GetCurrentVScreen(), click.button);
        EXPECT_EQ(pressed(), std::vector<int>{click.button});
        EXPECT_EQ(shown(), click.screens) << click.button;
    }
    DropModuleReports();
    EXPECT_TRUE(prompts.empty()) << prompts.front();
    auto* box = m_frame->GetToolBarWnd(0)->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < box->count(); ++i)
        EXPECT_FALSE(box->itemText(i).startsWith("VS")) << box->itemText(i).toStdString();
}

TEST_F(MainStatesTest, ASecondRunReopensTheScreensLeftOpen) {
    StartPeer();
    Login();
    m_frame->OpenScreen("1100", nullptr, 0);
    Flush();
    answer = zel::IDYES;
    m_frame->close();
    Flush();
    m_frame.reset();
    StopPeer();
    ASSERT_TRUE(fs::exists(m_root.path() / "Data/UserDef/ZelRecoveryScreen.xml"));

    StartPeer();
    Login();
    Flush();
    EXPECT_NE(FrameOf("1100"), nullptr);
}

// The window takes the place and state the recovery file holds: a maximised one comes back
// maximised over the place a restore returns to, a minimised one comes back shown; without a
// usable rectangle it has the first-start size.
TEST_F(MainStatesTest, TheWindowTakesThePlaceAndStateOfTheRecoveryFile) {
    m_bShowAtStart = true;
    struct Case {
        const char* what;
        const char* mainPos;
        QRect normal; // empty: only the first-start size is known
        bool maximised;
    };
    const Case cases[] = {
        {"normal", "<MAINPOS CMD='SHOWNORMAL'><RECT>120,60,920,660</RECT></MAINPOS>", {120, 60, 800, 600}, false},
        {"maximised", "<MAINPOS CMD='SHOWMAXIMIZED'><RECT>120,60,920,660</RECT></MAINPOS>", {120, 60, 800, 600},
         true},
        {"minimised", "<MAINPOS CMD='SHOWMINIMIZED'><RECT>30,40,730,540</RECT></MAINPOS>", {30, 40, 700, 500}, false},
        {"no rectangle", "<MAINPOS CMD='SHOWNORMAL'></MAINPOS>", {}, false},
        {"a rectangle without area", "<MAINPOS CMD='SHOWNORMAL'><RECT>5,5,5,300</RECT></MAINPOS>", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteUserFile("ZelRecoveryScreen.xml", std::string("<LAYOUTROOT>") + c.mainPos + "</LAYOUTROOT>");
        CreateFrame();
        Flush();
        EXPECT_TRUE(m_frame->isVisible());
        EXPECT_FALSE(m_frame->isMinimized());
        EXPECT_EQ(m_frame->isMaximized(), c.maximised);
        if (c.normal.isEmpty())
            EXPECT_EQ(m_frame->size(), QSize(1280, 800));
        else
            EXPECT_EQ(m_frame->normalGeometry(), c.normal);
        if (!c.maximised && !c.normal.isEmpty()) EXPECT_EQ(m_frame->geometry(), c.normal);
        m_frame.reset();
    }
}

// Moved, closed and started again, the window is where it was; closed maximised, it comes back
// maximised over the same place.
TEST_F(MainStatesTest, AWindowMovedAndClosedComesBackWhereItWas) {
    m_bShowAtStart = true;
    const auto restart = [this] {
        answer = zel::IDYES;
        m_frame->close();
        Flush();
        m_frame.reset();
        StopPeer();
        StartPeer();
        Login();
        Flush();
    };
    StartPeer();
    Login();
    EXPECT_EQ(m_frame->size(), QSize(1280, 800)) << "a first start";
    m_frame->setGeometry(140, 90, 900, 640);
    Flush();
    restart();
    EXPECT_EQ(m_frame->geometry(), QRect(140, 90, 900, 640));
    EXPECT_FALSE(m_frame->isMaximized());

    m_frame->showMaximized();
    Flush();
    restart();
    EXPECT_TRUE(m_frame->isMaximized());
    EXPECT_EQ(m_frame->normalGeometry(), QRect(140, 90, 900, 640));
}

TEST_F(MainStatesTest, LayoutScreenFlagAndItsMissingFile) {
    // The shipped flag switches the layout screen off; without the file it is asked for.
    ASSERT_TRUE(fs::exists(m_root.path() / "Data/UserDef/OpenFlag.xml"));
    StartPeer();
    Login();
    DropModuleReports();
    EXPECT_TRUE(prompts.empty()) << prompts.front();
    m_frame.reset();
    StopPeer();

    fs::remove(m_root.path() / "Data/UserDef/OpenFlag.xml");
    StartPeer();
    Login();
    DropModuleReports();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], Big5("畫面 8882 尚未提供"));
}

TEST_F(MainStatesTest, StartListOpensScreensInOrderWithTheRecoveryInBetween) {
    // User-type 10 takes its start list: the edition code 0 of PelionConf.xml keeps the type 10.
    std::ofstream(m_root.path() / "Data/UserDef/PelionConf.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><VERSION>0</VERSION></ROOT>\n";
    WriteUserFile("3330_Setting.xml", Setting("<YN><ITEM>1</ITEM></YN><rform><ITEM>1100</ITEM><ITEM>0</ITEM>"
                                              "<ITEM>11011</ITEM><ITEM>1999</ITEM></rform>"));
    WriteUserFile(
        "ZelRecoveryScreen.xml",
        "<LAYOUTROOT><LAYOUT SCREENNUM='0'><FORM TRCODE='1101' CMD='SHOWNORMAL'><RECT>0,0,300,200</RECT>"
        "</FORM></LAYOUT></LAYOUTROOT>");
    std::ofstream(m_root.path() / "Data/UserDef/3309_Setting.xml")
        << Setting("<Speed><ITEM>3</ITEM></Speed><Oct><ITEM></ITEM></Oct>");
    StartPeer();
    CreateFrame();
    ASSERT_EQ(m_frame->GetSpeed(), "3") << "read at construction";
    ASSERT_TRUE(WaitFor([this] { return PeerCount("register") >= 1; }));
    ASSERT_TRUE(PeerToMain(PT_LOGIN_BLOCK, LoginBlock("A123456789", '1')));
    Flush();
    ASSERT_EQ(m_frame->UserInfo().m_nUserType, 10);
    const std::vector<std::string> codes = OpenCodes();
    // 1999 is not a screen of the menu; the five-character code is refused, not cut to 1101.
    EXPECT_EQ(codes, (std::vector<std::string>{"1100", "1101", "0099"}));
    DropModuleReports();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], Big5("找不到所輸入的代碼 : ") + "1999");
    EXPECT_EQ(m_frame->GetStockAlert(), " ");
}

TEST_F(MainStatesTest, PinnedScreensTakeOnlyReloadNoticesAndOtherVirtualScreensNothing) {
    StartPeer();
    Login();
    m_frame->OpenScreen("1101", nullptr, 0);
    m_frame->OpenScreen("1100", nullptr, 0);
    Flush();
    CChildFrame* start = FrameOf("0099");
    CChildFrame* quote = FrameOf("1101");
    CChildFrame* chart = FrameOf("1100");
    ASSERT_TRUE(start && quote && chart);
    chart->SetLayoutFlag(1);
    // The start screen moves to virtual screen 2; screen 1 is shown.
    m_frame->GetVScreenMgr()->MoveVScreenToOtherGrp(2, start->GetHwnd());
    Flush();

    Broadcast("ZelText.TEXT", "plain");
    EXPECT_EQ(TitleText(quote), "plain");
    EXPECT_NE(TitleText(chart), "plain");
    EXPECT_NE(TitleText(start), "plain");
    Broadcast("ZelText.TEXT", "DMQQ_RWBR");
    EXPECT_EQ(TitleText(quote), "DMQQ_RWBR");
    EXPECT_EQ(TitleText(chart), "DMQQ_RWBR");
    EXPECT_NE(TitleText(start), "DMQQ_RWBR");
}

TEST_F(MainStatesTest, BarStateSizesAndGivesBackTheWindow) {
    struct Case {
        int width;
        bool fullSize;
        QSize bar;
    };
    const QRect desktop(0, 0, 2560, 1024);
    for (const Case& c : {Case{1280, false, {1280, 78}}, Case{1024, false, {1024, 94}},
                          Case{1025, false, {1025, 78}}, Case{1280, true, {2560, 94}}})
        EXPECT_EQ(CMainFrame::BarSize(desktop, c.width, c.fullSize), c.bar) << c.width << " " << c.fullSize;

    StartPeer();
    Login();
    const QRect before = m_frame->geometry();
    CWinMsg::SendMessage(m_frame->GetHwnd(), UM_REPLACE_MODE, 0, 0);
    Flush();
    const int width = QGuiApplication::primaryScreen()->geometry().width();
    EXPECT_EQ(m_frame->geometry().size(), CMainFrame::BarSize({}, width, false));
    EXPECT_EQ(m_frame->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(m_frame->windowFlags() & Qt::WindowStaysOnTopHint);
    SaveGalleryWidget("main-window-bar-state", *m_frame);
    CWinMsg::SendMessage(m_frame->GetHwnd(), UM_REPLACE_MODE, 0, 1);
    Flush();
    EXPECT_EQ(m_frame->geometry(), before);
    EXPECT_FALSE(m_frame->windowFlags() & Qt::WindowStaysOnTopHint);

    CWinMsg::SendMessage(m_frame->GetHwnd(), UM_FULL_SCREEN, 0, 0);
    Flush();
    EXPECT_TRUE(m_frame->IsFullSize());
    EXPECT_EQ(m_frame->geometry().width(), QGuiApplication::primaryScreen()->virtualGeometry().width());
    SaveGalleryWidget("main-window-full-size", *m_frame);
    CWinMsg::SendMessage(m_frame->GetHwnd(), UM_FULL_SCREEN, 0, 0);
    Flush();
    EXPECT_FALSE(m_frame->IsFullSize());
    EXPECT_EQ(m_frame->geometry(), before);
}

// A press in the window while another window is active (the prompt just closed) keeps the focus
// it gave, also when the window's activation only follows the press, as it does without a window
// manager: the focus does not go back to where it was before.
TEST_F(MainStatesTest, APressThatActivatesTheWindowKeepsTheFocusItGave) {
    StartPeer();
    Login();
    auto* before = new QLineEdit(m_frame->StatusBar());
    auto* pressed = new QLineEdit(m_frame->StatusBar());
    before->setGeometry(0, 0, 80, 20);
    pressed->setGeometry(100, 0, 80, 20);
    before->show();
    pressed->show();
    m_frame->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return m_frame->isActiveWindow(); }));
    before->setFocus();
    Flush();
    ASSERT_EQ(QApplication::focusWidget(), before);
    QWidget prompt;
    prompt.show();
    prompt.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return prompt.isActiveWindow(); }));
    prompt.hide();
    QTest::mouseClick(pressed, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    m_frame->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return m_frame->isActiveWindow(); }));
    Flush();
    EXPECT_EQ(QApplication::focusWidget(), pressed);
}

TEST_F(MainStatesTest, FocusComesBackAfterDeactivationAndTestScreensStay) {
    StartPeer();
    Login();
    auto* edit = new QLineEdit(m_frame->StatusBar());
    edit->show();
    m_frame->activateWindow();
    edit->setFocus();
    Flush();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_frame.get(), &deactivate);
    m_frame->MdiArea()->setFocus();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m_frame.get(), &activate);
    Flush();
    EXPECT_EQ(QApplication::focusWidget(), edit);

    CChildFrame* start = FrameOf("0099");
    ASSERT_NE(start, nullptr);
    m_frame->MdiArea()->setActiveSubWindow(start);
    start->SetTestRunModeMain(1);
    EXPECT_EQ(m_frame->MoveActiveToVScreen(1), 0);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "[TestMode] Can't not Move");
    EXPECT_EQ(m_frame->GetVScreenMgr()->FindScreenOfVFormItem(start->GetHwnd()), 0);
}

} // namespace

namespace {

// The main window at its start size under a window manager: its frame goes inside the work
// area, so that the bars along its bottom edge are on the screen.
TEST(MainWorkArea, TheFramedWindowGoesInsideTheWorkArea) {
    struct Case {
        const char* what;
        QRect frame, area, expected;
    };
    const Case cases[] = {
        {"a title bar over 1280 x 800 on a screen of that size", {0, 0, 1280, 820}, {0, 0, 1280, 800},
         {0, 0, 1280, 800}},
        {"a top panel and a title bar", {0, 28, 1288, 824}, {0, 28, 1280, 772}, {0, 28, 1280, 772}},
        {"placed past the bottom right", {900, 500, 800, 600}, {0, 0, 1280, 800}, {480, 200, 800, 600}},
        {"placed left of a second screen's area", {1000, 10, 800, 600}, {1280, 0, 1920, 1050},
         {1280, 10, 800, 600}},
        {"a window that fits stays", {100, 50, 800, 600}, {0, 0, 1280, 800}, {100, 50, 800, 600}},
        {"no work area known", {0, 0, 1280, 820}, {}, {0, 0, 1280, 820}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitInWorkArea(c.frame, c.area), c.expected) << c.what;
}

} // namespace
