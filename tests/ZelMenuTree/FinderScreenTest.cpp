// Screen 0098 as shipped, run by the script engine on the form main frame with the shipped main
// menu: a search from the box lists and selects the matches, a double click on a screen opens it
// through the main program. The picture goes to the gallery.
#define QTEST_QPA_MOUSE_HANDLING
#include "ScriptFixture.h"

#include "IZelControl.h"
#include "IZelForm.h"
#include "IZelMenu.h"
#include "MainProcDouble.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTreeWidget>

namespace {

class OpeningProc : public CMainProcDouble {
public:
    IZelForm* OpenScreen(const std::string& code, const std::vector<std::string>*, int) override {
        opened.push_back(code);
        return nullptr;
    }
    std::vector<std::string> opened;
};

// The screen's window: paints the form's windowless controls under its child windows.
class FormHost : public QWidget {
public:
    IZelForm* form = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (form) form->OnDraw(&painter);
    }
};

class FinderScreen : public ScriptTest {
protected:
    static void SetUpTestSuite() {
        ScriptTest::SetUpTestSuite();
        std::filesystem::copy_file(std::string(ZEL_SOURCE_DIR) + "/installation/Data/ZelMenu.xml",
                                   Root() / "Data" / "ZelMenu.xml");
        std::filesystem::create_directories(Root() / "Image");
        std::filesystem::copy_file(std::string(ZEL_SOURCE_DIR) + "/installation/Image/MenuIcon.bmp",
                                   Root() / "Image" / "MenuIcon.bmp");
        s_frame->SetMainWindow(&s_proc);
        s_frame->OpenMainMenu(nullptr, "ZelMenu.xml");
        // A demo user's rights (370): every screen of the shipped menu but the checks.
        static constexpr uint32_t kRights[4] = {0x00120008, 0, 0, 0};
        if (IZelMenu* menu = s_frame->GetMainMenu()) menu->SetUserRight(kRights, 1);
    }
    void SetUp() override {
        ScriptTest::SetUp();
        m_host = std::make_unique<FormHost>();
        m_host->resize(360, 440);
        s_proc.opened.clear();
    }

    Screen Load() {
        const Screen screen =
            Open(CUtilLib::UTF8toANSI(ReadFile(std::string(ZEL_SOURCE_DIR) + "/installation/Form/0098.xml").c_str()));
        static_cast<FormHost*>(m_host.get())->form = screen.form;
        screen.form->RunOnLoad();
        m_host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        return screen;
    }
    static std::string Property(IZelForm* form, const std::string& path) {
        std::string value;
        form->GetProperty(path, value);
        return CUtilLib::ANSItoUTF8(value);
    }
    template <class Window> static Window* WindowOf(IZelForm* form, const char* name) {
        IZelControl* control = form->GetControl(name);
        return control ? qobject_cast<Window*>(control->GetHwnd()) : nullptr;
    }

    static inline OpeningProc s_proc;
};

TEST_F(FinderScreen, FindsScreensFromTheBoxAndOpensTheOneDoubleClicked) {
    const Screen screen = Load();
    auto* tree = WindowOf<QTreeWidget>(screen.form, "Menu");
    auto* find = WindowOf<QAbstractButton>(screen.form, "FindButton");
    ASSERT_TRUE(tree && find);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("主選單"));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    // An empty box asks for a text; "報價" finds the quote screens.
    find->click();
    EXPECT_EQ(Property(screen.form, "Status.TEXT"), "請輸入畫面名稱或代碼");
    ASSERT_EQ(screen.form->SetProperty("Find.TEXT", CUtilLib::UTF8toANSI("報價")), 1);
    find->click();
    EXPECT_EQ(Property(screen.form, "Menu.GETFINDMENU"), ",(1001) 報價看板,(1101) 個股報價,(1100) 報價與庫存,(8001) 迷你報價");
    EXPECT_EQ(Property(screen.form, "Status.TEXT"), "找到 4 項");
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("(8001) 迷你報價"));
    m_host->update();
    SaveGalleryWidget("Screen_0098_ScreenFinder", *m_host);

    // A double click on a screen opens it; on a folder nothing opens.
    QTreeWidgetItem* quote = tree->findItems(QStringLiteral("(1101) 個股報價"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(quote, nullptr);
    tree->scrollToItem(quote);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(quote).center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(quote->parent()).center());
    EXPECT_EQ(s_proc.opened, std::vector<std::string>{"1101"});
    EXPECT_EQ(CUtilLib::ANSItoUTF8(screen.form->GetFormVar("EXFORMVAR.SCREEN")->GetStr(0)), "(1101)");
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{});
}

} // namespace
