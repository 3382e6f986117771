#pragma once
// What the point-and-figure and three-line-break X axes share: the list of columns or lines that
// their graph builds, oldest first, and the date or time range each one spans. Slot
// RIGHTSPAN + c shows the c-th newest period.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/axes/XAxis.h"

#include <string>
#include <vector>

// One column or line: the data rows of its oldest and newest bar.
struct CPeriodNode {
    int m_nDirection = 0; // 0 or 1, the graph's
    int m_nFirst = 0;     // the older end
    int m_nLast = 0;      // the newer end
};

class MORR_CHART_API CXAxisPeriods : public CXAxis {
public:
    ~CXAxisPeriods() override;

    // Appends a period after the newest one; answers its last row.
    int AddPeriod(int direction, int firstRow, int lastRow);
    void RemoveAllPeriods() { m_arPeriod.clear(); }
    int GetPeriodCnt() const { return static_cast<int>(m_arPeriod.size()); }
    // Null outside the list.
    const CPeriodNode* GetPeriod(int i) const;

protected:
    // Position in the list of the period in slot idx; -1 when the slot shows none.
    int PeriodAt(int idx) const;
    // "first - last": dates "%d.%02d.%02d" (scale type 0) or times "%02d:%02d:%02d" (1 and 2);
    // empty for other scale types or rows outside the series.
    std::string RangeText(int firstRow, int lastRow) const;

    std::vector<CPeriodNode> m_arPeriod;
};
