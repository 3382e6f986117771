// The HTML pane: taking a placeholder's place, local pages only, links and "app:" commands.
#include "PelionLogin/HtmlCtrl.h"
#include "PelionLogin/BitmapDialog.h"
#include "PelionLogin/LoginShell.h"

#include "LoginTestRoot.h"
#include "PromptRecorder.h"

#include <QLabel>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class PaneTest : public ::testing::Test {
protected:
    PaneTest() {
        m_previousOpener = CLoginShell::SetOpener([this](const QUrl& url) { opened.push_back(url); });
        m_previousBeeper = CLoginShell::SetBeeper([this] { ++beeps; });
    }
    ~PaneTest() override {
        CLoginShell::SetOpener(m_previousOpener);
        CLoginShell::SetBeeper(m_previousBeeper);
    }
    void Click(CHtmlCtrl& pane, const char* url) { Q_EMIT pane.anchorClicked(QUrl(url)); }

    std::vector<QUrl> opened;
    int beeps = 0;

private:
    CLoginShell::Opener m_previousOpener;
    CLoginShell::Beeper m_previousBeeper;
};

} // namespace

TEST_F(PaneTest, ReplacesThePlaceholder) {
    QWidget parent;
    auto* placeholder = new QLabel("BROWSER_B", &parent);
    placeholder->setGeometry(10, 20, 200, 100);
    CBitmapDialog::SetDlgCtrlID(placeholder, 2045);
    CHtmlCtrl pane;
    EXPECT_FALSE(pane.ReplaceStatic(2046, &parent));
    ASSERT_TRUE(pane.ReplaceStatic(2045, &parent));
    EXPECT_EQ(pane.parentWidget(), &parent);
    EXPECT_EQ(pane.geometry(), QRect(10, 20, 200, 100));
    EXPECT_EQ(CBitmapDialog::GetDlgCtrlID(&pane), 2045);
    EXPECT_EQ(parent.findChildren<QLabel*>().size(), 0);
}

TEST_F(PaneTest, ShowsInstallationPagesAndOffersRemoteOnesAsLinks) {
    CHtmlCtrl pane;
    pane.Navigate("LoginNews.html");
    EXPECT_TRUE(pane.source().toLocalFile().endsWith("/Html/LoginNews.html"));
    EXPECT_FALSE(pane.toPlainText().isEmpty());

    pane.Navigate("https://www.example.com/news");
    EXPECT_EQ(pane.toPlainText().trimmed(), "https://www.example.com/news");
    Click(pane, "https://www.example.com/news");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://www.example.com/news"));

    // A local file outside the installation is not shown either.
    pane.Navigate("file:///etc/hostname");
    EXPECT_EQ(pane.toPlainText().trimmed(), "file:///etc/hostname");
}

TEST_F(PaneTest, LinksOpenTheAddressTheClickCarries) {
    CHtmlCtrl pane;
    pane.Navigate("LoginNews.html");
    Click(pane, "https://www.example.com/a");
    Click(pane, "https://www.example.com/b");
    Click(pane, "javascript:alert(1)");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QUrl("https://www.example.com/b"));
    // A relative link to another local page stays in the pane.
    Click(pane, "LoginNotice.html");
    EXPECT_TRUE(pane.source().toLocalFile().endsWith("/Html/LoginNotice.html"));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(PaneTest, AppCommands) {
    PromptRecorder prompts;
    CHtmlCtrl pane;
    Click(pane, "APP:Beep");
    Click(pane, "app:Beep");
    EXPECT_EQ(beeps, 2);
    Click(pane, "app:beep");
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text, "beep");
    EXPECT_EQ(prompts.prompts[0].caption, "Unexpected Command");
    EXPECT_EQ(prompts.prompts[0].flags, zel::MB_OK | zel::MB_ICONQUESTION);
    EXPECT_TRUE(opened.empty());

    pane.show();
    Click(pane, "App:Minimise");
    EXPECT_TRUE(pane.isMinimized());
}
