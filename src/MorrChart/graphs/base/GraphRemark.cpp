// Legends and tool tips of a graph: the entries built from the definition's remarks with their
// placeholders, their layout in the frame rect with the up and down arrows, and the tool tip of
// the slot under the mouse.
#include "MorrChart/graphs/base/GraphBase.h"

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "MorrChart/axes/XAxis.h"
#include "MorrChart/chart/MoChart.h"
#include "MorrChart/chart/SubFrame.h"
#include "MorrChart/graphs/base/GraphPaint.h"
#include "MorrChart/util/ChartColor.h"
#include "MorrChart/util/ChartDraw.h"
#include "ZelCommon/paint/Contrast.h"
#include "ZelCommon/paint/QtColor.h"
#include "ZelCommon/text/QtText.h"
#include "ZelCommon/format/TextNumber.h"
#include "ZelCtrls/CtrlCommon.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Removes every occurrence; true when there was one.
bool RemoveAll(std::string& text, const std::string& marker) {
    const size_t before = text.size();
    ReplaceAll(text, marker, "");
    return text.size() != before;
}

std::string Printf(const char* format, double value) {
    char text[400];
    zel::CLocaleSnprintf(text, sizeof text, format, value);
    return text;
}

// Legends are drawn on one line; line breaks (the tower's "(type\nO:..\nC:..)") become blanks
// before the text is measured, so the measured width is the drawn one.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

CSize TextExtent(QPainter& dc, const std::string& text) {
    const QFontMetrics metrics(dc.font());
    return {metrics.horizontalAdvance(zel::ToQString(text)), metrics.height()};
}

IZelFormVar* FindFormVar(CMoChart* chart, const std::string& name) {
    IZelForm* form = chart ? chart->GetForm() : nullptr;
    return form && !name.empty() ? form->GetFormVar(name.c_str()) : nullptr;
}

} // namespace

void CGraphBase::MakeRemark() {
    m_arRemark.clear();
    CMoChart* chart = GetChart();
    IZelForm* form = chart ? chart->GetForm() : nullptr;
    const bool runMode = form && form->IsRunMode();
    const auto& remarks = m_propData.m_arrRemark;
    const auto& lines = m_propData.m_arrGraphLine;
    if (!lines.empty()) {
        for (size_t i = 0; i < remarks.size() && i < lines.size(); ++i) {
            if (runMode && !remarks[i].m_bVisible) continue;
            const COLORREF colour =
                lines[i].m_bColor1Visible ? lines[i].m_clrColor1.GetRGBColor() : remarks[i].m_clrColor;
            m_arRemark.push_back(
                std::make_unique<CRemarkNode>(ExpandRemarkText(remarks[i].m_strRemark, m_propData), colour));
        }
        ApplyRemarkVar();
        if (m_arRemark.size() == 1) m_userRemark.m_clrColor = m_arRemark.front()->m_clrColor;
        return;
    }
    const COLORREF background = m_pParent ? m_pParent->GetGraphBg() : zel::RGB(255, 255, 255);
    for (const CRemarkProp& remark : remarks) {
        if (runMode && !remark.m_bVisible) continue;
        m_arRemark.push_back(std::make_unique<CRemarkNode>(ExpandRemarkText(remark.m_strRemark, m_propData),
                                                           morr::InvertColor(background)));
    }
    ApplyRemarkVar();
}

std::string CGraphBase::ExpandRemarkText(const std::string& source, const CChartPropData& definition) {
    std::string text = source;
    for (int n = 1; n <= 5; ++n) {
        if (definition.m_nArgType & (1 << (n - 1)))
            ReplaceAll(text, "__dArg" + std::to_string(n), Printf("%.2f", definition.m_dArg[n - 1]));
        else
            ReplaceAll(text, "__nArg" + std::to_string(n), std::to_string(definition.m_nArg[n - 1]));
    }
    ReplaceAll(text, "__matype", definition.m_strMAType);
    ReplaceAll(text, "__pricetype", definition.m_strPriceType);
    ReplaceAll(text, "__functext", definition.m_strName);
    ReplaceAll(text, "__file", definition.m_strFile);
    if (text.find("__code") != std::string::npos) ReplaceAll(text, "__code", GetCode());
    // Longest numbers first, so that "__title10" is line 10's title and not line 1's and a "0".
    for (size_t i = definition.m_arrGraphLine.size(); i-- > 0 && text.find("__title") != std::string::npos;)
        ReplaceAll(text, "__title" + std::to_string(i), definition.m_arrGraphLine[i].m_strTitle);
    return text;
}

void CGraphBase::ApplyRemarkVar() {
    IZelFormVar* var = FindFormVar(GetChart(), m_strRemarkVar);
    if (!var) return;
    const size_t count = std::min(static_cast<size_t>(std::max(var->GetSize(), 0)), m_arRemark.size());
    for (size_t i = 0; i < count; ++i)
        m_arRemark[i]->m_strRemark = var->GetStr(static_cast<int>(i));
}

int CGraphBase::DrawRemark(QPainter* dc, int& x, int& y, int& columnWidth, int layout) {
    if (!dc) return 0;
    const CRect& area = m_rcFrame;
    const int areaWidth = area.Width(), areaHeight = area.Height();
    const COLORREF background = m_pParent ? m_pParent->GetGraphBg() : zel::RGB(255, 255, 255);
    const bool focused = IsFocused();
    int changed = 0;
    dc->save();
    // A legend never spills out of its pane (one too wide for it is cut at its right edge).
    dc->setClipRect(QRect(area.left, area.top, areaWidth, areaHeight), Qt::IntersectClip);

    // Text on the graph background, once more one pixel to the right for a bold look; in its
    // line's colour, or a darker (on a dark background lighter) shade of it where the colour
    // itself would not read on the background.
    auto drawText = [&](const std::string& text, const CRect& rect, int textHeight, COLORREF colour,
                        bool bold) {
        const CSize extent = TextExtent(*dc, text);
        const int left = (rect.left + rect.right) / 2 - extent.cx / 2;
        dc->fillRect(left, (rect.top + rect.bottom - textHeight) / 2, extent.cx, textHeight,
                     zel::ToQColor(background));
        dc->setPen(zel::ToQColor(zel::ReadableShade(colour, background)));
        morr::DrawTextCentered(*dc, text, rect, textHeight);
        if (bold)
            morr::DrawTextCentered(*dc, text, CRect{rect.left + 1, rect.top, rect.right + 1, rect.bottom},
                                   textHeight);
    };

    if (!m_userRemark.m_strRemark.empty()) {
        const std::string text = m_arRemark.empty() ? std::string() : OneLine(GetRemarkString(0));
        const CSize extent = TextExtent(*dc, text);
        const int d = extent.cx + 10;
        if (layout == 2) columnWidth = std::max(columnWidth, d);
        if (layout == 1 && x + d > areaWidth) {
            x = 0;
            y += extent.cy + 2;
        }
        if (layout != 1 && y + extent.cy > areaHeight) {
            y = 0;
            x += columnWidth + 2;
            columnWidth = d;
        }
        const CRect rect{x + area.left, y + area.top, x + area.left + d, y + area.top + extent.cy};
        if (rect != m_userRemark.m_rect) {
            m_userRemark.m_rect = rect;
            changed = 1;
        }
        const COLORREF colour =
            focused ? morr::DarkenColor(m_userRemark.m_clrColor) : m_userRemark.m_clrColor;
        drawText(text, rect, extent.cy, colour, focused);
        if (layout == 1)
            x += d + 2;
        else
            y += extent.cy + 2;
        dc->restore();
        return changed;
    }

    for (size_t i = 0; i < m_arRemark.size(); ++i) {
        std::string text = OneLine(GetRemarkString(static_cast<int>(i)));
        RemoveAll(text, "__updown");
        // A value that fell ("__up": the older one was higher) gets a downward arrow.
        int arrow = 0;
        if (RemoveAll(text, "__up"))
            arrow = 4;
        else if (RemoveAll(text, "__down"))
            arrow = 1;
        const CSize extent = TextExtent(*dc, text);
        const int w = extent.cx, h = extent.cy;
        if (layout == 2) columnWidth = std::max(columnWidth, w);
        // A legend wider than the pane stays at the start of its line, cut at the pane's edge: on
        // a line of its own it would not fit either, and a narrow pane (a dialog's preview) would
        // lose it.
        if (layout == 1 && x > 0 && x + w > areaWidth) {
            x = 0;
            y += h + 2;
        }
        if (layout != 1 && y + h > areaHeight) {
            y = 0;
            x += columnWidth + 2;
            columnWidth = w;
        }
        const CRect rect{x + area.left, y + area.top, x + area.left + w, y + area.top + h};
        if ((x > 0 && rect.right > area.right) || rect.bottom > area.bottom) break;
        // The place that takes clicks is the part drawn.
        const CRect shown{rect.left, rect.top, std::min(rect.right, area.right), rect.bottom};
        CRemarkNode& entry = *m_arRemark[i];
        if (shown != entry.m_rect) {
            entry.m_rect = shown;
            changed = 1;
        }
        const COLORREF colour = focused ? morr::DarkenColor(entry.m_clrColor) : entry.m_clrColor;
        if (focused && m_arRemark.size() > 1) {
            dc->setPen(zel::ToQColor(colour));
            morr::GdiLine(*dc, rect.left + 4, rect.bottom, rect.right - 4, rect.bottom);
        }
        drawText(text, rect, h, colour,
                 focused && (m_arRemark.size() == 1 || static_cast<int>(i) == m_nSelectedRemark));
        if (arrow) {
            const CRect box{rect.right, rect.top, rect.right + rect.Height(), rect.bottom};
            dc->fillRect(box.left, box.top, box.Width(), box.Height(), zel::ToQColor(background));
            CtrlCommon::DrawArrow(dc, CRect{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, arrow,
                                  true, zel::CLR_NONE);
        }
        const int advance = (layout == 1 ? w : h) + 12 + (arrow ? 10 : 0);
        (layout == 1 ? x : y) += advance;
    }
    dc->restore();
    return changed;
}

std::string CGraphBase::GetToolTipText() {
    const std::string label = m_pXAxis ? m_pXAxis->GetData(m_nIdxUnderMouse) : std::string();
    if (label.empty()) return {};
    std::string text;
    if (!m_strRemarkVar.empty()) {
        if (IZelFormVar* var = FindFormVar(GetChart(), m_strRemarkVar)) text = var->GetStr(0);
    } else {
        text = m_userRemark.m_strRemark;
    }
    if (text.empty() && !m_arRemark.empty()) text = m_arRemark.front()->m_strRemark;
    return text + "\n[" + label + "]\n\n";
}

CRect CGraphBase::GetToolTipRect() {
    if (!m_pXAxis) return {};
    const int x = m_pXAxis->GetPos(m_rect, m_nIdxUnderMouse);
    const int half = std::max(2, static_cast<int>(m_pXAxis->GetFact(m_rect.right - m_rect.left)));
    return {x - half, m_rcFrame.top, x + half, m_rcFrame.bottom};
}

void CGraphBase::UpdateToolTip() {
    if (m_bValueVisible != 1) return;
    CMoChart* chart = GetChart();
    if (!chart || !chart->HasToolTip()) return;
    const std::string text = GetToolTipText();
    if (text.empty()) return;
    chart->SetToolTipTool(text, GetToolTipRect());
}
