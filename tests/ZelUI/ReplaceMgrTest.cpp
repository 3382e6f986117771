// The manager of screens moved to the desktop, made through its exported factory pair and
// driven with desktop frames that register and unregister themselves as the main program's do.
#include "UIFixture.h"

#include "IZelReplaceMgr.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

using Log = std::vector<std::string>;

// A desktop frame that logs what the manager asks of it.
class CDeskFrame : public CZelDeskTopChild {
public:
    CDeskFrame(Log& log, std::string name) : CZelDeskTopChild(nullptr), m_log(log), m_name(std::move(name)) {}
    void ReturnToMain() override {
        m_log.push_back("return " + m_name);
        if (manager) manager->UnRegDtChild(hwnd);
    }
    void RunGlobalMessage(const std::string& target, const std::string& value) override {
        m_log.push_back(m_name + " " + target + "=" + value);
    }
    IZelReplaceMgr* manager = nullptr;

private:
    Log& m_log;
    std::string m_name;
};

// An MDI frame that tears itself out: it leaves the manager and a desktop frame takes its place.
class CTearingFrame : public CChildFrame {
public:
    CTearingFrame(Log& log, std::string name, IZelReplaceMgr* manager)
        : CChildFrame(nullptr), m_log(log), m_name(std::move(name)), m_pManager(manager) {}
    void DetachToDesktop() override {
        m_log.push_back("detach " + m_name);
        m_pManager->UnRegChild(hwnd);
        desk = std::make_unique<CDeskFrame>(m_log, m_name);
        desk->manager = m_pManager;
        m_pManager->RegDtChild(desk->hwnd, desk.get());
    }
    std::unique_ptr<CDeskFrame> desk;

private:
    Log& m_log;
    std::string m_name;
    IZelReplaceMgr* m_pManager;
};

class ReplaceMgrTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        ASSERT_TRUE(m_ui.Load("ZelUI.dll", std::string(ZEL_BINARY_DIR) + "/Bin")) << m_ui.GetError();
        auto create = m_ui.Function<IZelReplaceMgr* (*)()>("CreateZelReplaceMgr");
        auto destroy = m_ui.Function<void (*)(IZelReplaceMgr*)>("DestroyZelReplaceMgr");
        ASSERT_TRUE(create && destroy);
        m_manager = std::shared_ptr<IZelReplaceMgr>(create(), destroy);
        destroy(nullptr);
    }
    std::unique_ptr<CDeskFrame> Desk(const char* name, int screen) {
        auto desk = std::make_unique<CDeskFrame>(m_log, name);
        desk->vscreen = screen;
        desk->manager = m_manager.get();
        desk->show();
        m_manager->RegDtChild(desk->hwnd, desk.get());
        return desk;
    }

    CModuleLoader m_ui;
    std::shared_ptr<IZelReplaceMgr> m_manager;
    Log m_log;
};

TEST_F(ReplaceMgrTest, TwoTogglesMoveEveryScreenOutAndBack) {
    CMsgWindow main([this](const CMsg& msg) {
        if (msg.message == UM_REPLACE_MODE && msg.wParam == 0)
            m_log.push_back("mode " + std::to_string(msg.lParam));
        return int64_t{0};
    });
    m_manager->SetMainWindow(main.GetHwnd());
    CTearingFrame a(m_log, "a", m_manager.get()), b(m_log, "b", m_manager.get());
    m_manager->RegChild(a.hwnd, &a);
    m_manager->RegChild(b.hwnd, &b);
    m_manager->RegChild(b.hwnd, &b); // registered again: still one
    ASSERT_EQ(m_manager->GetChildCount(), 2);
    CPoint used{0, 1};
    m_manager->SetNextPos(CRect{0, 0, 10, 10}, used);

    m_manager->RunReplaceChild();
    EXPECT_TRUE(m_manager->IsRunReplace());
    EXPECT_EQ(m_manager->GetChildCount(), 0);
    EXPECT_EQ(m_manager->GetDtChildCount(), 2);
    m_manager->RunReplaceChild();
    EXPECT_FALSE(m_manager->IsRunReplace());
    EXPECT_EQ(m_manager->GetDtChildCount(), 0);
    const Log order{"detach " + std::string(a.hwnd < b.hwnd ? "a" : "b"),
                    "detach " + std::string(a.hwnd < b.hwnd ? "b" : "a"), "mode 0", "mode 1"};
    ASSERT_EQ(m_log.size(), 6u);
    EXPECT_EQ(Log(m_log.begin(), m_log.begin() + 4), order);
    EXPECT_EQ(m_log[4].substr(0, 7), "return ");
    EXPECT_EQ(m_manager->GetNextPos(), (CPoint{0, 1}));
}

TEST_F(ReplaceMgrTest, CascadeAdvancesUntilTheScreenEdge) {
    const QRect full = QGuiApplication::primaryScreen()->availableGeometry();
    CPoint point = m_manager->GetNextPos();
    EXPECT_EQ(point, (CPoint{0, 1}));
    const CRect small{0, 0, 100, 80};
    m_manager->SetNextPos(small, point);
    point = m_manager->GetNextPos();
    EXPECT_EQ(point, (CPoint{15, 16}));
    m_manager->SetNextPos(small, point);
    EXPECT_EQ(m_manager->GetNextPos(), (CPoint{30, 31}));
    point = m_manager->GetNextPos();
    m_manager->SetNextPos(CRect{0, 0, full.width(), 80}, point);
    EXPECT_EQ(m_manager->GetNextPos(), (CPoint{0, 46}));
    point = m_manager->GetNextPos();
    m_manager->SetNextPos(CRect{0, 0, 100, full.height()}, point);
    EXPECT_EQ(m_manager->GetNextPos(), (CPoint{15, 2}));
}

TEST_F(ReplaceMgrTest, DesktopScreensShowByVirtualScreenOnlyInReplaceMode) {
    auto one = Desk("one", 0), two = Desk("two", 1);
    m_manager->ProcessDtVScreen(1);
    EXPECT_EQ(m_manager->GetCurDtVScr(), 0);
    EXPECT_FALSE(m_manager->MoveDtVScreen(1, one->hwnd));

    m_manager->SetReplace(1);
    m_manager->SetFocusFrame(two.get());
    m_manager->ProcessDtVScreen(1);
    EXPECT_EQ(m_manager->GetCurDtVScr(), 1);
    EXPECT_FALSE(one->isVisible());
    EXPECT_TRUE(two->isVisible());
    // Moving to the current desktop screen is refused and leaves the frame shown.
    EXPECT_FALSE(m_manager->MoveDtVScreen(1, two->hwnd));
    EXPECT_TRUE(two->isVisible());
    EXPECT_FALSE(m_manager->MoveDtVScreen(2, 0xFFFF0000u));
    EXPECT_TRUE(m_manager->MoveDtVScreen(3, two->hwnd));
    EXPECT_FALSE(two->isVisible());
    EXPECT_EQ(two->vscreen, 3);
    // Unregistering any frame forgets the focus frame.
    m_manager->SetFocusFrame(two.get());
    m_manager->UnRegDtChild(one->hwnd);
    EXPECT_EQ(m_manager->IsRegDtChild(one->hwnd), nullptr);
    m_manager->ProcessDtVScreen(3);
    EXPECT_TRUE(two->isVisible());
    EXPECT_EQ(m_manager->IsRegDtChild(two->hwnd), two.get());
}

TEST_F(ReplaceMgrTest, PinnedDesktopScreensGetNoGlobalMessage) {
    auto free = Desk("free", 0), pinned = Desk("pinned", 0);
    pinned->layoutFlag = 1;
    EXPECT_TRUE(m_manager->SendMessageToAllDtChildren("ZelForm.RELOAD", "1"));
    EXPECT_EQ(m_log, Log{"free ZelForm.RELOAD=1"});
}

} // namespace
