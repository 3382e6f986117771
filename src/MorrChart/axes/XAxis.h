#pragma once
// The horizontal axis of a sheet (element XAXIS): the shown range of bar slots, the empty slots
// kept right and left of the data, and the mapping between slot indexes, fractional positions
// (D-indexes) and pixel columns that every graph, tool and scroll bar of the sheet goes through.
//
// Slots count from the right: slots 0 to RIGHTSPAN - 1 are empty future slots, slot
// RIGHTSPAN + r holds data row r (row 0 the newest bar), LEFTSPAN empty slots follow the oldest
// bar. D-index i is the centre of slot i. Mapping never clamps: positions outside the shown
// range map linearly beyond the rectangle.
//
// The virtual operations keep their order: the axis kinds override them by position.

#include "MorrChart/MorrChartApi.h"
#include "MorrChart/axes/AxisBase.h"
#include "MorrChart/axes/AxisMath.h"
#include "MorrChart/axes/XAxisLabels.h"
#include "MorrChart/axes/XScalePropNode.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

class CDataSet;

class MORR_CHART_API CXAxis : public CAxisBase {
public:
    CXAxis();
    ~CXAxis() override;

    // The scale type, tick and week keys from the sheet's request of the axis's data set, and,
    // with a fixed scale count, the right span that keeps that many slots shown. 1.
    int Update() override;
    // Applies the bars the graphs announced (RaisePendingBars) since the last call.
    void RTUpdate(int) override;
    void InitProperty() override;
    using CMoObject::Draw;
    using CMoObject::UpdateAxis;

    // Label text of the slot nearest d / of slot idx; empty outside the data.
    virtual std::string GetData(double d);
    virtual std::string GetData(int idx);
    virtual void CopyProperty(CXAxis* other);
    // Zoom: n > 0 shows n slots fewer (at least 4 stay), n < 0 n more; the leftmost slot stays.
    virtual void ShowScale(int n);
    // Scroll: n > 0 toward older bars; the shown width stays.
    virtual void ShowMove(int n);
    virtual int GetDate(double d);
    // yyyymmdd of the bar in slot idx, -1 when the slot holds no bar.
    virtual int GetDate(int idx);
    // d less the larger of its slot and the right span: the fraction within a bar, or in the
    // right span the (negative) distance from the newest bar.
    virtual double GetDIdxOffset(double d);
    virtual int DIdxToIdx(double d);
    virtual double IdxToDIdx(int i);
    // Labels under the panes by the scale type's drawer; labels 0 asks for grid lines only.
    virtual void Draw(QPainter& dc, const CRect& axisRect, const CRect& graphRect, int labels);
    virtual void DrawDateAxis(QPainter& dc, const CRect& axisRect, const CRect& graphRect, int labels);
    virtual void DrawTimeAxis(QPainter& dc, const CRect& axisRect, const CRect& graphRect, int labels);
    virtual void DrawTickAxis(QPainter& dc, const CRect& axisRect, const CRect& graphRect, int labels);
    virtual void DrawValAxis(QPainter& dc, const CRect& axisRect, const CRect& graphRect, int labels);
    // Pixels per slot.
    virtual double GetFact(double width);
    // The D-index of a bar by date (scale type 0) or by date and time (1, 2); 1 when found,
    // else 0 and out untouched.
    virtual int GetDIdx(int date, int time, double& out);
    virtual double GetDIdx(const CRect& rect, int x);
    virtual int GetIdx(const CRect& rect, int x);
    // The pixel column of slot idx / D-index d for the right edge and a factor from GetFact.
    // Inline for the plain mapping, which graphs call for every bar on every paint; the kinds
    // that map bars their own way answer through MapPos.
    int GetPos(int right, double fact, int idx) {
        return m_bOwnPos ? MapPos(right, fact, idx) : SlotPos(right, fact, static_cast<double>(idx));
    }
    int GetPos(int right, double fact, double d) {
        return m_bOwnPos ? MapPos(right, fact, d) : SlotPos(right, fact, d);
    }

protected:
    // GetPos of the kinds that set m_bOwnPos in their constructor; they hold the places of the
    // two GetPos forms among the virtual operations. By default the whole slot goes through the
    // D-index form, and that one is the plain mapping.
    virtual int MapPos(int right, double fact, int idx);
    virtual int MapPos(int right, double fact, double d);

public:
    virtual int GetPos(const CRect& rect, double d);
    virtual int GetPos(const CRect& rect, int idx);
    // How far D-indexes move when the right span changes by n.
    virtual double GetSpanChange(int n);
    // Rows between the bars of two dates (and times); 1 when both were found.
    virtual int CalcDIdxOffset(double, double, int date1, int time1, double, double, int date2, int time2,
                               double& out);

    int GetShowStart() const { return m_nShowStart; }
    void SetShowStart(int start) { m_nShowStart = start; }
    int GetShowEnd() const { return m_nShowEnd; }
    void SetShowEnd(int end) { m_nShowEnd = end; }
    int GetShowWidth() const { return m_nShowEnd - m_nShowStart + 1; }
    int GetTotalCnt() const { return m_nTotalCnt; }
    void SetTotalCnt(int total) { m_nTotalCnt = total; }
    int GetLeftSpan() const { return m_nLeftSpan; }
    void SetLeftSpan(int span) { m_nLeftSpan = span; }
    int GetRightSpan() const { return m_nRightSpan; }
    void SetRightSpan(int span) { m_nRightSpan = span; }
    int GetFixedScaleCnt() const { return m_nFixedScaleCnt; }
    int GetScaleType() const { return m_nScaleType; }
    int GetTermType() const { return m_nTermType; }
    int GetTick() const { return m_nTick; }
    void SetTick(int tick) { m_nTick = tick; }
    int GetIndexing() const { return m_bIndexing; }
    int GetAlign() const { return m_nAlign; }
    void SetAlign(int align) { m_nAlign = align; }
    CDataSet* GetDataSet() const { return m_pDataSet; }
    void SetDataSet(CDataSet* data) { m_pDataSet = data; }
    CXScalePropNode* GetScaleProp() { return &m_scaleProp; }
    const std::vector<int>& GetWeekTable() const { return m_arWeek; }
    int GetHeight() const;
    // Only above the minimum height: moves the bottom (align 3) or the top (align 4).
    void SetHeight(int height);

    // Bars added by real-time data and not yet applied; graphs raise it, never lower it.
    int GetPendingBars() const { return m_nPendingBars; }
    void RaisePendingBars(int bars) { m_nPendingBars = std::max(m_nPendingBars, bars); }

    void Init();
    // Widens the shown range and the total to take in the given ones (stores them when no total
    // is set yet).
    void UpdateAxis(int start, int end, int total);
    // Mode 0 stores, 1 widens, 2 narrows to the graphs' merged range (the panes' update).
    void UpdateAxisEx(int start, int end, int total, int mode);
    void CopyScaleProp(CXAxis* other);

    std::string GetPropScaleType() const;
    void SetPropScaleType(const std::string& text);
    std::string GetPropFixedScaleCnt() const;
    void SetPropFixedScaleCnt(const std::string& text);
    std::string GetPropLeftSpan() const;
    void SetPropLeftSpan(const std::string& text);
    std::string GetPropRightSpan() const;
    void SetPropRightSpan(const std::string& text);
    std::string GetPropAlign() const;
    void SetPropAlign(const std::string& text);

    // What the drawers paint, for a strip whose "0" measures digit in the chart font. The value
    // labels are measured with measure.
    CXAxisLabels GetDateLabels(const CRect& axisRect, CSize digit);
    CXAxisLabels GetTimeLabels(const CRect& axisRect, CSize digit);
    CXAxisLabels GetTickLabels(const CRect& axisRect, CSize digit);
    CXAxisLabels GetValLabels(const CRect& axisRect, const std::function<CSize(const std::string&)>& measure);
    // The boxed full label of slot idx (the leftmost and rightmost shown bars); nothing for a slot
    // of the right span or without a label. The right post is plain text without BOXRIGHT.
    void DrawLeftEndPost(QPainter& dc, CRect axisRect, double fact, int idx, CSize, CSize digit);
    void DrawRightEndPost(QPainter& dc, CRect axisRect, double fact, int idx, CSize, CSize digit);
    // The box of the end post of slot idx whose text measures text.
    CRect GetEndPostRect(const CRect& axisRect, double fact, int idx, bool left, CSize text);
    // Label steps: days between day labels (1 or 5), hour labels on (1) or off (0), minutes
    // between minute labels (0 for none, 30, 15 or 5), from the room per shown bar.
    int GetDaySkip(const CRect& axisRect, CSize digit) const;
    int GetHourSkip(const CRect& axisRect, CSize digit) const;
    int GetMinSkip(const CRect& axisRect, CSize digit) const;

    // A date tag on the strip: a box with a small arrow pointing at x, outlined with the painter's
    // pen and brush, its inside in fill, the text in textColour (zel::CLR_NONE: the pen's colour).
    // Align 3 is a strip above the panes.
    static void DrawScalePost(QPainter& dc, int x, const std::string& text, const CRect& axisRect, int align,
                              COLORREF fill, COLORREF textColour = zel::CLR_NONE);
    static CRect GetPostRect(const CRect& axisRect, const CSize& text, int x, int align);
    // A label's size: characters times the digit width, one digit high.
    static CSize GetTextExtent(const std::string& text, CSize digit);
    // Shifted left to end at right when it passes it, then right to start at left.
    static void AdjustScaleTextRect(CRect& rect, int left, int right);
    // A line down from (x, rect.top) to rect.bottom in the painter's pen.
    static void DrawGrid(QPainter& dc, int x, const CRect& rect);

    static void DateSubdivision(int v, int& y, int& m, int& d);
    static void TimeSubdivision(int v, int& h, int& m, int& s);
    // hhmmss to seconds since midnight and back.
    static int TimeToVal(int hhmmss);
    static int ValToTime(int seconds);
    // 1 for the time of a closing record.
    static int ChkSpecialTime(int time) { return time == 999999; }
    // The week key of a date: the Friday (yyyymmdd) of its Monday-to-Sunday week.
    static int GetNextFriday(int yyyymmdd);

protected:
    // The plain mapping: the centre of slot d, half a slot left of its right edge.
    int SlotPos(int right, double fact, double d) const {
        return morr::PixelMinus(right, (d - m_nShowStart + 0.5) * fact);
    }
    // The slots the date, time and tick drawers label; false when there are too few bars.
    struct LabelSpan {
        int last = 0;  // leftmost labelled slot
        int first = 0; // rightmost labelled slot
        int shown = 1; // shown slot count
        double fact = 0;
    };
    bool GetLabelSpan(const CRect& axisRect, LabelSpan& span) const;
    // Walks the shown intraday bars: day changes and, with times, interpolated hour and
    // five-minute positions. Answers the slot of the right end post.
    int CollectTimeCandidates(const CRect& axisRect, const LabelSpan& span, bool hoursAndMinutes,
                              std::vector<std::pair<int, int>>& minutes,
                              std::vector<std::pair<int, int>>& hours,
                              std::vector<std::pair<int, int>>& days);
    void AddDayMarks(CXAxisLabels& labels, const CRect& axisRect, const LabelSpan& span, CSize digit,
                     const std::vector<std::pair<int, int>>& days);
    void AddEndPosts(CXAxisLabels& labels, const LabelSpan& span, int rightPost);
    void PaintLabels(QPainter& dc, const CXAxisLabels& labels, const CRect& axisRect, const CRect& graphRect,
                     int labelsOn, CSize digit);
    void DrawEndPost(QPainter& dc, const CRect& axisRect, double fact, int idx, bool left);
    // An end post's box: its shadow two pixels down and right, the outline over the painter's
    // brush, the inside in fill.
    static void PaintPostBox(QPainter& dc, const CRect& box, COLORREF shadow, COLORREF outline, COLORREF fill);
    // The end posts' shadow: the first pane's border colour blended into the sheet's background.
    COLORREF GetPostShadowColor() const;
    // The week key of data row r: the Friday of its week, from the table Update keeps.
    int GetWeekKey(int r) const;

    int m_nScaleType = 0;
    int m_nAlign = 4;
    CDataSet* m_pDataSet = nullptr;
    int m_bIndexing = 1;
    CXScalePropNode m_scaleProp;
    std::vector<int> m_arWeek;
    int m_nFixedScaleCnt = 0;
    int m_nTermType = -1;
    int m_nTick = 1;
    int m_nMinHeight = 25;
    int m_nPendingBars = 0;
    int m_nShowStart = 0;
    int m_nShowEnd = 0;
    int m_nLeftSpan = 0;
    int m_nRightSpan = 20;
    int m_nTotalCnt = 0;
    // Set by the kinds that override MapPos: GetPos then calls it instead of SlotPos.
    bool m_bOwnPos = false;
};
