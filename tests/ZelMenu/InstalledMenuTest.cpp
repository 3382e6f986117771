// The shipped menu, screen sets and tab groups, as a demo user sees them; the menu bar with one
// popup open is saved to the gallery.
#include "Gallery.h"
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
        for (const char* file : {"ZelMenu.xml", "ZelTabGrp.xml", "ZelTabGrpDKS.xml"})
            fs::copy_file(fs::path(ZEL_SOURCE_DIR) / "installation/Data" / file,
                          m_root.path() / "Data" / file);
        fs::copy_file(ZEL_SCREEN_SET_FGX, m_root.path() / "Data/Screen_Set.fgx");
        // The packed screen sets are decoded by the codec module in Bin.
        fs::create_symlink(fs::path(ZEL_BINARY_DIR) / "Bin/libZelCmpr.so",
                           m_root.path() / "Bin/libZelCmpr.so");
    }
};

TEST_F(InstalledMenu, DemoUserSeesTheShippedMenuWithoutFuturesScreens) {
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
    EXPECT_EQ(texts, (QStringList{"(1101)個股報價", "(1102)成交明細", "(1103)技術分析", "-", "(1201)自選股",
                                  "(1202)類股行情", "-"}));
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

} // namespace
