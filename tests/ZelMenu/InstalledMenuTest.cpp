// The shipped menu, screen sets and tab groups, as a demo user sees them; the menu bar with one
// popup open is saved to the gallery.
#include "Gallery.h"
#include "IZelTabGrp.h"
#include "MenuFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>

namespace {

class InstalledMenu : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ZEL_SOURCE_DIR) / "installation/Data"))
            if (const std::string name = entry.path().filename().string();
                name.starts_with("ZelMenu") || name.starts_with("ZelTabGrp"))
                fs::copy_file(entry.path(), m_root.path() / "Data" / name);
        fs::copy_file(ZEL_SCREEN_SET_FGX, m_root.path() / "Data/Screen_Set.fgx");
        // The packed screen sets are decoded by the codec module in Bin.
        fs::create_symlink(fs::path(ZEL_BINARY_DIR) / "Bin/libZelCmpr.so",
                           m_root.path() / "Bin/libZelCmpr.so");
    }
};

TEST_F(InstalledMenu, DemoUserSeesTheShippedMenu) {
    QMenuBar bar;
    bar.addAction(QString::fromUtf8("視窗"));
    auto menu = Make<IZelMenu>("ZelMainMenu");
    menu->SetMenu(&bar);
    menu->SetFileName("ZelMenu.xml");
    const uint32_t rights[4] = {0x00120008, 0, 0, 0}; // one bit in every group, like the demo rights
    menu->SetUserRight(rights, 0);
    menu->Open();
    EXPECT_TRUE(m_prompts.prompts.empty());
    ASSERT_EQ(bar.actions().size(), 5);
    QMenu* quotes = bar.actions()[0]->menu();
    ASSERT_NE(quotes, nullptr);
    QStringList texts;
    for (QAction* action : quotes->actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"(1001)報價看板", "(1101)個股報價", "(1100)報價與庫存", "-", "(1201)即時線圖",
                                  "(4101)條件選股"}));
    // The packed screen set limits the order screen to one window.
    EXPECT_EQ(menu->GetMenuItemByCode("2101")->m_nOpenCnt, 1);

    // Every shipped tab group names screens of the shipped menu.
    for (const char* file : {"ZelTabGrp.xml", "ZelTabGrpDKS.xml"}) {
        auto groups = Make<IZelTabGrp>("ZelTabGrp");
        groups->SetZelMenu(menu.get());
        ASSERT_EQ(groups->Open(file), 1) << file;
        for (int id = 1; id <= 3; ++id) {
            ASSERT_NE(groups->GetTabGrp(id), nullptr) << file << " " << id;
            for (const std::string& code : groups->GetTabGrp(id)->m_arTRCode)
                EXPECT_NE(menu->GetMenuItemByCode(code), nullptr) << file << " " << code;
        }
    }

    // The bar with its first popup open, in one picture.
    bar.resize(bar.sizeHint().width() + 80, bar.sizeHint().height());
    QMenu* settings = bar.actions()[3]->menu();
    const QImage barImage = bar.grab().toImage();
    const QImage quotesImage = quotes->grab().toImage();
    const QImage settingsImage = settings->grab().toImage();
    QImage picture(std::max(barImage.width(), quotesImage.width() + settingsImage.width() + 20),
                   barImage.height() + std::max(quotesImage.height(), settingsImage.height()),
                   QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, barImage);
    painter.drawImage(bar.actionGeometry(bar.actions()[0]).left(), barImage.height(), quotesImage);
    painter.drawImage(quotesImage.width() + 20, barImage.height(), settingsImage);
    painter.end();
    EXPECT_FALSE(SaveGalleryImage("ZelMenuBar", picture).isEmpty());
}

TEST_F(InstalledMenu, BothDemoRightsSeeEverythingAndTheOfflineUserOnlyQuotesAndSettings) {
    struct Case {
        uint32_t rights;
        QStringList titles;
    };
    const Case cases[] = {
        {0x00120008, {"行情", "交易", "帳務", "設定"}}, // "370"
        {0x20080200, {"行情", "交易", "帳務", "設定"}}, // "999"
        {0x40000000, {"行情", "設定"}},                 // started without a server
        {0x00000001, {}},                               // rights no item names
    };
    for (const Case& c : cases) {
        QMenuBar bar;
        auto menu = Make<IZelMenu>("ZelMainMenu");
        menu->SetMenu(&bar);
        menu->SetFileName("ZelMenu.xml");
        const uint32_t rights[4] = {c.rights, 0, 0, 0};
        menu->SetUserRight(rights, 0);
        menu->Open();
        QStringList titles;
        for (QAction* action : bar.actions())
            titles << action->text();
        EXPECT_EQ(titles, c.titles) << std::hex << c.rights;
        // A popup the user may not see is not read further: its screens are unknown to him.
        ZelMenu* order = menu->GetMenuItemByCode("2101");
        EXPECT_EQ(order && menu->IsItemAllowed(order), c.titles.contains("交易")) << std::hex << c.rights;
    }
}

TEST_F(InstalledMenu, EveryEditionHasItsMenuAndTabGroupsOfItsOwnScreens) {
    struct Edition {
        const char* menu;
        const char* tabGroups;
        const char* startScreen; // "" when the edition has none of its own
    };
    const Edition editions[] = {{"ZelMenu.xml", "ZelTabGrp.xml", ""},
                                {"ZelMenuFuture.xml", "ZelTabGrpFuture.xml", ""},
                                {"ZelMenuStock.xml", "ZelTabGrpStock.xml", ""},
                                {"ZelMenuLite.xml", "ZelTabGrpLite.xml", ""},
                                {"ZelMenuNet.xml", "ZelTabGrpNet.xml", "7777"}};
    for (const Edition& edition : editions) {
        QMenuBar bar;
        auto menu = Make<IZelMenu>("ZelMainMenu");
        menu->SetMenu(&bar);
        menu->SetFileName(edition.menu);
        const uint32_t rights[4] = {0x00120008, 0, 0, 0};
        menu->SetUserRight(rights, 0);
        menu->Open();
        EXPECT_TRUE(m_prompts.prompts.empty()) << edition.menu;
        EXPECT_FALSE(bar.actions().empty()) << edition.menu;
        if (*edition.startScreen) {
            EXPECT_NE(menu->GetMenuItemByCode(edition.startScreen), nullptr) << edition.menu;
        }
        auto groups = Make<IZelTabGrp>("ZelTabGrp");
        groups->SetZelMenu(menu.get());
        ASSERT_EQ(groups->Open(edition.tabGroups), 1) << edition.tabGroups;
        // An edition keeps the groups that hold screens it ships.
        int kept = 0;
        for (int id = 1; id <= 3; ++id) {
            if (!groups->GetTabGrp(id)) continue;
            ++kept;
            for (const std::string& code : groups->GetTabGrp(id)->m_arTRCode)
                EXPECT_NE(menu->GetMenuItemByCode(code), nullptr) << edition.tabGroups << " " << code;
        }
        EXPECT_GT(kept, 0) << edition.tabGroups;
    }
}

} // namespace
