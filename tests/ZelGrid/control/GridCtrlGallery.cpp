// The gallery picture of a quote board read from a form file: Chinese headers, a merged title,
// a formatted bound price, rise and fall colours, stripes and a footer row.
#include "Gallery.h"
#include "GridCtrlHarness.h"
#include "ZelCommon/FontAlias.h"
#include "ZelCommon/FormColor.h"
#include "ZelCommon/QtColor.h"
#include "ZelGrid/GridCellBase.h"

#include <QImage>
#include <QPainter>

#include <fstream>
#include <iterator>

namespace {

TEST(GridCtrlGallery, QuoteBoardFromAFormFile) {
    ASSERT_TRUE(CFontAlias::Install(std::string(ZEL_SOURCE_DIR) + "/installation/Config/ZelFonts.conf"));
    CFormColor::Reset();
    for (auto [id, rgb] :
         std::initializer_list<std::pair<std::uint16_t, COLORREF>>{{2, zel::RGB(255, 255, 255)},
                                                                   {3, zel::RGB(255, 64, 64)},
                                                                   {4, zel::RGB(0, 192, 0)},
                                                                   {6, zel::RGB(255, 255, 0)},
                                                                   {8, zel::RGB(0, 0, 0)},
                                                                   {9, zel::RGB(255, 255, 255)},
                                                                   {10, zel::RGB(64, 64, 64)},
                                                                   {22, zel::RGB(16, 16, 16)},
                                                                   {25, zel::RGB(32, 32, 64)}})
        CFormColor::m_ColorMap.SetColor(id, rgb);
    CFormColor::MakeColorArray(30);

    std::ifstream file(std::string(ZEL_SOURCE_DIR) + "/tests/ZelGrid/control/QuoteBoard.xml",
                       std::ios::binary);
    const std::string xml{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    CGridFormDouble form;
    form.AddVar("Q.PRICE", {"1010", "104.5", "1200"});
    form.AddVar("Q.COLOR", {"-3"});
    QWidget window;
    CGridPtr grid = LoadGrid(xml, &form, &window);

    // Cells at their grid sizes; a merged block is drawn by its first cell over the block.
    int width = 0;
    for (int col = 0; col < grid->GetColumnCount(); ++col)
        width += grid->GetColumnWidth(col);
    int height = 0;
    for (int row = 0; row < grid->GetRowCount(); ++row)
        height += grid->GetRowHeight(row);
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter dc(&picture);
    const auto left = [&grid](int col) {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += grid->GetColumnWidth(c);
        return x;
    };
    const auto top = [&grid](int row) {
        int y = 0;
        for (int r = 0; r < row; ++r)
            y += grid->GetRowHeight(r);
        return y;
    };
    for (int row = 0; row < grid->GetRowCount(); ++row)
        for (int col = 0; col < grid->GetColumnCount(); ++col) {
            CGridCellBase* cell = grid->GetCell(row, col);
            if (cell->IsMergedInto()) continue;
            CCellRange area(row, col, row, col);
            if (cell->IsMergeOrigin()) area = cell->GetMergeArea();
            const CRect rect{left(area.GetMinCol()), top(area.GetMinRow()), left(area.GetMaxCol() + 1) - 1,
                             top(area.GetMaxRow() + 1) - 1};
            dc.setPen(zel::ToQColor(grid->GetGridColor().GetRGBColor()));
            EXPECT_TRUE(cell->DrawGdi(&dc, row, col, rect));
        }
    dc.end();
    SaveGalleryImage("GridControl", picture);

    // The price cell shows its variable's first element through its format, right-aligned in red.
    EXPECT_EQ(grid->GetCell(2, 2)->GetDisplayText(0), "1,010.00");
    CFormColor::Reset();
}

} // namespace
