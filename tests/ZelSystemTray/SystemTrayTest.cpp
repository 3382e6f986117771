#include "ZelSystemTray/SystemTray.h"
#include "Gallery.h"
#include "ZelCommon/text/QtText.h"
#include "ZelMsg.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

const std::string kUserInfo = "\xA8\xCF\xA5\xCE\xAA\xCC\xB8\xEA\xB0\x54"; // "使用者資訊" in Big5
const std::string kClose = "\xC3\xF6\xB3\xAC";                            // "關閉" in Big5

struct TrayFixture : ::testing::Test {
    void SetUp() override { EnsureWidgetApp(); }
    bool Make(const std::string& tip, bool hidden = false) {
        return tray.Create(tip, QApplication::style()->standardIcon(QStyle::SP_ComputerIcon), 131, hidden,
                           {{32774, kUserInfo}, {0, {}}, {32773, kClose}},
                           [this](int command) { commands.push_back(command); });
    }
    QLabel* TipLabel() const { return tray.StatusWindow()->findChild<QLabel*>(); }
    CSystemTray tray;
    std::vector<int> commands;
};

} // namespace

TEST_F(TrayFixture, TooltipIsCutWithoutSplittingADoubleByteCharacter) {
    ASSERT_TRUE(Make("Orvexa"));
    // 126 ASCII bytes, then a Chinese character whose lead byte is byte 127.
    std::string tip(126, 'a');
    tip += "\xA4\xA4\xA4\xA4";
    tray.SetTooltipText(tip);
    EXPECT_EQ(tray.TooltipText(), std::string(126, 'a'));

    tray.SetTooltipText(std::string(125, 'a') + "\xA4\xA4xyz");
    EXPECT_EQ(tray.TooltipText(), std::string(125, 'a') + "\xA4\xA4");
    tray.SetTooltipText(std::string(130, 'b'));
    EXPECT_EQ(tray.TooltipText(), std::string(127, 'b'));
    EXPECT_EQ(TipLabel()->text(), QString(127, 'b'));
}

TEST_F(TrayFixture, DoubleClickRunsTheFirstMenuItem) {
    ASSERT_TRUE(Make("Orvexa"));
    const QList<QAction*> actions = tray.Menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("使用者資訊"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QString::fromUtf8("關閉"));
    EXPECT_EQ(tray.Menu()->defaultAction(), actions[0]);

    actions[0]->trigger();
    tray.OnTrayNotification(131, zel::WM_LBUTTONDBLCLK);
    tray.OnTrayNotification(130, zel::WM_LBUTTONDBLCLK); // not our icon
    tray.OnTrayNotification(131, zel::WM_LBUTTONUP);
    actions[2]->trigger();
    EXPECT_EQ(commands, (std::vector<int>{32774, 32774, 32773}));
}

TEST_F(TrayFixture, WithoutATrayHostAStatusWindowCarriesTheIcon) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()); // the offscreen platform has none
    ASSERT_TRUE(Make("Orvexa"));
    QWidget* status = tray.StatusWindow();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(status->isMinimized());
    EXPECT_EQ(status->windowTitle(), "Orvexa");
    // Shown as it is where no window manager minimises it, it lies in the bottom-left corner,
    // clear of the menus and tool bars at the top of the screen.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(status->frameGeometry().bottomLeft(), free.bottomLeft());
    EXPECT_GT(status->frameGeometry().top(), free.center().y());

    tray.SetTooltipText("Up: 1.27 KB | Down: 12.70 KB");
    EXPECT_EQ(TipLabel()->text(), "Up: 1.27 KB | Down: 12.70 KB");
    EXPECT_EQ(status->windowTitle(), "Orvexa");

    const auto buttons = status->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (QPushButton* button : buttons)
        button->click();
    EXPECT_EQ(commands, (std::vector<int>{32774, 32773}));

    status->showNormal();
    status->adjustSize();
    SaveGalleryWidget("SystemTray-StatusWindow", *status);

    tray.DeleteTrayIcon();
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(tray.IsRemoved());
}

// A stand-in that is the way back to a window is in view in the same corner, whatever state it
// was left in when it went; neither its close box, which it lacks, nor the window manager's close
// takes it away.
TEST(TrayInView, TheStandInOfAWayBackIsInViewAndStays) {
    EnsureWidgetApp();
    CSystemTray tray(CSystemTray::StandIn::InView);
    std::vector<int> commands;
    ASSERT_TRUE(tray.Create("Orvexa Tray Icon", QApplication::style()->standardIcon(QStyle::SP_ComputerIcon), 131,
                            false, {{32771, "restore"}}, [&commands](int command) { commands.push_back(command); }));
    QWidget* status = tray.StatusWindow();
    ASSERT_NE(status, nullptr);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "shown again after a minimise" : "first shown");
        EXPECT_TRUE(status->isVisible());
        EXPECT_FALSE(status->windowState() & Qt::WindowMinimized);
        EXPECT_EQ(status->frameGeometry().bottomLeft(), free.bottomLeft());
        status->showMinimized();
        ASSERT_TRUE(tray.HideTrayIcon());
        EXPECT_FALSE(status->isVisible());
        ASSERT_TRUE(tray.ShowTrayIcon());
    }
    EXPECT_FALSE(status->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(status->close());
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(commands.empty());
}

TEST_F(TrayFixture, HiddenIconKeepsItsTextUntilShown) {
    ASSERT_TRUE(Make("Orvexa", true));
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_FALSE(tray.StatusWindow()->isVisible());
    tray.SetTooltipText("later");
    EXPECT_EQ(TipLabel()->text(), "later");
}

// Three icons for two seconds: the icon steps 0, 1, 2, 0 on the animation timer, then the
// animation stops on its own and the icon shown before is back.
TEST_F(TrayFixture, AnimationStepsThroughItsIconsAndPutsTheIconBack) {
    ASSERT_TRUE(Make("Orvexa"));
    const QIcon before = tray.Icon();
    const std::vector<QIcon> icons{QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon),
                                   QApplication::style()->standardIcon(QStyle::SP_DirIcon),
                                   QApplication::style()->standardIcon(QStyle::SP_TrashIcon)};
    EXPECT_EQ(tray.AnimationIndex(), -1);
    tray.StartAnimation(icons, 2);
    std::vector<int> shown{tray.AnimationIndex()};
    EXPECT_EQ(tray.Icon().cacheKey(), icons[0].cacheKey());
    EXPECT_EQ(tray.StatusWindow()->windowIcon().cacheKey(), icons[0].cacheKey());
    QElapsedTimer clock;
    clock.start();
    while (tray.AnimationIndex() != -1 && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const int index = tray.AnimationIndex();
        if (index != -1 && index != shown.back()) {
            shown.push_back(index);
            EXPECT_EQ(tray.Icon().cacheKey(), icons[static_cast<size_t>(index)].cacheKey());
        }
    }
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 4), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(tray.AnimationIndex(), -1) << "the period ended the animation";
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_EQ(tray.Icon().cacheKey(), before.cacheKey());
    EXPECT_EQ(tray.StatusWindow()->windowIcon().cacheKey(), before.cacheKey());

    // Stopped early; a second stop has no saved icon and leaves the current one.
    tray.StartAnimation(icons, 0);
    tray.StopAnimation();
    EXPECT_EQ(tray.AnimationIndex(), -1);
    EXPECT_EQ(tray.Icon().cacheKey(), before.cacheKey());
    tray.SetIcon(icons[2]);
    tray.StopAnimation();
    EXPECT_EQ(tray.Icon().cacheKey(), icons[2].cacheKey());
    tray.StartAnimation({}, 2);
    EXPECT_EQ(tray.AnimationIndex(), -1) << "no icons, no animation";
}
