// A screen with a web view, as the screen runtime builds it from its form file through the
// shipped control registry: it opens its page, tells its script, and closes; twice in one
// process, as a user opens the same screen again.

#include "PageServer.h"

#include "FormFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <fstream>

namespace {

class HtmlViewForm : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        std::filesystem::create_symlink(std::string(ZEL_BINARY_DIR) + "/Bin/libZelHtmlView.so",
                                        m_root.path() / "Bin" / "libZelHtmlView.so");
        m_server.pages["/news,1.html"] = "<html><body>news</body></html>";
    }
    bool Heard(const std::string& call) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            if (std::find(m_script.calls.begin(), m_script.calls.end(), call) != m_script.calls.end()) return true;
            if (timer.elapsed() > 30000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    CPageServer m_server;
};

TEST_F(HtmlViewForm, AScreenWithAWebViewOpensItsPageAndClosesTwice) {
    const std::string page = m_server.Base().toStdString() + "/news,1.html";
    std::filesystem::create_directories(m_root.path() / "Form");
    std::ofstream(m_root.path() / "Form" / "Web.XML")
        << "<FORM NAME='Web'><RECT>0,0,400,240</RECT>"
           "<CONTROL TYPE='ZelHtmlView' NAME='Page'><RECT>0,0,400,240</RECT><URL>" << page
        << "</URL><EVENT NAME='NAVCOMPLETE'>OnNav</EVENT></CONTROL></FORM>";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_script.calls.clear();
        CZelForm& form = MakeForm();
        form.SetFileName((m_root.path() / "Form" / "Web.XML").string());
        form.SetTestRunMode(1);
        ASSERT_EQ(form.Open(0), 1);
        IZelControl* control = form.GetControl("Page");
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetControlClass(), "ZelHtmlView");
        ASSERT_NE(control->GetHwnd(), nullptr);
        EXPECT_TRUE(Heard("OnNav(" + m_server.Base().toStdString() + "/news%2C1.html)"));
        std::string url;
        control->GetPropA("URL", url);
        EXPECT_EQ(url, page);
        m_form.reset();
    }
    EXPECT_TRUE(m_prompts.prompts.empty());
}

} // namespace
