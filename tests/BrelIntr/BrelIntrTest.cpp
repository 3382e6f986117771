// The tray plug-in's object with a frame that makes no forms: the icon and its commands, the
// mini-quote windows by name, their fixed caption, place and copy-data, and what goes to the
// main window.
#include "BrelIntrDlg.h"
#include "BrelIntrImpl.h"

#include "Gallery.h"
#include "MainFrameDouble.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/UtilLib.h"
#include "ZelUI/screens/ZelWindowPlacement.h"
#include "winmsg/WinMsg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <memory>

namespace {

const std::string kMiniQuote = "BIntr.xml";

struct RecordingFrame : CMainFrameDouble {
    int ProcessVersion(const std::string& path) override {
        versions.push_back(path);
        return 1;
    }
    std::vector<std::string> versions;
};

// The main window: a widget with a message window id that records what arrives.
struct MainWindow {
    QWidget widget;
    std::vector<CMsg> messages;
    CMsgWindow window{[this](const CMsg& msg) {
        CMsg copy = msg;
        copy.data = {};
        messages.push_back(copy);
        if (msg.message == zel::WM_COPYDATA) copyData.emplace_back(msg.copyId, std::string(msg.data));
        return int64_t(0);
    }};
    std::vector<std::pair<uint32_t, std::string>> copyData;
    int Count(uint32_t message) const {
        return int(std::count_if(messages.begin(), messages.end(),
                                 [message](const CMsg& m) { return m.message == message; }));
    }
};

class BrelIntrTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWidgetApp();
        m_main = std::make_unique<MainWindow>();
        m_previous = CPrompt::SetHandler([this](const std::string& text, const std::string&, uint32_t) {
            m_prompts.push_back(text);
            return int(zel::IDOK);
        });
    }
    void TearDown() override { CPrompt::SetHandler(m_previous); }
    void Init() { m_tray.Init(&m_frame, m_main->window.GetHwnd(), 151, &m_main->widget); }
    static void Pump() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    RecordingFrame m_frame;
    std::unique_ptr<MainWindow> m_main;
    CBrelIntrImpl m_tray;
    std::vector<std::string> m_prompts;
    CPrompt::Handler m_previous;
};

} // namespace

TEST_F(BrelIntrTest, NothingOpensBeforeTheFirstInit) {
    EXPECT_EQ(m_tray.OpenIntrDlg(kMiniQuote, "x"), 0);
    m_tray.ShowIntrDlg(kMiniQuote, zel::SW_SHOW);
    EXPECT_EQ(m_tray.IntrDlg(kMiniQuote), nullptr);
    EXPECT_TRUE(m_tray.Tray().IsRemoved());
    m_tray.OnTrayRestore();
    m_tray.OnTrayClose();
    Pump();
    EXPECT_TRUE(m_main->messages.empty()) << "no main window: nothing is posted";
}

TEST_F(BrelIntrTest, InitShowsTheIconAndOneMiniQuoteEveryTime) {
    Init();
    EXPECT_FALSE(m_tray.Tray().IsHidden());
    ASSERT_EQ(m_frame.versions.size(), 1u);
    EXPECT_TRUE(m_frame.versions[0].ends_with("/BIntr.fgx")) << m_frame.versions[0];
    QPointer<CBrelIntrDlg> dialog = m_tray.IntrDlg(kMiniQuote);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog->Caption(), CUtilLib::UTF8toANSI("自選"));
    // A frame without forms: the window says so and stays empty.
    EXPECT_NE(std::find(m_prompts.begin(), m_prompts.end(), "CBrelIntrDlg: m_pZelForm is NULL."), m_prompts.end());

    // Escape only hides; the next Init shows the same window again, with no second one.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &escape);
    EXPECT_FALSE(dialog->isVisible());
    Init();
    EXPECT_EQ(m_tray.IntrDlg(kMiniQuote), dialog.data());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(m_frame.versions.size(), 2u);

    // An open name answers true and keeps its caption, as does a title set from outside.
    EXPECT_EQ(m_tray.OpenIntrDlg(kMiniQuote, "x"), 1);
    dialog->setWindowTitle("other");
    EXPECT_EQ(dialog->windowTitle().toStdString(), "自選");
    // Names are kept as passed.
    EXPECT_EQ(m_tray.IntrDlg("bintr.xml"), nullptr);
}

TEST_F(BrelIntrTest, TheMiniQuoteSitsInTheCornerOfItsScreensAvailableArea) {
    Init();
    CBrelIntrDlg* dialog = m_tray.IntrDlg(kMiniQuote);
    ASSERT_NE(dialog, nullptr);
    dialog->resize(300, 120);
    dialog->PlaceAtCorner();
    const QRect work = dialog->screen()->availableGeometry();
    EXPECT_EQ(dialog->frameGeometry().bottomRight(), work.bottomRight());
}

TEST_F(BrelIntrTest, RestoreAndCloseActOnTheMainWindow) {
    m_main->widget.show();
    m_main->widget.showMinimized();
    Init();
    QPointer<CBrelIntrDlg> dialog = m_tray.IntrDlg(kMiniQuote);
    m_tray.OnTrayCommand(CBrelIntrImpl::ID_TRAY_RESTORE);
    Pump();
    EXPECT_FALSE(m_main->widget.isMinimized());
    EXPECT_TRUE(m_main->widget.isVisible());
    EXPECT_TRUE(m_tray.Tray().IsHidden());
    EXPECT_TRUE(dialog.isNull()) << "the mini quotes go with the restore";

    // A window maximised before it went to the tray, hidden or minimised, comes back maximised.
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "minimised");
        m_main->widget.showMaximized();
        Pump();
        hidden ? m_main->widget.hide() : m_main->widget.showMinimized();
        Init();
        m_tray.OnTrayCommand(CBrelIntrImpl::ID_TRAY_RESTORE);
        Pump();
        EXPECT_TRUE(m_main->widget.isVisible());
        EXPECT_FALSE(m_main->widget.isMinimized());
        EXPECT_TRUE(m_main->widget.isMaximized());
    }
    m_main->widget.showNormal();

    // The next trip to the tray shows the icon again; close ends the application once.
    Init();
    dialog = m_tray.IntrDlg(kMiniQuote);
    EXPECT_FALSE(m_tray.Tray().IsHidden());
    m_tray.OnTrayCommand(CBrelIntrImpl::ID_TRAY_CLOSE);
    Pump();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(m_tray.Tray().IsHidden());
    ASSERT_EQ(m_main->Count(UM_CLOSE_APP), 1);
    const auto close = std::find_if(m_main->messages.begin(), m_main->messages.end(),
                                    [](const CMsg& m) { return m.message == UM_CLOSE_APP; });
    EXPECT_EQ(close->wParam, 0u);
    EXPECT_EQ(close->lParam, 0);
}

TEST_F(BrelIntrTest, WithoutATrayHostTheStatusWindowCarriesTheCommands) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "a tray host runs here";
    Init();
    QWidget* status = m_tray.Tray().StatusWindow();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->windowTitle(), "Orvexa Tray Icon");
    std::vector<std::string> texts;
    QPushButton* close = nullptr;
    QPushButton* miniQuote = nullptr;
    QPushButton* restore = nullptr;
    for (QPushButton* button : status->findChildren<QPushButton*>()) {
        texts.push_back(button->text().toStdString());
        if (button->property("command").toInt() == CBrelIntrImpl::ID_TRAY_RESTORE) restore = button;
        if (button->property("command").toInt() == CBrelIntrImpl::ID_TRAY_CLOSE) close = button;
        if (button->property("command").toInt() == CBrelIntrImpl::ID_TRAY_MINIQUOTE) miniQuote = button;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"還原視窗", "迷你報價", "關閉"}));
    SaveGalleryWidget("BrelIntr_status_window", *status);
    // It is the way back to the main window: in view, not minimised.
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(status->windowState() & Qt::WindowMinimized);
    ASSERT_TRUE(close && miniQuote && restore);
    m_tray.IntrDlg(kMiniQuote)->hide();
    miniQuote->click();
    EXPECT_TRUE(m_tray.IntrDlg(kMiniQuote)->isVisible());
    m_main->widget.hide();
    restore->click();
    Pump();
    EXPECT_TRUE(m_main->widget.isVisible());
    EXPECT_FALSE(status->isVisible());
    EXPECT_EQ(m_tray.IntrDlg(kMiniQuote), nullptr);
    Init();
    EXPECT_TRUE(status->isVisible());
    close->click();
    Pump();
    EXPECT_EQ(m_main->Count(UM_CLOSE_APP), 1);
}

TEST_F(BrelIntrTest, CopyDataToTheMiniQuoteGoesOnToTheMainWindow) {
    Init();
    CBrelIntrDlg* dialog = m_tray.IntrDlg(kMiniQuote);
    ASSERT_NE(dialog, nullptr);
    const std::string bytes("\x01\x02quote\x00tail", 12);
    CWinMsg::SendCopyData(dialog->GetHwnd(), 0, 40, bytes);
    ASSERT_EQ(m_main->copyData.size(), 1u);
    EXPECT_EQ(m_main->copyData[0].first, 40u);
    EXPECT_EQ(m_main->copyData[0].second, bytes);
}
