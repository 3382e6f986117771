// The web view control with its browser module, as a screen drives it: pages from a loopback
// server and from the installation's Html folder, the events a script hears, the requests of
// trusted and untrusted frames, addresses a screen may not open, zoom, and the control without
// its module.

#include "PageServer.h"

#include "ContainerFixture.h"
#include "Gallery.h"
#include "PromptRecorder.h"
#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCtrls/special/ZelHtmlView.h"
#include "ZelHtmlView/HtmlPolicy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

using Calls = std::vector<std::pair<std::string, std::vector<std::string>>>;

bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (done()) return true;
        if (timer.elapsed() >= ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

const char kFramePage[] =
    "<html><body><iframe id='f' srcdoc='<p>inner</p>'></iframe>"
    "<script>function ask(u) { document.getElementById('f').contentWindow.location = u; }</script>"
    "</body></html>";

class HtmlView : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_root.path() / "Bin");
        std::filesystem::create_symlink(std::string(ZEL_BINARY_DIR) + "/Bin/libZelHtmlView.so",
                                        m_root.path() / "Bin" / "libZelHtmlView.so");
        m_root.Write("Config/ZelHtmlView.ini", "[TrustedOrigins]\nOrigin1=file://\nOrigin2=" +
                                                   m_server.Base().toStdString() + "\n");
        m_root.Write("Html/page.html", "<html><body style='font-size:20px'><h2>即時報價說明</h2>"
                                       "<p>本頁為安裝目錄中的說明網頁。</p></body></html>");
        m_root.Write("Html/frames.html", kFramePage);
        m_root.Write("outside.html", "<html><body>outside</body></html>");
        m_server.pages["/trusted.html"] = kFramePage;
        m_server.pages["/a,b.html"] = "<html><body>commas</body></html>";
        m_server.pages["/plain.html"] = "<html><body>plain</body></html>";
        CEnvMgr::Reset(m_root.str() + "/Bin/zeltest");
        CZelHtmlView::SetBrowserModule("ZelHtmlView");
    }
    void TearDown() override {
        m_control.reset();
        CEnvMgr::Reset();
    }

    // The control in a window of its own, as a screen makes it; the form file names the events.
    CZelHtmlView& Make(const std::string& extra = {}, bool events = true) {
        m_control = std::make_unique<CZelHtmlView>();
        m_control->SetScript(&m_script);
        ReadControl(*m_control, "<C><RECT>0,0,400,240</RECT>" +
                                    std::string(events ? "<EVENT NAME=\"NAVCOMPLETE\">OnNav</EVENT>"
                                                         "<EVENT NAME=\"BEFORENAVIGATE2\">OnReq</EVENT>"
                                                       : "") +
                                    extra + "</C>");
        m_parent.resize(400, 240);
        return *m_control;
    }
    QWebEngineView* View() const {
        return m_control && m_control->GetHwnd() ? m_control->GetHwnd()->findChild<QWebEngineView*>() : nullptr;
    }
    std::string Url() const {
        std::string url;
        m_control->GetPropA("URL", url);
        return url;
    }
    // Opens an address through URL and waits for its NAVCOMPLETE.
    // Waits for this page's own completion: a late one of the page before (a load it aborted)
    // would let the test go on in the old page.
    bool Open(const std::string& url) {
        m_script.calls.clear();
        m_control->SetPropA("URL", url);
        QString completed = QString::fromStdString(url);
        completed.replace(',', "%2C"); // as the event hands the address over
        return WaitFor([&] { return Has("OnNav", completed.toStdString()); });
    }
    bool Has(const std::string& function, const std::string& argument = {}) const {
        for (const auto& [name, arguments] : m_script.calls)
            if (name == function && (argument.empty() || (!arguments.empty() && arguments[0] == argument))) return true;
        return false;
    }
    void Run(const QString& script) { View()->page()->runJavaScript(script); }
    QString Evaluate(const QString& script) {
        QString result;
        bool done = false;
        View()->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value.toString();
            done = true;
        });
        WaitFor([&] { return done; });
        return result;
    }
    // A trusted request made after the ones a test expects nothing of: once it is heard, they
    // have been handled.
    bool Settled() {
        Run("ask('brelmont:settled')");
        return WaitFor([&] { return Has("OnReq", "brelmont:settled"); });
    }

    TempDir m_root;
    CPageServer m_server;
    CScriptRecorder m_script;
    QWidget m_parent;
    std::unique_ptr<CZelHtmlView> m_control;
};

TEST(HtmlPolicy, AddressesAndOrigins) {
    TempDir root;
    root.Write("Html/a.html", "a");
    root.Write("b.html", "b");
    const QString html = QString::fromStdString(root.str() + "/Html");
    const QString file = QUrl::fromLocalFile(QString::fromStdString(root.str())).toString();
    const struct {
        const char* address;
        bool showable;
    } addresses[] = {
        {"http://127.0.0.1:8080/x.html", true},
        {"https://example.com/", true},
        {"about:blank", true},
        {"about:srcdoc", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<p>x</p>", false},
        {"ftp://example.com/", false},
        {"brelmont:a", false},
        {"/Html/a.html", false}, // no scheme
    };
    for (const auto& a : addresses)
        EXPECT_EQ(htmlview::IsShowableAddress(QUrl(QString::fromLatin1(a.address)), html), a.showable) << a.address;
    EXPECT_TRUE(htmlview::IsShowableAddress(QUrl(file + "/Html/a.html"), html));
    EXPECT_FALSE(htmlview::IsShowableAddress(QUrl(file + "/b.html"), html));
    EXPECT_FALSE(htmlview::IsShowableAddress(QUrl(file + "/Html/../b.html"), html));
    EXPECT_FALSE(htmlview::IsShowableAddress(QUrl(file + "/Html/missing.html"), html));
    EXPECT_TRUE(htmlview::IsForeignFile(QUrl(file + "/b.html"), html));
    EXPECT_FALSE(htmlview::IsForeignFile(QUrl("http://127.0.0.1/b.html"), html));

    // The request prefix is exact and at the start.
    EXPECT_TRUE(htmlview::IsBrelmontAddress("brelmont:a,b"));
    EXPECT_FALSE(htmlview::IsBrelmontAddress("Brelmont:a"));
    EXPECT_FALSE(htmlview::IsBrelmontAddress("http://127.0.0.1/x?brelmont"));

    const std::vector<std::string> trusted = {"http://127.0.0.1:8080", "file://"};
    EXPECT_TRUE(htmlview::IsTrustedOrigin(QUrl("http://127.0.0.1:8080"), trusted));
    EXPECT_FALSE(htmlview::IsTrustedOrigin(QUrl("http://127.0.0.1:8081"), trusted));
    EXPECT_FALSE(htmlview::IsTrustedOrigin(QUrl("https://127.0.0.1:8080"), trusted));
    EXPECT_FALSE(htmlview::IsTrustedOrigin(QUrl("http://localhost:8080"), trusted));
    EXPECT_TRUE(htmlview::IsTrustedOrigin(QUrl("file:///"), trusted));
    EXPECT_FALSE(htmlview::IsTrustedOrigin(QUrl("null"), trusted));
}

TEST(HtmlZoom, WholeSixteenthsOfTheFirstWidthAndNeverBelowFiveEighths) {
    const struct {
        int width;
        double zoom;
    } cases[] = {{400, 1.0}, {600, 1.5}, {612, 1.5}, {200, 0.625}, {100, 0.625}, {425, 1.0625}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CZelHtmlView::ZoomFor(c.width, 400), c.zoom) << c.width;
}

TEST_F(HtmlView, AnAddressSetBeforeTheWindowOpensWhenTheBrowserIsReady) {
    const std::string page = m_server.Base().toStdString() + "/plain.html";
    CZelHtmlView& control = Make("<URL>" + page + "</URL>");
    EXPECT_EQ(Url(), "");
    ASSERT_TRUE(control.CreateControl(1, &m_parent));
    ASSERT_TRUE(control.HasBrowser());
    ASSERT_TRUE(WaitFor([&] { return Has("OnNav", page); })) << Url();
    EXPECT_EQ(Url(), page);

    // A second creation while the window exists makes nothing new.
    QWidget* window = control.GetHwnd();
    EXPECT_TRUE(control.CreateControl(1, &m_parent));
    EXPECT_EQ(control.GetHwnd(), window);
    EXPECT_EQ(window->findChildren<QWebEngineView*>().size(), 1);
}

TEST_F(HtmlView, CommasReachTheScriptEncodedWhileUrlKeepsThem) {
    CZelHtmlView& control = Make();
    ASSERT_TRUE(control.CreateControl(1, &m_parent));
    const std::string base = m_server.Base().toStdString();
    ASSERT_TRUE(Open(base + "/a,b.html"));
    EXPECT_TRUE(Has("OnNav", base + "/a%2Cb.html"));
    EXPECT_EQ(m_script.calls.back().second.size(), 1u);
    EXPECT_EQ(Url(), base + "/a,b.html");

    // The history methods move through the pages.
    ASSERT_TRUE(Open(base + "/plain.html"));
    m_script.calls.clear();
    control.ExecProp("GOBACK", "");
    ASSERT_TRUE(WaitFor([&] { return Has("OnNav"); }));
    EXPECT_EQ(Url(), base + "/a,b.html");
    m_script.calls.clear();
    control.ExecProp("GOFOWARD", "");
    ASSERT_TRUE(WaitFor([&] { return Has("OnNav"); }));
    EXPECT_EQ(Url(), base + "/plain.html");
}

TEST_F(HtmlView, OnlyTrustedFramesHandRequestsToTheScreenAndNoneLoads) {
    CZelHtmlView& control = Make();
    ASSERT_TRUE(control.CreateControl(1, &m_parent));
    const std::string trusted = m_server.Base().toStdString() + "/trusted.html";
    ASSERT_TRUE(Open(trusted));

    Run("ask('brelmont:a,b')");
    ASSERT_TRUE(WaitFor([&] { return Has("OnReq", "brelmont:a\tb"); }));
    EXPECT_EQ(Evaluate("document.getElementById('f').contentDocument.body.innerText"), "inner")
        << "the frame keeps its page";

    // The engine lower-cases a scheme's name before anyone sees the address.
    Run("ask('Brelmont:upper')");
    EXPECT_TRUE(WaitFor([&] { return Has("OnReq", "brelmont:upper"); }));

    // Only frames are heard: the page itself going to a request goes nowhere.
    m_script.calls.clear();
    Run("location = 'brelmont:top'");
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(Has("OnReq", "brelmont:top"));
    EXPECT_EQ(Url(), trusted);

    // The same page from an origin not on the list raises nothing, and its frame stays.
    const std::string untrusted = m_server.Base("localhost").toStdString() + "/trusted.html";
    ASSERT_TRUE(Open(untrusted));
    Run("ask('brelmont:from,elsewhere')");
    ASSERT_TRUE(Open(trusted));
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(Has("OnReq", "brelmont:from\telsewhere"));
}

TEST_F(HtmlView, WithoutAHandlerAFrameRequestIsStillBlocked) {
    CZelHtmlView& control = Make({}, false);
    ASSERT_TRUE(control.CreateControl(1, &m_parent));
    const std::string trusted = m_server.Base().toStdString() + "/trusted.html";
    control.SetPropA("URL", trusted);
    ASSERT_TRUE(WaitFor([&] { return Url() == trusted && View()->page()->isLoading() == false; }));
    Run("ask('brelmont:a')");
    Run("setTimeout(function() { document.title = 'done'; }, 300)");
    ASSERT_TRUE(WaitFor([&] { return View()->page()->title() == "done"; }));
    EXPECT_EQ(Evaluate("document.getElementById('f').contentDocument.body.innerText"), "inner");
    EXPECT_TRUE(m_script.calls.empty());
}

TEST_F(HtmlView, AddressesAScreenMayNotOpenLoadNothing) {
    CZelHtmlView& control = Make();
    ASSERT_TRUE(control.CreateControl(1, &m_parent));
    const std::string plain = m_server.Base().toStdString() + "/plain.html";
    ASSERT_TRUE(Open(plain));
    m_script.calls.clear();
    const std::string outside = QUrl::fromLocalFile(QString::fromStdString(m_root.str() + "/outside.html")).toString().toStdString();
    for (const std::string& refused : {std::string("javascript:document.title='x'"), outside,
                                       std::string("data:text/html,<p>x</p>")})
        control.SetPropA("URL", refused);
    // A page of the Html folder opens; nothing of the refused ones came before it.
    const std::string local = QUrl::fromLocalFile(QString::fromStdString(m_root.str() + "/Html/page.html")).toString().toStdString();
    control.SetPropA("URL", local);
    ASSERT_TRUE(WaitFor([&] { return Has("OnNav"); }));
    ASSERT_EQ(m_script.calls.size(), 1u);
    EXPECT_EQ(m_script.calls[0].second, std::vector<std::string>{local});
    EXPECT_NE(View()->page()->title(), "x");
}

TEST_F(HtmlView, TheInstallationsOwnPagesShowAndAreTrusted) {
    CZelHtmlView& control = Make();
    ASSERT_TRUE(control.CreateControl(1, &m_parent));
    m_parent.show();
    const QString html = QUrl::fromLocalFile(QString::fromStdString(m_root.str() + "/Html")).toString();
    ASSERT_TRUE(Open((html + "/page.html").toStdString()));
    ASSERT_TRUE(WaitFor([&] { return Evaluate("document.readyState") == "complete"; }));
    // Painting follows the load on the engine's own schedule.
    QElapsedTimer settle;
    settle.start();
    WaitFor([&] { return settle.elapsed() > 1000; });
    SaveGalleryWidget("ZelHtmlView", m_parent);

    ASSERT_TRUE(Open((html + "/frames.html").toStdString()));
    Run("ask('brelmont:local,page')");
    EXPECT_TRUE(WaitFor([&] { return Has("OnReq", "brelmont:local\tpage"); }));

    // What such a page fetches from the network or from other files is refused.
    for (const QString& address : {m_server.Base() + "/plain.html", html + "/page.html"}) {
        const QString title = Evaluate("document.title = 'waiting'");
        ASSERT_EQ(title, "waiting");
        Run("fetch('" + address + "', {mode: 'no-cors'}).then(function() { document.title = 'read'; },"
            " function() { document.title = 'refused'; })");
        QString outcome;
        ASSERT_TRUE(WaitFor([&] { return (outcome = Evaluate("document.title")) != "waiting"; }));
        EXPECT_EQ(outcome, "refused") << address.toStdString();
    }
}

TEST_F(HtmlView, ZoomFollowsTheWidthUnlessTurnedOff) {
    CZelHtmlView& control = Make();
    ASSERT_TRUE(control.CreateControl(1, &m_parent));
    control.SetPropA("WIDTH", "600");
    EXPECT_DOUBLE_EQ(View()->zoomFactor(), 1.5);
    control.SetPropA("WIDTH", "200");
    EXPECT_DOUBLE_EQ(View()->zoomFactor(), 0.625);
    control.SetPropA("AUTOZOOM", "0");
    control.SetPropA("WIDTH", "800");
    EXPECT_DOUBLE_EQ(View()->zoomFactor(), 0.625);
}

TEST_F(HtmlView, AControlMadeWithoutWidthNeverZooms) {
    CZelHtmlView& control = Make();
    ReadControl(control, "<C><RECT>0,0,0,240</RECT></C>");
    ASSERT_TRUE(control.CreateControl(1, &m_parent));
    ASSERT_TRUE(control.HasBrowser());
    control.SetPropA("WIDTH", "600");
    EXPECT_DOUBLE_EQ(View()->zoomFactor(), 1.0);
}

TEST_F(HtmlView, WithoutItsModuleTheControlIsAnEmptyWindowThatSaysWhy) {
    PromptRecorder prompts;
    CZelHtmlView::SetBrowserModule("ZelNoSuchBrowser");
    CZelHtmlView& control = Make("<URL>" + m_server.Base().toStdString() + "/plain.html</URL>");
    ASSERT_TRUE(control.CreateControl(1, &m_parent));
    ASSERT_NE(control.GetHwnd(), nullptr);
    EXPECT_FALSE(control.HasBrowser());
    EXPECT_EQ(View(), nullptr);
    for (const char* method : {"GOBACK", "GOFOWARD", "RELOAD", "STOP"})
        control.ExecProp(method, "");
    control.SetPropA("URL", m_server.Base().toStdString() + "/a,b.html");
    EXPECT_EQ(Url(), "");
    ASSERT_EQ(prompts.prompts.size(), 1u);
    const std::string text = CUtilLib::ANSItoUTF8(prompts.prompts[0].text);
    EXPECT_NE(text.find("瀏覽器元件無法載入"), std::string::npos) << text;
    EXPECT_NE(text.find("ZelNoSuchBrowser"), std::string::npos) << text;
    EXPECT_TRUE(m_script.calls.empty());
    CZelHtmlView::SetBrowserModule("ZelHtmlView");
}

// As root the engine starts only with its sandbox off; otherwise the window stays empty and the
// box gives the remedy.
TEST_F(HtmlView, AsRootWithTheSandboxOnTheBoxGivesTheRemedy) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root meets the sandbox's refusal";
    const std::string sandbox =
        std::getenv("QTWEBENGINE_DISABLE_SANDBOX") ? std::getenv("QTWEBENGINE_DISABLE_SANDBOX") : "";
    const std::string flags =
        std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    PromptRecorder prompts;
    CZelHtmlView& control = Make("<URL>" + m_server.Base().toStdString() + "/plain.html</URL>");
    const bool created = control.CreateControl(1, &m_parent);
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox.c_str(), 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
    ASSERT_TRUE(created);
    EXPECT_FALSE(control.HasBrowser());
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_NE(CUtilLib::ANSItoUTF8(prompts.prompts[0].text)
                  .find("以一般使用者身分執行，或設定 QTWEBENGINE_DISABLE_SANDBOX=1"),
              std::string::npos);
    m_control.reset();
    // With the sandbox off again the next web view has its browser.
    PromptRecorder later;
    CZelHtmlView& again = Make();
    ASSERT_TRUE(again.CreateControl(1, &m_parent));
    EXPECT_TRUE(again.HasBrowser());
    EXPECT_TRUE(later.prompts.empty());
}

// A screen with a web view opens and closes twice in one process.
TEST_F(HtmlView, OpensAndClosesTwice) {
    for (int round = 0; round < 2; ++round) {
        auto parent = std::make_unique<QWidget>();
        CZelHtmlView& control = Make();
        ASSERT_TRUE(control.CreateControl(1, parent.get()));
        ASSERT_TRUE(Open(m_server.Base().toStdString() + "/plain.html")) << round;
        m_control.reset();
        parent.reset();
    }
}

} // namespace
