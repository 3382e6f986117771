// Screen frames in the MDI area: opening a form, titles, fitting, zoom, global messages, keys.
#include "ScreenFixture.h"

#include "IZelControl.h"
#include "ZelActTabItem.h"
#include "ZelCommon/script/ScriptCallScope.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QPointer>

namespace {

class KeyWatcher : public QObject {
public:
    std::vector<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

TEST_F(ScreenTest, OpensTheFormTitlesTheFrameAndFitsItToTheForm) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr) << (PromptTexts().empty() ? "" : PromptTexts().front());
    IZelForm* form = frame->GetForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetControls().size(), 6u);
    EXPECT_EQ(frame->windowTitle(), "[1101]X :");
    // The view covers exactly the form; the frame's client part is the form's size.
    QWidget* view = ViewOf(frame);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 300, 170));
    EXPECT_EQ(frame->widget()->size(), QSize(300, 170));
    EXPECT_EQ(frame->GetFormRect(), (CRect{0, 0, 300, 170}));
    SaveGalleryWidget("MainFrames_ScreenFrame", *m_area);
}

TEST_F(ScreenTest, TitlesATestRunAsPreviewAndTheScreenByCodeAndName) {
    m_order.m_strName = CUtilLib::UTF8toANSI("委託下單");
    CChildFrame* shown = OpenScreen(m_order);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QString::fromUtf8("[1101]委託下單 :"));

    auto* preview = new CChildFrame(&m_main);
    preview->SetMenuNode(&m_order);
    preview->SetTestRunModeMain(1);
    preview->GetChildView()->SetMenuNode(&m_order); // the designer names the file itself
    ASSERT_TRUE(preview->LoadFrame(m_area.get()));
    EXPECT_EQ(preview->windowTitle(), "[$TestPreview]");
}

TEST_F(ScreenTest, ZoomStepsWithinTheirLimitsAndGrowsTheFrameWithTheForm) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    const QSize plain = frame->size();
    for (int i = 0; i < 4; ++i)
        Send(frame->GetHwnd(), UM_ZOOM_IN);
    EXPECT_EQ(frame->GetScreenTag(), 4);
    EXPECT_EQ(Property(frame->GetForm(), "Order.FONTOFFSET"), "8");
    EXPECT_TRUE(m_prompts.prompts.empty());
    // The frame follows the form's larger rectangle.
    EXPECT_GT(frame->GetFormRect().Width(), 300);
    EXPECT_EQ(frame->widget()->width(), frame->GetFormRect().Width());
    EXPECT_GT(frame->width(), plain.width());
    SaveGalleryWidget("MainFrames_ScreenFrameZoomed", *m_area);

    Send(frame->GetHwnd(), UM_ZOOM_IN);
    EXPECT_EQ(frame->GetScreenTag(), 4);
    ASSERT_EQ(PromptTexts(), std::vector<std::string>{CUtilLib::UTF8toANSI("無法再放大")});

    Send(frame->GetHwnd(), UM_ZOOM_RESET);
    EXPECT_EQ(frame->GetScreenTag(), 0);
    EXPECT_EQ(Property(frame->GetForm(), "Order.FONTOFFSET"), "0");
    EXPECT_EQ(frame->size(), plain);

    m_prompts.prompts.clear();
    Send(frame->GetHwnd(), UM_ZOOM_OUT);
    Send(frame->GetHwnd(), UM_ZOOM_OUT);
    EXPECT_EQ(frame->GetScreenTag(), -2);
    EXPECT_EQ(Property(frame->GetForm(), "Order.FONTOFFSET"), "-4");
    EXPECT_TRUE(m_prompts.prompts.empty());
    Send(frame->GetHwnd(), UM_ZOOM_OUT);
    EXPECT_EQ(frame->GetScreenTag(), -2);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{CUtilLib::UTF8toANSI("無法再縮小")});
}

TEST_F(ScreenTest, AMaximisedFrameKeepsItsSizeWhenTheFormAsksForAFit) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    Flush();
    const QSize maximised = frame->size();
    Send(frame->GetHwnd(), UM_ZOOM_IN);
    EXPECT_EQ(frame->size(), maximised);
    EXPECT_EQ(ViewOf(frame)->geometry(), frame->widget()->rect());
}

TEST_F(ScreenTest, FullSizeFillsTheAreaOnItsMonitorAndComesBack) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    frame->move(30, 40);
    const QRect normal = frame->geometry();
    Send(frame->GetHwnd(), UM_FULL_SCREEN, 1);
    EXPECT_EQ(frame->IsFullSize(), 1);
    QRect monitor = frame->screen()->geometry().adjusted(0, 0, -2, -2);
    monitor.moveTopLeft(m_area->viewport()->mapFromGlobal(monitor.topLeft()));
    EXPECT_EQ(frame->geometry(), m_area->viewport()->rect().intersected(monitor));
    Send(frame->GetHwnd(), UM_FULL_SCREEN, 0);
    EXPECT_EQ(frame->IsFullSize(), 0);
    EXPECT_EQ(frame->geometry(), normal);
}

TEST_F(ScreenTest, AFrameWhoseFormDoesNotOpenIsNotCreated) {
    ZelMenu missing = m_order;
    missing.m_strFile = (m_root.path() / "Form" / "Missing.xml").string();
    EXPECT_EQ(OpenScreen(missing), nullptr);
    Flush();
    EXPECT_TRUE(m_area->subWindowList().isEmpty());

    // Without a form main frame there is no form at all.
    IZelMainFrame* mainFrame = m_main.frame;
    m_main.frame = nullptr;
    m_prompts.prompts.clear();
    auto* orphan = new CChildFrame(&m_main);
    orphan->SetMenuNode(&m_order);
    EXPECT_FALSE(orphan->LoadFrame(m_area.get()));
    m_main.frame = mainFrame;
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"ZelMain is not create."});
    Flush();
    EXPECT_TRUE(m_area->subWindowList().isEmpty());
}

// A screen closed as CloseMe closes it (a posted close) that comes due in the nested loop of a
// script call, a box say: the call may still hold the screen's form, so the frame only hides and
// its form leaves the frame's reach; the frame and form go once no call runs.
TEST_F(ScreenTest, AScreenClosedUnderAScriptCallGoesOnceNoCallRuns) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    QPointer<QWidget> window(frame);
    IZelForm* form = frame->GetForm();
    {
        zel::CScriptCallScope call;
        QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        Flush();
        ASSERT_FALSE(window.isNull());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(form->GetFormWindow(), nullptr);
        EXPECT_EQ(form->GetControls().size(), 6u);
    }
    Flush();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(m_area->subWindowList().isEmpty());
}

TEST_F(ScreenTest, GlobalMessagesNeedAClassAndSetThePropertyOnItsControls) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    for (const char* target : {"", ".TEXT"}) {
        m_prompts.prompts.clear();
        frame->RunGlobalMessage(target, "x");
        EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Class Name Not defined"}) << target;
    }
    frame->RunGlobalMessage("ZelText.TEXT", "abc");
    EXPECT_EQ(Property(frame->GetForm(), "PriceLabel.TEXT"), "abc");
    EXPECT_EQ(Property(frame->GetForm(), "QtyLabel.TEXT"), "abc");
    EXPECT_EQ(Property(frame->GetForm(), "EdtPrice.TEXT"), "101.5");
    // The class alone names no property: nothing changes.
    frame->RunGlobalMessage("ZelEdit", "zzz");
    EXPECT_EQ(Property(frame->GetForm(), "EdtPrice.TEXT"), "101.5");
}

TEST_F(ScreenTest, AnActivatedScreenSelectsItsTabUnlessItIsOnTheDesktop) {
    CChildFrame* first = OpenScreen(m_order);
    CChildFrame* second = OpenScreen(m_quote);
    ASSERT_TRUE(first && second);
    m_main.tabCalls.clear();
    m_area->setActiveSubWindow(first);
    EXPECT_EQ(m_main.tabCalls, std::vector<std::string>{"select " + std::to_string(first->GetHwnd()) + " 0"});

    second->SetDetachDisabled(1);
    m_main.tabCalls.clear();
    m_area->setActiveSubWindow(second);
    EXPECT_TRUE(m_main.tabCalls.empty());
}

TEST_F(ScreenTest, ReplacingTheFormShowsTheOtherScreenInTheSameFrameAtTheSameZoom) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    Send(frame->GetHwnd(), UM_ZOOM_IN);
    m_main.tabCalls.clear();
    ZelActTabItem item{0, &m_quote, {}};
    ASSERT_EQ(frame->ReplaceForm(&item), 1);
    DropModuleReports();
    EXPECT_EQ(frame->GetForm()->GetFormCode(), "1102");
    EXPECT_EQ(ViewOf(frame)->parentWidget(), frame->widget());
    EXPECT_EQ(Property(frame->GetForm(), "Quote.FONTOFFSET"), "2");
    EXPECT_EQ(m_main.tabCalls, std::vector<std::string>{"change " + std::to_string(frame->GetHwnd()) + " 0"});
    EXPECT_TRUE(m_prompts.prompts.empty()) << PromptTexts().front();
}

TEST_F(ScreenTest, CtrlWCopiesTheFramePictureAndPauseIsSwallowed) {
    CChildFrame* frame = OpenScreen(m_order);
    ASSERT_NE(frame, nullptr);
    QApplication::clipboard()->clear();
    QKeyEvent ctrlW(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
    QApplication::sendEvent(ViewOf(frame), &ctrlW);
    const QImage picture = QApplication::clipboard()->image();
    EXPECT_EQ(picture.size(), frame->size());

    // A key the frame leaves goes on up to the MDI area; Pause stops at the frame.
    KeyWatcher watcher;
    m_area->viewport()->installEventFilter(&watcher);
    for (Qt::Key key : {Qt::Key_F13, Qt::Key_Pause}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(ViewOf(frame), &press);
    }
    EXPECT_EQ(watcher.keys, std::vector<int>{Qt::Key_F13});
}

} // namespace
