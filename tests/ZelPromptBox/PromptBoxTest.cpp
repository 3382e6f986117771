#include "ZelPromptBox/PromptBox.h"

#include "ZelCommon/system/Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PromptBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "PromptBoxTests";
        static char* argv[] = {name, nullptr};
        s_app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete s_app;
        s_app = nullptr;
    }
    // Clicks the button of the box that is shown next.
    static void ClickWhenShown(QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->button(button)->click();
        });
    }
    static QApplication* s_app;
};
QApplication* PromptBoxTest::s_app = nullptr;

TEST_F(PromptBoxTest, FlagsGiveTheButtonsAndIcon) {
    struct Case {
        uint32_t flags;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton escape; // the answer of the box closed by its user
    };
    const Case cases[] = {
        {zel::MB_OK, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok},
        {zel::MB_OKCANCEL | zel::MB_ICONWARNING, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning,
         QMessageBox::Cancel},
        {zel::MB_YESNO | zel::MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         QMessageBox::No},
        {zel::MB_YESNOCANCEL | zel::MB_ICONINFORMATION,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Information,
         QMessageBox::Cancel},
        {zel::MB_ABORTRETRYIGNORE | zel::MB_ICONERROR,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Critical,
         QMessageBox::NoButton},
        {zel::MB_RETRYCANCEL, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::NoIcon,
         QMessageBox::Cancel},
    };
    for (const Case& c : cases) {
        auto box = CPromptBox::Make("text", "caption", c.flags);
        EXPECT_EQ(box->standardButtons(), c.buttons) << c.flags;
        EXPECT_EQ(box->icon(), c.icon) << c.flags;
        EXPECT_EQ(box->escapeButton(), box->button(c.escape)) << c.flags;
    }
}

TEST_F(PromptBoxTest, LongDetailIsCutAndTheReasonLineKept) {
    struct Case {
        std::string text;
        const char* first;
        const char* last;
        const char* what;
    };
    std::string traceback = "Traceback (most recent call last):\n";
    for (int i = 0; i < 500; ++i)
        traceback += "  File \"MapEvent0.py\", line " + std::to_string(i) + ", in f\n";
    traceback += "RecursionError: maximum recursion depth exceeded\n";
    const Case cases[] = {
        {traceback, "Traceback (most recent call last):", "RecursionError: maximum recursion depth exceeded",
         "a long traceback keeps its head and its error"},
        {"Error=XML_ELEMENT_DEPTH_EXCEEDED\n" + std::string(20000, '<'), "Error=XML_ELEMENT_DEPTH_EXCEEDED",
         nullptr, "a long line after the reason is cut"},
    };
    for (const Case& c : cases) {
        const QString shown = CPromptBox::Make(c.text, "Runtime Error : 2103", zel::MB_OK)->text();
        EXPECT_LT(shown.size(), 3000) << c.what;
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.first))) << c.what;
        if (c.last) EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.last))) << c.what;
    }
    // A short text is shown as it is.
    EXPECT_EQ(CPromptBox::Make("one\ntwo", {}, zel::MB_OK)->text(), QString::fromUtf8("one\ntwo"));
}

TEST_F(PromptBoxTest, TheInstalledHandlerShowsBig5TextAndReturnsTheChosenButton) {
    auto box = CPromptBox::Make("\xBD\x54\xA9\x77\xAD\x6E\xC3\xF6\xB3\xAC\xB5\x7B\xA6\xA1\xB6\xDC?", "\xC3\xF6\xB3\xAC",
                                zel::MB_YESNO);
    EXPECT_EQ(box->text(), QString::fromUtf8("確定要關閉程式嗎?"));
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("關閉"));
    // A designed text that Big5 cannot hold comes as UTF-8 and says so.
    auto korean = CPromptBox::Make("해당쿼리가 존재하지 않음.", {}, zel::MB_OK | zel::MB_UTF8TEXT);
    EXPECT_EQ(korean->text(), QString::fromUtf8("해당쿼리가 존재하지 않음."));
    EXPECT_EQ(korean->standardButtons(), QMessageBox::Ok);

    CPromptBox::Install();
    ClickWhenShown(QMessageBox::No);
    EXPECT_EQ(CPrompt::Show("q", "c", zel::MB_YESNO | zel::MB_ICONQUESTION), zel::IDNO);
    ClickWhenShown(QMessageBox::Retry);
    EXPECT_EQ(CPrompt::Show("q", "c", zel::MB_ABORTRETRYIGNORE), zel::IDRETRY);
    ClickWhenShown(QMessageBox::Ok);
    EXPECT_EQ(CPrompt::Show("The specified file was not found."), zel::IDOK);
    CPrompt::SetHandler({});
}

TEST_F(PromptBoxTest, InstallGivesQtsOwnTextsInTraditionalChinese) {
    CPromptBox::Install();
    auto box = CPromptBox::Make("q", "c", zel::MB_YESNO);
    box->show();
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QString::fromUtf8("是(&Y)"));
    EXPECT_EQ(box->button(QMessageBox::No)->text(), QString::fromUtf8("否(&N)"));
    // A file dialog that names no title of its own: Qt's "Open" and its buttons.
    QFileDialog files(nullptr);
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    EXPECT_EQ(files.labelText(QFileDialog::Accept), QString::fromUtf8("開啟(&O)"));
    EXPECT_EQ(files.labelText(QFileDialog::Reject), QString::fromUtf8("取消"));
    CPrompt::SetHandler({});
}

}  // namespace
