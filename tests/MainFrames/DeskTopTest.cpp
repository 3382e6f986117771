// Screens moved to the desktop and back, and the main window's close-all.
#include "ScreenFixture.h"

#include "screens/CloseAllScreens.h"
#include "ZelActTabItem.h"
#include "ZelCommon/script/ScriptCallScope.h"
#include "ZelUI/screens/ZelReplaceMgrImpl.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

namespace {

bool HasCall(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

int DeskTopFrameCount() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<CZelDeskTopChild*>(widget) && widget->isVisible()) ++count;
    return count;
}

TEST_F(ScreenTest, DetachesOnceAndReturnsToItsOldPlaceWithTheDesktopSize) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    frame->move(30, 40);
    const std::string hwnd = std::to_string(frame->GetHwnd());

    // The desktop frame's own detach button asks to return: nothing to return yet.
    Send(frame->GetHwnd(), UM_DETACH_SCREEN, kDetachReturn);
    EXPECT_EQ(frame->GetDeskTopFrame(), nullptr);

    Send(frame->GetHwnd(), UM_DETACH_SCREEN);
    QPointer<CZelDeskTopChild> desk = frame->GetDeskTopFrame();
    ASSERT_NE(desk, nullptr);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->IsDetachDisabled(), 1);
    EXPECT_EQ(ViewOf(frame)->parentWidget(), desk.data());
    EXPECT_EQ(desk->GetChildView(), frame->GetChildView());
    EXPECT_EQ(desk->frameGeometry().size(), QSize(300 + 8, 170 + 27));
    EXPECT_EQ(desk->windowTitle(), "[1101]X :");
    EXPECT_TRUE(HasCall(m_main.tabCalls, "delete " + hwnd + " 0"));
    SaveGalleryWidget("MainFrames_DeskTopFrame", *desk);

    // A second request finds the screen already out.
    Send(frame->GetHwnd(), UM_DETACH_SCREEN);
    EXPECT_EQ(frame->GetDeskTopFrame(), desk.data());
    EXPECT_EQ(DeskTopFrameCount(), 1);

    desk->resize(350, 230);
    const QSize deskSize = desk->frameGeometry().size();
    Send(desk->GetHwnd(), UM_DETACH_SCREEN, kDetachReturn);
    Flush();
    EXPECT_TRUE(desk.isNull());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->geometry(), QRect(QPoint(30, 40), deskSize));
    EXPECT_EQ(ViewOf(frame)->parentWidget(), frame->widget());
    EXPECT_EQ(frame->IsDetachDisabled(), 0);
    EXPECT_TRUE(HasCall(m_main.tabCalls, "add " + hwnd + " 0"));
    // The screen can go out again.
    Send(frame->GetHwnd(), UM_DETACH_SCREEN);
    EXPECT_NE(frame->GetDeskTopFrame(), nullptr);
}

// The desktop frame has no title bar to paint into: its buttons sit on a strip above the view,
// the detach button reads "attach" and brings the screen back, and the pin reaches the MDI frame.
TEST_F(ScreenTest, TheDesktopFramesCaptionStripPinsAndAttaches) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    frame->DetachToDesktop();
    QPointer<CZelDeskTopChild> desk = frame->GetDeskTopFrame();
    ASSERT_NE(desk, nullptr);
    CChildCaption& caption = desk->GetCaption();
    EXPECT_EQ(ViewOf(desk)->geometry().top(), CChildCaption::kStripHeight);
    EXPECT_EQ(ViewOf(desk)->geometry().bottom(), desk->height() - 1);
    const auto click = [&](int hit) {
        const QPoint at = caption.GetButtonRect(hit).center();
        ASSERT_TRUE(caption.GetButtonRect(hit).bottom() < CChildCaption::kStripHeight);
        QTest::mousePress(desk.data(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(desk.data(), Qt::LeftButton, {}, at);
        Flush();
    };
    click(CChildCaption::HIT_PIN);
    EXPECT_EQ(desk->GetLayoutFlag(), 1);
    EXPECT_EQ(frame->GetLayoutFlag(), 1);
    SaveGalleryWidget("MainFrames_DeskTopCaption", *desk);

    // While screens run replaced the button takes the click and nothing moves.
    desk->SetExtraFlag(1);
    click(CChildCaption::HIT_DETACH);
    ASSERT_FALSE(desk.isNull());
    EXPECT_FALSE(frame->isVisible());

    desk->SetExtraFlag(0);
    click(CChildCaption::HIT_DETACH);
    EXPECT_TRUE(desk.isNull());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetLayoutFlag(), 1);
    EXPECT_EQ(frame->GetCaption().GetPinBtnPress(), 1);
}

TEST_F(ScreenTest, ClosingADesktopFrameClosesTheScreen) {
    QPointer<CChildFrame> frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    frame->DetachToDesktop();
    QPointer<CZelDeskTopChild> desk = frame->GetDeskTopFrame();
    ASSERT_NE(desk, nullptr);
    desk->close();
    Flush();
    EXPECT_TRUE(desk.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(m_area->subWindowList().isEmpty());
}

// A desktop frame that holds its own screen (a test run) closed in the nested loop of a script
// call goes once no call runs, as an MDI frame does.
TEST_F(ScreenTest, ADesktopScreenClosedUnderAScriptCallGoesOnceNoCallRuns) {
    auto* desk = new CZelDeskTopChild(&m_main);
    desk->SetTestRunModeMain(1);
    desk->SetMenuNode(&m_quote);
    ASSERT_TRUE(desk->Create());
    desk->show();
    QPointer<QWidget> window(desk);
    IZelForm* form = desk->GetForm();
    ASSERT_NE(form, nullptr);
    {
        zel::CScriptCallScope call;
        QMetaObject::invokeMethod(desk, &QWidget::close, Qt::QueuedConnection);
        Flush();
        ASSERT_FALSE(window.isNull());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(form->GetFormWindow(), nullptr);
    }
    Flush();
    EXPECT_TRUE(window.isNull());
}

TEST_F(ScreenTest, AScreenReplacedOnTheDesktopReturnsWithTheNewFormAndSize) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    frame->DetachToDesktop();
    CZelDeskTopChild* desk = frame->GetDeskTopFrame();
    ASSERT_NE(desk, nullptr);
    ZelActTabItem item{frame->GetHwnd(), &m_quote, {}};
    ASSERT_EQ(desk->ReplaceForm(&item), 1);
    EXPECT_EQ(item.m_hWnd, 0u);
    IZelChildView* replaced = desk->GetChildView();
    EXPECT_EQ(replaced->GetForm()->GetFormCode(), "1102");
    EXPECT_EQ(frame->GetChildView(), replaced); // the MDI frame keeps the view it will get back

    const QSize deskSize = desk->frameGeometry().size();
    desk->ReturnToMain();
    Flush();
    EXPECT_EQ(DeskTopFrameCount(), 0);
    EXPECT_EQ(frame->GetChildView(), replaced);
    EXPECT_EQ(frame->GetForm()->GetFormCode(), "1102");
    EXPECT_EQ(frame->GetFormWidth(), deskSize.width() - 8);
    EXPECT_EQ(frame->GetFormHeight(), deskSize.height() - 48);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(ViewOf(frame)->parentWidget(), frame->widget());
}

TEST_F(ScreenTest, ScreensOpenedWhileAllAreOnTheDesktopCascadeBelowTheMainWindow) {
    CZelReplaceMgrImpl replace;
    const QRect main = m_area->frameGeometry();
    std::vector<QPoint> placed;
    for (ZelMenu* node : {&m_order, &m_quote}) {
        CChildFrame* frame = OpenScreen(*node);
        ASSERT_NE(frame, nullptr);
        frame->SetReplaceMgr(&replace);
        const CPoint next = replace.GetNextPos();
        frame->MoveToDesktopScreen();
        CZelDeskTopChild* desk = frame->GetDeskTopFrame();
        ASSERT_NE(desk, nullptr);
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(desk->frameGeometry().topLeft(), QPoint(next.x + main.left(), next.y + main.bottom() + 1));
        // 48 pixels taller than the form, with or without a tab-group bar.
        EXPECT_EQ(desk->frameGeometry().size(),
                  QSize(frame->GetFormWidth() + 8, frame->GetFormHeight() + 48));
        placed.push_back(desk->frameGeometry().topLeft());
    }
    EXPECT_EQ(placed[1] - placed[0], QPoint(15, 15));
}

TEST_F(ScreenTest, ADesktopFrameRefusesToMaximiseAndGoesFullScreenOverTheDesktop) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    frame->DetachToDesktop();
    CZelDeskTopChild* desk = frame->GetDeskTopFrame();
    ASSERT_NE(desk, nullptr);
    const QRect before = desk->geometry();
    desk->showMaximized();
    Flush();
    EXPECT_FALSE(desk->isMaximized());

    Send(desk->GetHwnd(), UM_FULL_SCREEN, 1);
    QScreen* primary = QGuiApplication::primaryScreen();
    QRect expected = primary->virtualGeometry();
    expected.setBottom(expected.bottom() -
                       (primary->geometry().bottom() - primary->availableGeometry().bottom()));
    EXPECT_EQ(desk->geometry(), expected);
    EXPECT_EQ(desk->IsFullScreen(), 1);
    Send(desk->GetHwnd(), UM_FULL_SCREEN, 0);
    EXPECT_EQ(desk->geometry(), before);
}

TEST_F(ScreenTest, CloseAllClosesTheScreensOfTheCurrentVirtualScreenAndTheirDesktopFrames) {
    QPointer<CChildFrame> first = OpenScreen(m_order, 0);
    QPointer<CChildFrame> detached = OpenScreen(m_quote, 0);
    QPointer<CChildFrame> elsewhere = OpenScreen(m_order, 1);
    ASSERT_TRUE(first && detached && elsewhere);
    detached->DetachToDesktop();
    QPointer<CZelDeskTopChild> desk = detached->GetDeskTopFrame();
    ASSERT_NE(desk, nullptr);
    m_main.vscreens.setVSelectNum(0);

    CloseAllScreens(*m_area, &m_main.vscreens, nullptr);
    Flush();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(detached.isNull());
    EXPECT_TRUE(desk.isNull());
    ASSERT_FALSE(elsewhere.isNull());
    EXPECT_EQ(m_area->subWindowList().size(), 1);
}

// A desktop frame that never agrees to close.
class CStubbornDeskTop : public CZelDeskTopChild {
public:
    using CZelDeskTopChild::CZelDeskTopChild;

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST_F(ScreenTest, CloseAllOnTheDesktopClosesEveryDesktopFrameAndStopsAtOneThatRefuses) {
    CZelReplaceMgrImpl replace;
    replace.SetReplace(1);
    QPointer<CChildFrame> frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    frame->SetReplaceMgr(&replace);
    frame->DetachToDesktop();
    QPointer<CZelDeskTopChild> desk = frame->GetDeskTopFrame();
    ASSERT_NE(desk, nullptr);
    CStubbornDeskTop stubborn(&m_main);
    stubborn.SetTestRunModeMain(1);
    stubborn.SetMenuNode(&m_quote);
    ASSERT_TRUE(stubborn.Create());
    stubborn.show();

    CloseAllScreens(*m_area, &m_main.vscreens, &replace);
    Flush();
    EXPECT_TRUE(desk.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(stubborn.isVisible());
}

} // namespace
