#include "MorrChart/chart/SubFrame.h"

#include "MorrChart/chart/MoChart.h"
#include "MorrChart/chart/Sheet.h"
#include "MorrChart/graphs/GraphBase.h"
#include "ZelCommon/GdiPaint.h"
#include "ZelCommon/TextNumber.h"
#include "ZelCommon/XMLNode.h"

#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

int Decimal(const std::string& text) {
    return static_cast<int>(zel::TextToLong(text));
}

// Four comma-separated numbers; anything else leaves the rectangle alone.
bool ParseFour(const std::string& text, CRect& out) {
    CRect parsed;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &parsed.left, &parsed.top, &parsed.right, &parsed.bottom) !=
        4)
        return false;
    out = parsed;
    return true;
}

std::string FormatFour(const CRect& r) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return text;
}

template <class T> T* At(const std::vector<T*>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : nullptr;
}

} // namespace

CSubFrame::CSubFrame() {
    m_strName = "SUBFRAME";
    m_nType = MO_TYPE_SUBFRAME;
    m_clrBorder.fromString("10,0,0,0");
    InitProperty();
}

CSubFrame::~CSubFrame() {
    CMoChart* chart = GetChart();
    for (CGraphBase* graph : m_arGraph) {
        if (chart) chart->ForgetObject(graph);
        delete graph;
    }
    if (chart) chart->ForgetObject(this);
}

void CSubFrame::InitProperty() {
    AppendProperty(
        PROP_RECT, "RECT", Getter(&CMoObject::GetPropRect),
        [](CPropertyObject& o, const std::string& v) { static_cast<CSubFrame&>(o).SetPropRect(v); });
    AppendProperty(PROP_RECT, "MARGIN", Getter(&CSubFrame::GetPropMargin), Setter(&CSubFrame::SetPropMargin));
    AppendProperty(PROP_COLOR, "BORDERCOLOR", Getter(&CSubFrame::GetPropBorderColor),
                   Setter(&CSubFrame::SetPropBorderColor));
    AppendProperty(PROP_COLOR, "GRAPHBGCOLOR", Getter(&CSubFrame::GetPropGraphBgColor),
                   Setter(&CSubFrame::SetPropGraphBgColor));
    AppendProperty(PROP_SIDES, "AXISVISIBLITY", Getter(&CSubFrame::GetPropAxisVisiblity),
                   Setter(&CSubFrame::SetPropAxisVisiblity));
    AppendProperty(PROP_FLAG, "INVERTY", Getter(&CSubFrame::GetPropInvertY),
                   Setter(&CSubFrame::SetPropInvertY));
    AppendProperty(PROP_FLAG, "APPLYLOGY", Getter(&CSubFrame::GetPropApplyLogY),
                   Setter(&CSubFrame::SetPropApplyLogY));
    AppendProperty(PROP_SIDES, "BORDER", Getter(&CSubFrame::GetPropDrawFrameBorder),
                   Setter(&CSubFrame::SetPropDrawFrameBorder));
    AppendProperty(PROP_SIDES, "GRAPHBORDER", Getter(&CSubFrame::GetPropDrawGraphBorder),
                   Setter(&CSubFrame::SetPropDrawGraphBorder));
    AppendProperty(PROP_FLAG, "MINMAXLABEL", Getter(&CSubFrame::GetPropDrawMinMax),
                   Setter(&CSubFrame::SetPropDrawMinMax));
    AppendProperty(PROP_INT, "TOPGAP", Getter(&CSubFrame::GetPropTopGap), Setter(&CSubFrame::SetPropTopGap));
    AppendProperty(PROP_INT, "BOTTOMGAP", Getter(&CSubFrame::GetPropBottomGap),
                   Setter(&CSubFrame::SetPropBottomGap));
}

int CSubFrame::Create(const std::string& /*name*/, CRect rect, CSheet* sheet) {
    SetRect(rect);
    m_pSheet = sheet;
    return 1;
}

CMoChart* CSubFrame::GetChart() const {
    return m_pSheet ? m_pSheet->GetChart() : nullptr;
}

int CSubFrame::GetChartBrush() const {
    CMoChart* chart = GetChart();
    return chart ? chart->GetChartBrush() : 0;
}

void CSubFrame::Invalidate() {
    if (m_pSheet) m_pSheet->Invalidate();
}

void CSubFrame::AppendGraph(CGraphBase* graph) {
    if (!graph) return;
    m_arGraph.push_back(graph);
    m_arGraphInsert.push_back(graph);
    AppendXAxis(graph->GetXAxis());
    AppendYAxis(graph->GetYAxis());
    CalcRect();
}

void CSubFrame::RemoveGraphAt(int i) {
    CGraphBase* graph = At(m_arGraph, i);
    if (!graph) return;
    graph->DetachAxes();
    m_arGraph.erase(m_arGraph.begin() + i);
    RemoveProperty(graph);
    std::erase(m_arGraphInsert, graph);
    if (CMoChart* chart = GetChart()) chart->ForgetObject(graph);
    delete graph;
}

CGraphBase* CSubFrame::GetGraph(int i) const {
    return At(m_arGraph, i);
}

CGraphBase* CSubFrame::GetGraphByInsertOrder(int i) const {
    return At(m_arGraphInsert, i);
}

void CSubFrame::AppendXAxis(CXAxis* axis) {
    if (!axis || std::find(m_arXAxis.begin(), m_arXAxis.end(), axis) != m_arXAxis.end()) return;
    m_arXAxis.push_back(axis);
    if (m_pSheet) m_pSheet->UpdateAxis(nullptr);
    m_xPropSrc.CopyScaleProp(axis);
}

void CSubFrame::AppendYAxis(CYAxis* axis) {
    if (!axis || std::find(m_arYAxis.begin(), m_arYAxis.end(), axis) != m_arYAxis.end()) return;
    m_arYAxis.push_back(axis);
    if (m_pSheet) m_pSheet->UpdateAxis(nullptr);
    m_yPropSrc.CopyScaleProp(axis);
}

void CSubFrame::AxisCleaning() {
    std::erase_if(m_arXAxis, [this](CXAxis* axis) {
        return std::none_of(m_arGraph.begin(), m_arGraph.end(),
                            [axis](CGraphBase* graph) { return graph->GetXAxis() == axis; });
    });
    std::erase_if(m_arYAxis, [this](CYAxis* axis) {
        return std::none_of(m_arGraph.begin(), m_arGraph.end(),
                            [axis](CGraphBase* graph) { return graph->GetYAxis() == axis; });
    });
}

CXAxis* CSubFrame::GetXAxis(int i) const {
    return At(m_arXAxis, i);
}

CYAxis* CSubFrame::GetYAxis(int i) const {
    return At(m_arYAxis, i);
}

int CSubFrame::Update() {
    int changed = 0;
    for (CGraphBase* graph : m_arGraph)
        changed |= graph->Update();
    if (changed) {
        UpdateAxis();
        CalcRect();
    }
    return changed;
}

void CSubFrame::RTUpdate(int n) {
    for (CGraphBase* graph : m_arGraph)
        graph->RTUpdate(n);
}

void CSubFrame::UpdateAxis() {
    for (CXAxis* axis : m_arXAxis) {
        int first = 0, last = 0, total = 0, answered = 0;
        for (CGraphBase* graph : m_arGraph) {
            int f = 0, l = 0, t = 0;
            if (graph->GetXAxis() != axis || !graph->GetDataRange(f, l, t)) continue;
            first = answered ? std::min(first, f) : f;
            last = answered ? std::max(last, l) : l;
            total = answered ? std::max(total, t) : t;
            answered = 1;
        }
        if (answered) axis->UpdateAxisEx(first, last, total, 2);
    }
    for (CYAxis* axis : m_arYAxis) {
        double min = 0, max = 0;
        int answered = 0;
        for (CGraphBase* graph : m_arGraph) {
            double lo = 0, hi = 0;
            if (graph->GetYAxis() != axis || !graph->IsShow() || !graph->GetMinMax(lo, hi)) continue;
            min = answered ? std::min(min, lo) : lo;
            max = answered ? std::max(max, hi) : hi;
            answered = 1;
        }
        if (answered) axis->UpdateAxis(min, max);
    }
}

void CSubFrame::SetRect(CRect rect) {
    CMoObject::SetRect(rect);
    CalcRect();
}

void CSubFrame::ReleaseFocus() {
    for (CGraphBase* graph : m_arGraph)
        graph->ReleaseFocus();
    m_bFocus = 0;
}

void CSubFrame::UpdateColor() {
    for (auto it = m_arGraph.rbegin(); it != m_arGraph.rend(); ++it)
        (*it)->UpdateColor();
}

// The floor, the focus frame and the pane buttons need the pane's areas, which its layout
// computes; until then they draw nothing.
void CSubFrame::DrawFloor(QPainter*) {}
void CSubFrame::DrawFocusedFrame(QPainter*) {}
void CSubFrame::DrawFrameFuncBtn(QPainter*) {}

void CSubFrame::DrawAxis(QPainter* dc, const CRect& /*clip*/) {
    if (dc) DrawFrameBorder(dc, m_rect);
}

void CSubFrame::DrawGraph(QPainter* dc) {
    if (!dc || !m_pSheet || !m_pSheet->GetDataReady()) return;
    for (CGraphBase* graph : m_arGraph)
        if (graph->IsShow()) graph->Draw(dc);
}

void CSubFrame::DrawFrameBorder(QPainter* dc, CRect r) {
    const COLORREF colour = GetBorderColor();
    auto side = [&](int x1, int y1, int x2, int y2) { zel::gdi::LineTo(*dc, x1, y1, x2, y2, colour); };
    if (m_rcFrameBorder.left) side(r.left, r.bottom, r.left, r.top);
    if (m_rcFrameBorder.top) side(r.left, r.top, r.right, r.top);
    if (m_rcFrameBorder.right) side(r.right, r.top, r.right, r.bottom);
    if (m_rcFrameBorder.bottom) side(r.right, r.bottom, r.left, r.bottom);
}

std::string CSubFrame::GetPropMargin() const {
    return FormatFour(m_rcMargin);
}
void CSubFrame::SetPropMargin(const std::string& text) {
    if (ParseFour(text, m_rcMargin)) CalcRect();
}
std::string CSubFrame::GetPropBorderColor() const {
    return m_clrBorder.toString();
}
void CSubFrame::SetPropBorderColor(const std::string& text) {
    m_clrBorder.fromString(text);
}
std::string CSubFrame::GetPropGraphBgColor() const {
    return m_clrGraphBg.toString();
}
void CSubFrame::SetPropGraphBgColor(const std::string& text) {
    m_clrGraphBg.fromString(text);
}
std::string CSubFrame::GetPropAxisVisiblity() const {
    return FormatFour(m_rcAxisVisible);
}
void CSubFrame::SetPropAxisVisiblity(const std::string& text) {
    if (ParseFour(text, m_rcAxisVisible)) CalcRect();
}
std::string CSubFrame::GetPropInvertY() const {
    return std::to_string(m_bInvertY);
}
void CSubFrame::SetPropInvertY(const std::string& text) {
    m_bInvertY = Decimal(text);
}
std::string CSubFrame::GetPropApplyLogY() const {
    return std::to_string(m_bApplyLogY);
}
void CSubFrame::SetPropApplyLogY(const std::string& text) {
    m_bApplyLogY = Decimal(text);
}
std::string CSubFrame::GetPropDrawFrameBorder() const {
    return FormatFour(m_rcFrameBorder);
}
void CSubFrame::SetPropDrawFrameBorder(const std::string& text) {
    ParseFour(text, m_rcFrameBorder);
}
std::string CSubFrame::GetPropDrawGraphBorder() const {
    return FormatFour(m_rcGraphBorder);
}
void CSubFrame::SetPropDrawGraphBorder(const std::string& text) {
    ParseFour(text, m_rcGraphBorder);
}
std::string CSubFrame::GetPropDrawMinMax() const {
    return std::to_string(m_bMinMaxLabel);
}
void CSubFrame::SetPropDrawMinMax(const std::string& text) {
    m_bMinMaxLabel = Decimal(text);
}
std::string CSubFrame::GetPropTopGap() const {
    return std::to_string(m_nTopGap);
}
void CSubFrame::SetPropTopGap(const std::string& text) {
    m_nTopGap = Decimal(text);
}
std::string CSubFrame::GetPropBottomGap() const {
    return std::to_string(m_nBottomGap);
}
void CSubFrame::SetPropBottomGap(const std::string& text) {
    m_nBottomGap = Decimal(text);
}

int CSubFrame::ReadDataHook(const CXMLNode& element) {
    CMoObject::ReadDataHook(element);
    return 1;
}
