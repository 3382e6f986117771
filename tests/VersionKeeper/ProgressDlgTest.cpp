#include "VersionKeeper/ProgressDlg.h"
#include "Gallery.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

class ProgressDlgTest : public ::testing::Test {
protected:
    QLabel* Label(int id) { return m_dlg.findChild<QLabel*>(QString::number(id)); }
    QProgressBar* Bar(int id) { return m_dlg.findChild<QProgressBar*>(QString::number(id)); }
    QPushButton* Button(int id) { return m_dlg.findChild<QPushButton*>(QString::number(id)); }

    std::vector<CMsg> m_actions;
    CMsgWindow m_owner{[this](const CMsg& msg) -> int64_t {
        m_actions.push_back(msg);
        return 0;
    }};
    CProgressDlg m_dlg{m_owner.GetHwnd()};
};

TEST_F(ProgressDlgTest, StartsHiddenWithRetryDisabledAndEmptyCounters) {
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.windowTitle(), QString::fromUtf8("版本管理"));
    EXPECT_FALSE(Button(CProgressDlg::IDC_RETRY)->isEnabled());
    EXPECT_TRUE(Button(CProgressDlg::IDC_CANCEL)->isEnabled());
    EXPECT_EQ(Label(CProgressDlg::IDC_COUNTER)->text(), "");
    EXPECT_EQ(Label(CProgressDlg::IDC_SECOND)->text(), "");
}

TEST_F(ProgressDlgTest, DownloadDrivesTextsAndBars) {
    m_dlg.SetFileCount(3);
    EXPECT_EQ(Label(CProgressDlg::IDC_COUNTER)->text(), " 0 / 3");
    m_dlg.SetFileName("a.gz.txt");
    EXPECT_EQ(Label(CProgressDlg::IDC_FILE_NAME)->text(), "a.gz.txt");
    m_dlg.SetFileName("smast.dat.gz");
    EXPECT_EQ(Label(CProgressDlg::IDC_FILE_NAME)->text(), "smast.dat");

    QProgressBar* file = Bar(CProgressDlg::IDC_FILE_BAR);
    m_dlg.SetTotal(300);
    m_dlg.AddReceived(100);
    EXPECT_EQ(file->value(), 33);
    m_dlg.AddReceived(150);
    EXPECT_EQ(file->value(), 83);
    m_dlg.AddReceived(400); // more than announced: stops at 100
    EXPECT_EQ(file->value(), 100);
    m_dlg.SetTotal(0);
    EXPECT_EQ(file->value(), 0);
    m_dlg.AddReceived(1); // a total of 0 is complete once anything arrived
    EXPECT_EQ(file->value(), 100);
    m_dlg.SetTotal(2000000000); // large files: no overflow of the percentage
    m_dlg.AddReceived(1000000000);
    EXPECT_EQ(file->value(), 50);

    m_dlg.NextFile();
    m_dlg.NextFile();
    EXPECT_EQ(Label(CProgressDlg::IDC_COUNTER)->text(), " 2 / 3");
    EXPECT_EQ(Bar(CProgressDlg::IDC_ALL_BAR)->value(), 2);
    // A second pass keeps the position of the first.
    m_dlg.SetFileCount(5);
    EXPECT_EQ(Label(CProgressDlg::IDC_COUNTER)->text(), " 2 / 5");
    EXPECT_EQ(Bar(CProgressDlg::IDC_ALL_BAR)->maximum(), 5);

    m_dlg.SetStatus("\xA4\x55\xB8\xFC\xC0\xC9\xAE\xD7\xA4\xA4...."); // Big5 "下載檔案中...."
    EXPECT_EQ(Label(CProgressDlg::IDC_STATUS)->text(), QString::fromUtf8("下載檔案中...."));
    m_dlg.show();
    SaveGalleryWidget("ProgressDlg-download", m_dlg);
}

TEST_F(ProgressDlgTest, RetryGreysAtOnceUntilTheNextFailureOffersIt) {
    QPushButton* retry = Button(CProgressDlg::IDC_RETRY);
    m_dlg.EnableButton("RETRY", true);
    m_dlg.SetStatus(
        "\xA5\x44\xBE\xF7\xB5\x4C\xA6\x5E\xC0\xB3!\xBD\xD0\xAB\xF6\xAD\xAB\xB8\xD5\xA9\xCE\xA8\xFA\xAE\xF8.");
    m_dlg.show();
    SaveGalleryWidget("ProgressDlg-retry", m_dlg);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_FALSE(retry->isEnabled());
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_EQ(m_actions.size(), 1u);
    EXPECT_EQ(m_actions[0].message, UM_PROGRESS_ACTION);
    EXPECT_EQ(m_actions[0].wParam, 0u);
    EXPECT_EQ(m_actions[0].lParam, CProgressDlg::kActionRetry);
    m_dlg.EnableButton("retry", true);
    EXPECT_TRUE(retry->isEnabled());
    m_dlg.EnableButton("other", false);
    EXPECT_TRUE(retry->isEnabled());
}

TEST_F(ProgressDlgTest, CancelEscAndCloseSendOneActionAndKeepTheWindow) {
    m_dlg.show();
    QTest::mouseClick(Button(CProgressDlg::IDC_CANCEL), Qt::LeftButton);
    QTest::keyClick(&m_dlg, Qt::Key_Escape);
    m_dlg.close();
    EXPECT_TRUE(m_dlg.isVisible());
    EXPECT_FALSE(Button(CProgressDlg::IDC_CANCEL)->isEnabled());
    ASSERT_EQ(m_actions.size(), 1u);
    EXPECT_EQ(m_actions[0].lParam, CProgressDlg::kActionCancel);

    // Before installing the keeper disables Cancel itself: closing then sends nothing.
    CProgressDlg other(m_owner.GetHwnd());
    other.show();
    other.EnableButton("Cancel", false);
    other.close();
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(m_actions.size(), 1u);
}

} // namespace
