// Commands of the main window's menus, the menu item kinds and the fixed bar toggles, driven as
// the menus and tool bars send them: WM_COMMAND to the main window.
#include "MainWindowFixture.h"

#include "Main/diag/TestChannel.h"
#include "Main/diag/TestChannelPath.h"

#include "IZelMenu.h"
#include "IZelReplaceMgr.h"
#include "IZelToolBar.h"

#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTimer>
#include <QXmlStreamReader>
#include <QDesktopServices>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <set>

namespace {

// Receives the addresses that the shell items open.
class UrlSink : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.push_back(url); }
};

class MainCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, &urls, "open");
    }
    void TearDown() override {
        for (const char* scheme : {"file", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
        MainWindowTest::TearDown();
    }
    // The shipped menu with a menu of test items: (code, kind, file) each.
    void AddMenuItems(const std::vector<std::array<std::string, 3>>& items) {
        const fs::path path = m_root.path() / "Data/ZelMenu.xml";
        std::string menu = ReadFile(path);
        std::string nodes = "<NODE TYPE=\"FORM\" DISP=\"Y\" GRADE=\"7FFFFFFF\" NAME=\"T\">";
        for (auto [code, kind, file] : items) {
            for (size_t at = file.find('"'); at != std::string::npos; at = file.find('"', at + 6))
                file.replace(at, 1, "&quot;");
            nodes += "<NODE TRCODE=\"" + code + "\" TYPE=\"" + kind +
                     "\" DISP=\"Y\" GRADE=\"7FFFFFFF\" FILE=\"" + file + "\">" + code + "</NODE>";
        }
        nodes += "</NODE>";
        menu.insert(menu.rfind("</ZELMENU>"), nodes);
        std::ofstream(path) << menu;
    }
    int64_t Command(int id) { return CWinMsg::SendMessage(m_frame->GetHwnd(), zel::WM_COMMAND, id); }
    void Run(const std::string& code) {
        ZelMenu* node = m_frame->GetMainFrame()->GetMainMenu()->GetMenuItemByCode(code);
        ASSERT_NE(node, nullptr) << code;
        Command(node->m_nID);
        Flush();
    }
    fs::path Bin() const { return m_root.path() / "Bin"; }

    UrlSink urls;
};

TEST_F(MainCommandsTest, NamedCommandsMatchExactlyAndPrintNeedsAScreen) {
    AddMenuItems({{"F001", "FUNC", "Connect"},
                  {"F002", "FUNC", "connect"},
                  {"F003", "FUNC", "Print"},
                  {"F004", "FUNC", "NoSuchCommand"},
                  {"F005", "FUNC", "CloseAll"}});
    StartPeer();
    Login();
    Flush();
    ASSERT_FALSE(OpenCodes().empty());
    const size_t registered = PeerCount("register");
    Run("F002");
    Run("F004");
    Pump(300);
    EXPECT_EQ(PeerCount("register"), registered);
    EXPECT_FALSE(m_frame->IsRegistering());
    EXPECT_TRUE(prompts.empty()) << prompts.front();

    Run("F001");
    EXPECT_TRUE(WaitFor([&] { return PeerCount("register") > registered; }));

    Run("F005");
    EXPECT_TRUE(OpenCodes().empty());
    Run("F003");
    DropModuleReports();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], Big5("請選擇欲列印的畫面"));
}

// What the shipped menus and tool bar offer is there: each screen's form ships, each named command
// runs something and each module item names a module that is built.
TEST_F(MainCommandsTest, ShippedMenusAndToolBarOfferOnlyWhatShips) {
    const fs::path data = fs::path(ZEL_SOURCE_DIR) / "installation/Data";
    const fs::path forms = fs::path(ZEL_SOURCE_DIR) / "installation/Form";
    CMainFrame frame;
    std::set<std::string> menuCodes;
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string file = entry.path().filename().string();
        if (!file.starts_with("ZelMenu")) continue;
        QFile xml(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << file;
        QXmlStreamReader reader(&xml);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("NODE"))
                continue;
            const auto attributes = reader.attributes();
            const std::string code = attributes.value("TRCODE").toString().toStdString();
            const std::string kind = attributes.value("TYPE").toString().toStdString();
            const std::string name = attributes.value("FILE").toString().toStdString();
            SCOPED_TRACE(file + " " + code);
            if (code.empty()) continue; // a group or a separator
            if (file == "ZelMenu.xml") menuCodes.insert(code);
            if (kind == "FORM") EXPECT_TRUE(fs::exists(forms / name));
            if (kind == "FUNC") EXPECT_TRUE(frame.NamedCommand(name));
            if (kind == "DLL") EXPECT_TRUE(fs::exists(fs::path(ZEL_BINARY_DIR) / "Bin" / ("lib" + name + ".so")));
        }
        EXPECT_FALSE(reader.hasError()) << file << " " << reader.errorString().toStdString();
    }
    // The main bar and the virtual-screen bar run their buttons through the main menu's items.
    for (const char* file : {"ZelTrBar.xml", "ZelToolBarVS.xml"}) {
        QFile bar(QString::fromStdString((data / file).string()));
        ASSERT_TRUE(bar.open(QIODevice::ReadOnly)) << file;
        QXmlStreamReader reader(&bar);
        int buttons = 0;
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.attributes().hasAttribute("TRCODE")) {
                ++buttons;
                EXPECT_TRUE(menuCodes.count(reader.attributes().value("TRCODE").toString().toStdString()))
                    << file << " " << reader.attributes().value("NAME").toString().toStdString();
            }
        EXPECT_GT(buttons, 0) << file;
    }
}

// A screen whose form is neither installed nor listed for download is named as not provided, and
// no frame opens, not even behind the message; so is a screen of the client's own commands.
TEST_F(MainCommandsTest, AScreenThatDoesNotShipSaysSoAndOpensNoFrame) {
    AddMenuItems({{"5999", "FORM", "5999.xml"}});
    StartPeer();
    Login();
    Flush();
    const qsizetype frames = m_frame->MdiArea()->subWindowList().size();
    std::vector<qsizetype> framesWhileTold;
    onPrompt = [&](const std::string&) { framesWhileTold.push_back(m_frame->MdiArea()->subWindowList().size()); };
    prompts.clear();
    Run("5999");
    Command(ID_DISCLAIMER);
    Flush();
    EXPECT_EQ(prompts, (std::vector<std::string>{Big5("畫面 5999 尚未提供"), Big5("畫面 1398 尚未提供")}));
    EXPECT_EQ(framesWhileTold, (std::vector<qsizetype>{frames, frames}));
    EXPECT_EQ(m_frame->MdiArea()->subWindowList().size(), frames);
}

TEST_F(MainCommandsTest, ExecRunsOnlyProgramsOfBinWithPlainArguments) {
    // A program of Bin that writes its arguments, one a line.
    const fs::path out = m_root.path() / "args.txt";
    const fs::path tool = Bin() / "argtool";
    std::ofstream(tool) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << out.string() << "'\n";
    fs::permissions(tool, fs::perms::owner_all);
    AddMenuItems({{"E001", "EXEC", "$ZELBIN/argtool \"two words\" a;touch${IFS}x"},
                  {"E002", "EXEC", "$ZELBIN/NoSuchProgram.exe"},
                  {"E003", "EXEC", "/bin/sh -c true"},
                  {"E004", "EXEC", "$ZELHOME/Bin/../Data/argtool"}});
    StartPeer();
    Login();
    Run("E001");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(out) && fs::file_size(out) > 0; }));
    Pump(100);
    EXPECT_EQ(ReadFile(out), "two words\na;touch${IFS}x\n");
    EXPECT_TRUE(prompts.empty()) << prompts.front();

    for (const char* code : {"E002", "E003", "E004"}) {
        prompts.clear();
        Run(code);
        ASSERT_EQ(prompts.size(), 1u) << code;
        EXPECT_EQ(prompts[0], "The specified file was not found.") << code;
    }
}

TEST_F(MainCommandsTest, ShellOpensAddressesAndFilesOfTheInstallationOnly) {
    std::ofstream(Bin() / "x.pdf") << "%PDF";
    AddMenuItems({{"S001", "SHELL", "$ZELBIN/x.pdf"},
                  {"S002", "SHELL", "https://example.com/help"},
                  {"S003", "SHELL", "/etc/hostname"},
                  {"S004", "SHELL", "$ZELHOME/../outside.pdf"},
                  {"S005", "SHELL", "javascript:alert(1)"}});
    StartPeer();
    Login();
    Run("S001");
    Run("S002");
    ASSERT_EQ(urls.opened.size(), 2u);
    EXPECT_EQ(urls.opened[0],
              QUrl::fromLocalFile(QString::fromStdString(fs::canonical(Bin() / "x.pdf").string())));
    EXPECT_EQ(urls.opened[1], QUrl("https://example.com/help"));
    EXPECT_TRUE(prompts.empty()) << prompts.front();

    for (const char* code : {"S003", "S004", "S005"}) {
        prompts.clear();
        Run(code);
        EXPECT_EQ(prompts.size(), 1u) << code;
    }
    EXPECT_EQ(urls.opened.size(), 2u);
}

TEST_F(MainCommandsTest, EachBarCommandIsCheckedExactlyWhileItsBarIsVisible) {
    StartPeer();
    Login();
    struct Bar {
        int id;
        QWidget* bar;
    };
    const Bar bars[] = {
        {ID_VIEW_TOOLBAR, m_frame->GetToolBarWnd(0)},    {ID_VIEW_QUICKBAR, m_frame->GetToolBarWnd(1)},
        {ID_VIEW_VSCREENBAR, m_frame->GetToolBarWnd(2)}, {ID_VIEW_URLBAR, m_frame->GetToolBarWnd(3)},
        {ID_VIEW_CTIBAR, m_frame->GetToolBarWnd(4)},     {ID_VIEW_STATUS_BAR, m_frame->StatusBar()},
        {ID_VIEW_ACTTABBAR, m_frame->GetActTabBar()},    {ID_VIEW_DLGBAR, m_frame->GetDlgBar()}};
    // A ticked bar shows: a strip across the window at least a line of text high, not a bar
    // sized to nothing or cut away by the rebar.
    const auto shows = [](QWidget* bar) {
        const QRect seen = bar->visibleRegion().boundingRect();
        return bar->isVisible() && seen.width() >= 100 && seen.height() >= 14;
    };
    for (const Bar& entry : bars) {
        ASSERT_NE(entry.bar, nullptr) << entry.id;
        QAction* action = m_frame->GetCommandAction(entry.id);
        ASSERT_NE(action, nullptr) << entry.id;
        for (int round = 0; round < 2; ++round) {
            const bool before = entry.bar->isVisibleTo(m_frame.get());
            EXPECT_EQ(action->isChecked(), before) << entry.id;
            Command(entry.id);
            Flush();
            EXPECT_NE(entry.bar->isVisibleTo(m_frame.get()), before) << entry.id;
            EXPECT_EQ(action->isChecked(), !before) << entry.id;
            if (action->isChecked())
                EXPECT_TRUE(shows(entry.bar)) << entry.id << " " << entry.bar->visibleRegion().boundingRect().width()
                                              << "x" << entry.bar->visibleRegion().boundingRect().height();
        }
    }
}

// 前往 beside the address box opens what the box holds, and with nothing typed says that an
// address is wanted.
TEST_F(MainCommandsTest, GoOpensWhatTheAddressBoxHolds) {
    StartPeer();
    Login();
    Flush();
    QToolBar* bar = m_frame->GetToolBarWnd(3);
    IZelToolBar* module = m_frame->GetMainFrame()->GetToolBar(3);
    ASSERT_TRUE(bar && module);
    auto* box = bar->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    QAction* go = nullptr;
    for (QAction* action : bar->actions())
        if (ZelToolBar* item = module->GetButtonInfo(action->data().toInt()); item && item->m_strName == Big5("前往"))
            go = action;
    ASSERT_NE(go, nullptr);
    for (const char* typed : {"", "   "}) {
        prompts.clear();
        box->setEditText(typed);
        go->trigger();
        Flush();
        EXPECT_EQ(prompts, std::vector<std::string>{Big5("請輸入網址")}) << "'" << typed << "'";
    }
    prompts.clear();
    box->setEditText("1101");
    go->trigger();
    Flush();
    DropModuleReports();
    EXPECT_TRUE(prompts.empty()) << prompts.front();
    const std::vector<std::string> open = OpenCodes();
    EXPECT_EQ(std::count(open.begin(), open.end(), "1101"), 1) << "the box's screen opened";
}

TEST_F(MainCommandsTest, FullScreenWhileScreensAreOnTheDesktopOnlyTells) {
    StartPeer();
    Login();
    const QRect before = m_frame->geometry();
    m_frame->GetReplaceMgr()->SetReplace(1);
    ASSERT_TRUE(m_frame->GetReplaceMgr()->IsRunReplace());
    Command(ID_VIEW_FULLSCREEN);
    Flush();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], Big5("請在全螢幕狀態下，勾選或取消獨立顯示界面功能"));
    EXPECT_FALSE(m_frame->IsFullScreen());
    EXPECT_EQ(m_frame->geometry(), before);

    m_frame->GetReplaceMgr()->SetReplace(0);
    QWidget* status = m_frame->StatusBar();
    const bool statusShown = status->isVisibleTo(m_frame.get());
    Command(ID_VIEW_FULLSCREEN);
    Flush();
    EXPECT_TRUE(m_frame->IsFullScreen());
    EXPECT_TRUE(m_frame->GetCommandAction(ID_VIEW_FULLSCREEN)->isChecked());
    EXPECT_FALSE(status->isVisibleTo(m_frame.get()));
    Command(ID_VIEW_FULLSCREEN);
    Flush();
    EXPECT_FALSE(m_frame->IsFullScreen());
    EXPECT_EQ(status->isVisibleTo(m_frame.get()), statusShown);
    EXPECT_EQ(m_frame->geometry(), before);
}

} // namespace

#include "MainCommandsTest.moc"

TEST_F(MainCommandsTest, TestChannelCallerThatGivesUpDuringABoxLeavesTheClientServing) {
    AddMenuItems({{"5999", "FORM", "5999.xml"}});
    StartPeer();
    Login();
    Flush();
    CTestChannel channel(*m_frame);
    ASSERT_TRUE(channel.Listen());
    const QString path = QString::fromStdString(TestChannelSocket(CEnvMgr::GetMainDir()));
    QLocalSocket caller;
    caller.connectToServer(path);
    ASSERT_TRUE(caller.waitForConnected(5000));
    // The box of the missing screen runs its own loop, as a message box does; the caller gives up
    // meanwhile and the channel's end of the connection goes away inside that loop.
    bool boxShown = false, callerGone = false;
    onPrompt = [&](const std::string&) {
        boxShown = true;
        caller.abort();
        // A box of the platform's, closed by its user once the caller is gone.
        QMessageBox box;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (channel.findChildren<QLocalSocket*>().empty()) box.accept();
        });
        poll.start(10);
        QTimer::singleShot(30000, &box, &QDialog::reject);
        box.exec();
        callerGone = channel.findChildren<QLocalSocket*>().empty();
    };
    caller.write("open 5999\n");
    caller.flush();
    ASSERT_TRUE(WaitFor([&] { return boxShown; }, 30000));
    onPrompt = nullptr;
    EXPECT_TRUE(callerGone);
    Flush();

    // The client lives on and answers the next caller.
    QLocalSocket next;
    next.connectToServer(path);
    ASSERT_TRUE(next.waitForConnected(5000));
    next.write("caption 9999\n");
    next.flush();
    ASSERT_TRUE(WaitFor([&] { return next.canReadLine(); }, 30000));
    EXPECT_TRUE(next.readLine().startsWith("err"));
}
