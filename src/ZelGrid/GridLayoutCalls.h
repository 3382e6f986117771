#pragma once
// The engine's layout operations that the form control calls: stretching the columns to the
// window, the scroll bars, scrolling a cell into view, the hit test and the repaint of one cell.
// Each call is made when the engine has the operation; a grid that does not lay out yet has
// nothing to stretch, scroll or hit, and repaints whole.

#include "GridCtrl.h"
#include "ZelCommon/Geometry.h"

namespace zel_grid_layout {

// Scroll-bar codes of EnableScrollBars.
constexpr int kBarHorz = 0;
constexpr int kBarVert = 1;
constexpr int kBarBoth = 3;

template <class Grid> void ExpandColumnsToFit(Grid& grid) {
    if constexpr (requires { grid.ExpandColumnsToFit(true); }) grid.ExpandColumnsToFit(true);
}

template <class Grid> void EnableScrollBars(Grid& grid, int bar, bool enable) {
    if constexpr (requires { grid.EnableScrollBars(bar, enable); }) grid.EnableScrollBars(bar, enable);
}

template <class Grid> void EnsureVisible(Grid& grid, int row, int col) {
    if constexpr (requires { grid.EnsureVisible(row, col); }) grid.EnsureVisible(row, col);
}

// (-1, -1) when the engine cannot tell.
template <class Grid> CCellID GetCellFromPt(Grid& grid, const CPoint& point) {
    if constexpr (requires { grid.GetCellFromPt(point, true); })
        return grid.GetCellFromPt(point, true);
    else
        return {};
}

template <class Grid> void RedrawCell(Grid& grid, int row, int col) {
    if constexpr (requires { grid.RedrawCell(row, col); })
        grid.RedrawCell(row, col);
    else
        grid.Invalidate();
}

} // namespace zel_grid_layout
