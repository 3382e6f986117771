#include "ZelBarChartCtrl.h"

#include "ChartMath.h"
#include "ZelCtrls/CtrlFactories.h"

ZEL_CTRLS_FACTORY(ZelBarChart, CZelBarChartCtrl)

CDefaultMap& CZelBarChartCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelBarChartCtrl::CZelBarChartCtrl() : CZelChartFrame("ZelBarChart") {
    AddVariableProperties();
    AddStyleProperties();
    SetDefaultValue(ClassDefaults());
}

void CZelBarChartCtrl::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

void CZelBarChartCtrl::RealTimeUpdate() {
    if (Changed(m_pCodeVar) || Changed(m_pValueVar)) Update();
}

void CZelBarChartCtrl::LoadSeries() {
    m_arrLabel = ReadLabels();
    m_nLabelRows = zel::chart::BarLabelRows(m_arrLabel);
    LoadValues();
}

int CZelBarChartCtrl::LabelBottom(const CRect& client, CSize rangeExtent) const {
    return LabelRowsBottom(client, rangeExtent);
}

void CZelBarChartCtrl::DrawContent(QPainter& dc, const CRect&, const CRect& inner, bool labels) {
    DrawValueAxis(dc, inner);
    if (labels) DrawLabels(dc, inner);
    const int width = zel::chart::SharedBarWidth(inner.Width(), static_cast<int>(BarCount()));
    DrawBars(dc, inner, inner.left + 4, width, 0);
}
