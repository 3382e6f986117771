// The grid on its window: geometry, hit tests, scroll bars, sizing, painting, redraw of single
// cells and the fading flash, read back from the painted window.
#include "Gallery.h"
#include "ZelCommon/paint/FormColor.h"
#include "ZelCommon/paint/QtColor.h"
#include "ZelGrid/cells/GridCell.h"
#include "ZelGrid/engine/GridCtrl.h"
#include "ZelGrid/cells/GridURLCell.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>
#include <vector>

namespace {
constexpr COLORREF kBlack = zel::RGB(0, 0, 0);
constexpr COLORREF kEmpty = zel::RGB(250, 240, 200);  // palette 8
constexpr COLORREF kLine = zel::RGB(128, 128, 128);   // palette 10, the grid lines
constexpr COLORREF kHeader = zel::RGB(200, 210, 230); // palette 25, fixed rows
constexpr COLORREF kRed = zel::RGB(255, 0, 0);

// Every cell drawn is recorded, so that a test sees which cells a paint drew.
class CCountCell : public CGridCell {
    ZEL_GRID_DECLARE_DYNCREATE(CCountCell)

public:
    static std::vector<CCellID> drawn;
    bool Draw(QPainter* dc, int row, int col, CRect rect, bool erase) override {
        drawn.emplace_back(row, col);
        return CGridCell::Draw(dc, row, col, rect, erase);
    }
};
std::vector<CCellID> CCountCell::drawn;
ZEL_GRID_IMPLEMENT_DYNCREATE(CCountCell, CGridCell)

// The form control switches run mode on and answers the forced scroll bars and the end of
// scrolling; the engine alone does neither.
class CTestGrid : public CGridCtrl {
public:
    void SetRun() { m_bRunMode = true; }
    // The test gives the fading ticks itself: the window's own timer, which a busy machine may
    // fire in any turn of the event loop, no longer ticks between them.
    void StopShadowTimer() { m_pShadowTimer->stop(); }
    int getScrollBar() override { return forcedBars; }
    void OnVScrollEnd() override { ++scrollEnds; }
    int forcedBars = 0;
    int scrollEnds = 0;
};

class GridView : public ::testing::Test {
protected:
    void SetUp() override {
        CFormColor::Reset();
        for (auto [id, rgb] :
             std::initializer_list<std::pair<std::uint16_t, COLORREF>>{{3, kRed},
                                                                       {7, zel::RGB(255, 230, 120)},
                                                                       {8, kEmpty},
                                                                       {9, kBlack},
                                                                       {10, kLine},
                                                                       {25, kHeader}})
            CFormColor::m_ColorMap.SetColor(id, rgb);
        CFormColor::MakeColorArray(30);
        std::strcpy(font.lfFaceName, "Sans");
        font.lfHeight = -12;
        CCountCell::drawn.clear();
    }
    void TearDown() override { CFormColor::Reset(); }

    // rows x cols cells of 50 x 20 on a window of width x height.
    void Build(int rows, int cols, int fixedRows, int fixedCols, int tail, int width, int height) {
        grid.SetDefaultCellType(CCountCell::GetThisClass());
        for (bool fixedRow : {false, true})
            for (bool fixedCol : {false, true})
                grid.GetDefaultCell(fixedRow, fixedCol)->SetFont(&font);
        grid.SetRowCount(rows);
        grid.SetColumnCount(cols);
        grid.SetFixedRowCount(fixedRows);
        grid.SetFixedColumnCount(fixedCols);
        ASSERT_TRUE(grid.Create(CRect{0, 0, width, height}, nullptr, 1));
        for (int r = 0; r < rows; ++r)
            grid.SetRowHeight(r, 20);
        for (int c = 0; c < cols; ++c)
            grid.SetColumnWidth(c, 50);
        grid.SetFixedTailRowCount(tail);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid.SetItemText(r, c, std::to_string(r) + "," + std::to_string(c));
        grid.GetSafeHwnd()->show();
        QApplication::processEvents();
        grid.ResetScrollBars();
    }
    // The window as a full paint draws it.
    QImage Render() {
        grid.Invalidate();
        image = grid.GetSafeHwnd()->grab().toImage();
        return image;
    }
    COLORREF Pixel(int x, int y) const { return zel::FromQColor(image.pixelColor(x, y)); }
    QScrollBar* Bar(Qt::Orientation orientation) const {
        for (QScrollBar* bar : grid.GetSafeHwnd()->findChildren<QScrollBar*>())
            if (bar->orientation() == orientation) return bar;
        return nullptr;
    }
    int BarExtent() const { return Bar(Qt::Vertical)->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

    LOGFONTA font;
    CTestGrid grid;
    QImage image;
};
} // namespace

TEST_F(GridView, OriginsAndRectanglesFollowTheScrollPosition) {
    Build(30, 10, 1, 1, 0, 300, 200);
    CPoint origin;
    ASSERT_TRUE(grid.GetCellOrigin(3, 2, origin));
    EXPECT_EQ(origin.x, 100);
    EXPECT_EQ(origin.y, 60);
    CRect rect;
    ASSERT_TRUE(grid.GetCellRect(3, 2, rect));
    EXPECT_EQ(rect, (CRect{100, 60, 149, 79})) << "right and bottom are inclusive";

    grid.OnHScroll(SB_LINERIGHT);
    grid.OnHScroll(SB_LINERIGHT);
    grid.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(grid.GetScrollPos32(SB_HORZ), 100);
    EXPECT_EQ(grid.GetTopleftNonFixedCell(), CCellID(2, 3));
    ASSERT_TRUE(grid.GetCellOrigin(3, 1, origin));
    EXPECT_EQ(origin.x, 50 - 100) << "a column scrolled off to the left";
    EXPECT_EQ(origin.y, 40);
    ASSERT_TRUE(grid.GetCellOrigin(0, 0, origin));
    EXPECT_EQ(origin, (CPoint{0, 0})) << "fixed cells never move";
    EXPECT_FALSE(grid.GetCellOrigin(30, 0, origin));

    EXPECT_EQ(grid.GetCellFromPt({60, 25}), CCellID(2, 3));
    EXPECT_EQ(grid.GetCellFromPt({10, 10}), CCellID(0, 0));
    EXPECT_EQ(grid.GetCellFromPt({10, 10}, false), CCellID(-1, -1));
    EXPECT_EQ(grid.GetCellFromPt({-1, 25}).col, -1);
    EXPECT_EQ(grid.GetPointClicked(2, 3, {60, 25}), (CPoint{10, 5}));
    EXPECT_FALSE(grid.IsCellVisible(3, 1));
    EXPECT_TRUE(grid.IsCellVisible(3, 3));
}

// The cells' rectangles come from sums of the sizes kept between look-ups: every way a width or
// height changes must show in the next rectangle, as the sizes read one by one give it.
TEST_F(GridView, RectanglesFollowEveryChangeOfARowOrColumnSize) {
    const struct {
        const char* name;
        std::function<void(CTestGrid&)> change;
    } changes[] = {
        {"column width", [](CTestGrid& g) { g.SetColumnWidth(2, 83); }},
        {"fractional width", [](CTestGrid& g) { g.SetColumnWidthD(3, 30.6); }},
        {"row height", [](CTestGrid& g) { g.SetRowHeight(2, 37); }},
        {"auto-size column",
         [](CTestGrid& g) {
             g.SetItemText(3, 2, "a much longer text than fits");
             g.AutoSizeColumn(2);
         }},
        {"auto-size row", [](CTestGrid& g) { g.AutoSizeRow(1); }},
        {"auto-size all", [](CTestGrid& g) { g.AutoSize(); }},
        {"columns to fit", [](CTestGrid& g) { g.ExpandColumnsToFit(); }},
        {"rows to fit", [](CTestGrid& g) { g.ExpandRowsToFit(); }},
        {"last column", [](CTestGrid& g) { g.ExpandLastColumn(); }},
        {"column inserted", [](CTestGrid& g) { g.InsertColumn("wide heading text", DT_CENTER, 2); }},
        {"column deleted", [](CTestGrid& g) { g.DeleteColumn(1); }},
        {"row inserted", [](CTestGrid& g) { g.InsertRow("a heading", 2); }},
        {"row deleted", [](CTestGrid& g) { g.DeleteRow(1); }},
        {"more columns", [](CTestGrid& g) { g.SetColumnCount(8); }},
        {"fewer rows", [](CTestGrid& g) { g.SetRowCount(4); }},
        {"rows sorted", [](CTestGrid& g) { g.SortTextItems(0, false); }},
    };
    for (const auto& c : changes) {
        grid.DeleteAllItems();
        Build(7, 6, 1, 1, 0, 500, 300);
        for (int r = 0; r < 7; ++r)
            grid.SetRowHeight(r, 18 + 3 * r); // distinct heights, so a sort moves them
        CRect rect;
        for (int r = 0; r < grid.GetRowCount(); ++r) // the sums are built before the change
            for (int col = 0; col < grid.GetColumnCount(); ++col)
                grid.GetCellRect(r, col, rect);
        c.change(grid);
        const CRect client = grid.GetClientRect();
        int y = 0;
        for (int r = 0; r < grid.GetRowCount(); ++r) {
            int x = 0;
            for (int col = 0; col < grid.GetColumnCount(); ++col) {
                const CRect expected{x, y, x + grid.GetColumnWidth(col) - 1, y + grid.GetRowHeight(r) - 1};
                ASSERT_TRUE(grid.GetCellRect(r, col, rect)) << c.name;
                EXPECT_EQ(rect, expected) << c.name << " " << r << "," << col;
                EXPECT_EQ(grid.IsCellVisible(r, col), x < client.right && y < client.bottom)
                    << c.name << " " << r << "," << col;
                x += grid.GetColumnWidth(col);
            }
            y += grid.GetRowHeight(r);
        }
    }
}

TEST_F(GridView, MergedAreasAnswerTheirOrigin) {
    Build(20, 6, 1, 1, 0, 300, 200);
    grid.MergeCells(2, 2, 4, 3);
    CRect rect;
    ASSERT_TRUE(grid.GetCellRect(2, 2, rect));
    EXPECT_EQ(rect, (CRect{100, 40, 199, 99})) << "the whole area";
    EXPECT_EQ(grid.GetCellFromPt({170, 90}), CCellID(2, 2)) << "a covered cell gives its origin";

    // Scrolled so that the origin's row is off the top: the area is still drawn whole.
    grid.OnVScroll(SB_LINEDOWN);
    grid.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(grid.GetCellFromPt({170, 30}), CCellID(2, 2));
    Render();
    EXPECT_NE(std::find(CCountCell::drawn.begin(), CCountCell::drawn.end(), CCellID(2, 2)),
              CCountCell::drawn.end());
    ASSERT_TRUE(grid.GetCellRect(2, 2, rect));
    EXPECT_EQ(rect.top, 0) << "starts above the scrolling rows, under the fixed row";
    EXPECT_EQ(Pixel(150, 25), kEmpty) << "the area's background below the fixed row";
    EXPECT_EQ(Pixel(150, 5), kHeader) << "the fixed row covers the part scrolled off";
}

TEST_F(GridView, FooterStaysAtTheClientBottom) {
    Build(30, 4, 1, 1, 2, 250, 200);
    grid.SetRun();
    grid.SetFixedColor(CFormColor(kHeader));
    const CRect client = grid.GetClientRect();
    const int footerTop = client.bottom - 40;
    for (int steps : {0, 3, 40}) {
        for (int i = 0; i < steps; ++i)
            grid.OnVScroll(SB_LINEDOWN);
        const int y = footerTop + 10;
        EXPECT_EQ(grid.GetCellFromPt({70, y}), CCellID(28, 1)) << "scrolled " << steps;
        EXPECT_EQ(grid.GetCellFromPt({70, y + 20}), CCellID(29, 1));
        CPoint origin;
        ASSERT_TRUE(grid.GetCellOrigin(29, 1, origin));
        EXPECT_EQ(origin.y, footerTop + 20);
        Render();
        EXPECT_EQ(Pixel(70, footerTop), kLine) << "the line above the footer";
        EXPECT_EQ(Pixel(70, footerTop + 5), kHeader) << "tail rows in the footer";
        EXPECT_EQ(Pixel(70, footerTop - 5), kEmpty) << "a scrolling row just above";
    }
    EXPECT_LT(grid.GetTopleftNonFixedCell().row, 28) << "tail rows never scroll into the top";
}

TEST_F(GridView, EmptyAreaAndClientFrame) {
    Build(4, 3, 1, 1, 0, 300, 200);
    grid.SetGridBkColor(zel::RGB(0, 0, 255));
    Render();
    EXPECT_EQ(Pixel(250, 40), kEmpty) << "right of the last column";
    EXPECT_EQ(Pixel(60, 150), kEmpty) << "below the last row";
    EXPECT_EQ(Pixel(60, 80), kLine) << "the line along the bottom of the rows";
    EXPECT_EQ(Pixel(299, 100), kRed) << "the red client frame";
    EXPECT_EQ(Pixel(150, 199), kRed);
    EXPECT_FALSE(grid.IsVisibleHScroll() || grid.IsVisibleVScroll()) << "everything fits";
}

TEST_F(GridView, ScrollBarsAndForcedBars) {
    Build(5, 12, 1, 1, 0, 300, 200);
    ASSERT_TRUE(grid.IsVisibleHScroll());
    EXPECT_FALSE(grid.IsVisibleVScroll());
    EXPECT_EQ(Bar(Qt::Horizontal)->pageStep(), 300 - 50);
    EXPECT_EQ(grid.GetHScrollMax(), 11 * 50);

    grid.forcedBars = 1;
    grid.ResetScrollBars();
    EXPECT_TRUE(grid.IsVisibleVScroll()) << "forced";
    EXPECT_FALSE(Bar(Qt::Vertical)->isEnabled()) << "but the rows fit";
    EXPECT_EQ(grid.GetVScrollMax(), 0);
    EXPECT_EQ(Bar(Qt::Horizontal)->pageStep(), 300 - 50 - BarExtent()) << "the forced bar narrows the page";
    EXPECT_EQ(grid.GetClientRect().right, 300 - BarExtent());

    grid.OnHScroll(SB_RIGHT);
    const int last = grid.GetScrollPos32(SB_HORZ);
    EXPECT_GT(last, 0);
    grid.OnHScroll(SB_LINERIGHT);
    EXPECT_EQ(grid.GetScrollPos32(SB_HORZ), last) << "never past the maximum";
    grid.OnHScroll(SB_PAGELEFT);
    EXPECT_EQ(grid.GetScrollPos32(SB_HORZ), std::max(0, last - (300 - BarExtent() - 50)));
    grid.OnHScroll(SB_LEFT);
    EXPECT_EQ(grid.GetScrollPos32(SB_HORZ), 0);
}

TEST_F(GridView, EndOfScrollAtTheBottomOncePerMessage) {
    Build(40, 3, 1, 1, 0, 200, 200);
    grid.OnVScroll(SB_ENDSCROLL);
    EXPECT_EQ(grid.scrollEnds, 0) << "the last rows are not shown";
    grid.OnVScroll(SB_BOTTOM);
    grid.OnVScroll(SB_ENDSCROLL);
    grid.OnVScroll(SB_ENDSCROLL);
    EXPECT_EQ(grid.scrollEnds, 2);
    EXPECT_TRUE(grid.IsCellVisible(39, 1));

    grid.OnVScroll(SB_TOP);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 0);
    grid.OnMouseWheel(-120);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 20 * grid.GetMouseWheelLines());
    grid.OnMouseWheel(120);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 0);
}

TEST_F(GridView, EnsureVisibleScrollsJustEnough) {
    Build(40, 12, 1, 1, 0, 300, 200);
    grid.EnsureVisible(30, 9);
    EXPECT_TRUE(grid.IsCellVisible(30, 9));
    CRect rect;
    ASSERT_TRUE(grid.GetCellRect(30, 9, rect));
    const CRect client = grid.GetClientRect();
    EXPECT_LE(rect.right, client.right - 1);
    EXPECT_GT(rect.right + 50, client.right - 1) << "it becomes the last column that fits";
    EXPECT_LE(rect.bottom, client.bottom - 1);
    EXPECT_GT(rect.bottom + 20, client.bottom - 1);
    grid.EnsureVisible(2, 1);
    EXPECT_EQ(grid.GetTopleftNonFixedCell(), CCellID(2, 1));
}

TEST_F(GridView, SizingToContentsAndToTheWindow) {
    Build(4, 5, 1, 1, 0, 331, 200);
    grid.SetColumnWidth(2, 0);
    grid.ExpandColumnsToFit();
    const int width = grid.GetClientRect().Width();
    std::vector<int> widths;
    for (int c = 0; c < 5; ++c)
        widths.push_back(grid.GetColumnWidth(c));
    EXPECT_EQ(widths[2], 0) << "a hidden column stays hidden";
    EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), width)
        << "the remainder shared pixel by pixel";
    const int base = (width - 200) / 4 + 50;
    EXPECT_EQ(widths[0], base + 1);
    EXPECT_EQ(widths[4], base);

    grid.SetItemText(1, 3, "a much longer text than fits");
    ASSERT_TRUE(grid.AutoSizeColumn(3));
    EXPECT_EQ(grid.GetColumnWidth(3), grid.GetCellTextExtent(1, 3).cx);
    EXPECT_FALSE(grid.AutoSizeColumn(2)) << "hidden";
    EXPECT_TRUE(grid.SetRowHeight(2, 0));
    EXPECT_FALSE(grid.AutoSizeRow(2));
    EXPECT_FALSE(grid.SetRowHeight(9, 10));
}

TEST_F(GridView, RedrawCellPaintsThatCellOnly) {
    Build(10, 5, 1, 1, 0, 300, 200);
    grid.SetPersistBmp(true);
    Render();
    QApplication::processEvents();
    CCountCell::drawn.clear();
    grid.GetCell(5, 4)->SetText("changed elsewhere"); // changed, but nothing invalidates it
    ASSERT_TRUE(grid.RedrawCell(3, 2));
    QApplication::processEvents();
    EXPECT_EQ(CCountCell::drawn, std::vector<CCellID>{CCellID(3, 2)});

    // Off screen: nothing to do, and no repaint.
    CCountCell::drawn.clear();
    grid.SetRowCount(40);
    QApplication::processEvents();
    CCountCell::drawn.clear();
    EXPECT_TRUE(grid.RedrawCell(35, 2));
    QApplication::processEvents();
    EXPECT_TRUE(CCountCell::drawn.empty());
}

TEST_F(GridView, FlashedCellsFadeOverTwoTicks) {
    Build(6, 4, 1, 1, 0, 300, 200);
    EXPECT_EQ(CGridCtrl::ShadowEffectColor(zel::RGB(10, 20, 30), zel::RGB(110, 220, 31), 0),
              zel::RGB(10, 20, 30));
    EXPECT_EQ(CGridCtrl::ShadowEffectColor(zel::RGB(10, 20, 30), zel::RGB(110, 220, 31), 1),
              zel::RGB(60, 120, 30));
    EXPECT_EQ(CGridCtrl::ShadowEffectColor(zel::RGB(10, 20, 30), zel::RGB(110, 220, 31), 2),
              zel::RGB(110, 220, 31));

    Render();
    QApplication::processEvents();
    grid.StopShadowTimer();
    grid.AddShadowEffect(2, 3);
    EXPECT_EQ(grid.GetShadowEffect(2, 3), 2);
    for (int level : {1, 0}) {
        CCountCell::drawn.clear();
        grid.OnTimer(1002);
        QApplication::processEvents();
        EXPECT_EQ(grid.GetShadowEffect(2, 3), level);
        EXPECT_EQ(CCountCell::drawn, std::vector<CCellID>{CCellID(3, 2)}) << "level " << level;
    }
    CCountCell::drawn.clear();
    grid.OnTimer(1002);
    QApplication::processEvents();
    EXPECT_TRUE(CCountCell::drawn.empty()) << "dropped after two ticks";

    grid.SetShowEffect(false);
    grid.AddShadowEffect(2, 3);
    EXPECT_EQ(grid.GetShadowEffect(2, 3), 0);
}

TEST_F(GridView, LinkCellChoosesTheHandCursor) {
    Build(6, 4, 1, 1, 0, 300, 200);
    ASSERT_TRUE(grid.SetCellType(2, 2, CGridURLCell::GetThisClass()));
    grid.SetItemFormat(2, 2, DT_VCENTER | DT_SINGLELINE);
    grid.SetItemText(2, 2, "www.x.tw");
    Render();
    QWidget* wnd = grid.GetSafeHwnd();
    const CPoint overLink{105, 50}, elsewhere{160, 50};
    for (auto [point, shape] : {std::pair{overLink, Qt::PointingHandCursor}, {elsewhere, Qt::ArrowCursor}}) {
        QCursor::setPos(wnd->mapToGlobal(QPoint(point.x, point.y)));
        grid.OnMouseOver(point);
        EXPECT_EQ(wnd->cursor().shape(), shape) << point.x;
    }
}

TEST_F(GridView, GalleryPictures) {
    // The columns fit: the empty area and the red frame show beside them, above a forced bar.
    grid.forcedBars = 2;
    Build(30, 6, 2, 1, 2, 420, 300);
    grid.SetRun();
    grid.SetFixedColor(CFormColor(kHeader));
    grid.SetUseOddColor(true);
    grid.SetOddColor(CFormColor(zel::RGB(235, 235, 250)));
    grid.SetItemText(0, 0, "Code");
    grid.MergeCells(0, 1, 0, 3);
    grid.SetItemText(0, 1, "Merged title");
    grid.SetItemText(0, 4, "Sorted");
    grid.SetSortColumn(4);
    grid.MergeCells(4, 2, 6, 3);
    grid.SetItemText(4, 2, "merged block");
    grid.SetItemText(28, 0, "Total");
    grid.SetItemText(29, 0, "Average");
    for (int i = 0; i < 3; ++i)
        grid.OnVScroll(SB_LINEDOWN);
    Render();
    SaveGalleryImage("GridBasic", image);
    EXPECT_TRUE(grid.IsVisibleVScroll() && grid.IsVisibleHScroll());
    EXPECT_EQ(Pixel(grid.GetClientRect().right - 1, 100), kRed);

    // Flash levels 2 and 1 side by side on an unstriped row.
    grid.AddShadowEffect(1, 8);
    grid.OnTimer(1002);
    grid.AddShadowEffect(2, 8);
    Render();
    SaveGalleryImage("GridFlash", image.copy(0, 0, 220, 240));
    CRect level2, level1;
    ASSERT_TRUE(grid.GetCellRect(8, 2, level2));
    ASSERT_TRUE(grid.GetCellRect(8, 1, level1));
    const COLORREF autoColour = zel::RGB(255, 230, 120);
    EXPECT_EQ(Pixel(level2.left + 2, level2.top + 2), autoColour) << "level 2: the auto colour";
    const COLORREF half = CGridCtrl::ShadowEffectColor(kEmpty, autoColour, 1);
    EXPECT_EQ(Pixel(level1.left + 2, level1.top + 2), half) << "level 1: half way";
}

TEST_F(GridView, ClearCellsEmptiesTheVisibleCellsOfTheRange) {
    Build(6, 5, 1, 1, 0, 400, 200);
    grid.SetColumnWidth(2, 0);
    grid.SetRowHeight(4, 0);
    ASSERT_TRUE(grid.ClearCells(CCellRange(1, 1, 4, 3)));
    for (int row = 1; row <= 4; ++row)
        for (int col = 1; col <= 3; ++col) {
            const bool hidden = col == 2 || row == 4;
            EXPECT_EQ(grid.GetItemText(row, col).empty(), !hidden) << row << "," << col;
            if (!hidden) {
                EXPECT_TRUE(grid.GetModified(row, col)) << row << "," << col;
            }
        }
    EXPECT_EQ(grid.GetItemText(0, 1), "0,1") << "outside the range";
    EXPECT_EQ(grid.GetItemText(5, 3), "5,3");
}

TEST_F(GridView, AutoFillFillsTheClientAreaWithDefaultCells) {
    Build(3, 2, 1, 1, 0, 400, 200);
    const CRect client = grid.GetClientRect();
    ASSERT_EQ(client.Width(), 400);
    ASSERT_EQ(client.Height(), 200);
    grid.SetDefCellWidth(80);
    grid.SetDefCellHeight(20);
    grid.AutoFill();
    EXPECT_EQ(grid.GetColumnCount(), 6);
    EXPECT_EQ(grid.GetRowCount(), 11);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    // Stretched to the client area: the cells cover it exactly.
    int width = 0, height = 0;
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        width += grid.GetColumnWidth(col);
    for (int row = 0; row < grid.GetRowCount(); ++row)
        height += grid.GetRowHeight(row);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 200);
}

TEST_F(GridView, CacheHintCarriesTheRangeAndTheGridsHeader) {
    struct CHintGrid : CTestGrid {
        long OnCacheHint(const GV_CACHEHINT& hint) const override {
            seen = hint;
            return 7;
        }
        mutable GV_CACHEHINT seen{};
    } hinted;
    EXPECT_EQ(hinted.SendCacheHintToParent(CCellRange(1, 0, 4, 2)), 0) << "no window, nothing sent";
    ASSERT_TRUE(hinted.Create(CRect{0, 0, 100, 100}, nullptr, 42));
    EXPECT_EQ(hinted.SendCacheHintToParent(CCellRange(1, 0, 4, 2)), 7);
    EXPECT_EQ(hinted.seen.hdr.code, GVN_ODCACHEHINT);
    EXPECT_EQ(hinted.seen.hdr.idFrom, 42);
    EXPECT_EQ(hinted.seen.hdr.hwndFrom, hinted.GetSafeHwnd());
    EXPECT_EQ(hinted.seen.range, CCellRange(1, 0, 4, 2));
}
