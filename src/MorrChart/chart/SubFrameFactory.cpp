// Making graphs by kind name: a new graph is bound to a data set, an analysis entry, an X axis
// and a Y axis (found on the sheet by IDX or made by the chart). Only names filed in the graph
// registry can be made; texts from form and template files never reach anything else.
#include "MorrChart/chart/SubFrame.h"

#include "MorrChart/chart/MoChart.h"
#include "MorrChart/chart/Sheet.h"
#include "MorrChart/data/FormInterface.h"
#include "MorrChart/graphs/base/GraphBase.h"
#include "MorrChart/graphs/base/GraphRegistry.h"
#include "MorrChart/graphs/indicators/GraphSysTrade.h"
#include "ZelAnalData/ZelChartData.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/format/TextNumber.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/xml/XMLNode.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace {

const std::string& NotFoundText() {
    static const std::string text = CUtilLib::UTF8toANSI("找不到.");
    return text;
}

int Decimal(const std::string& text) {
    return static_cast<int>(zel::TextToLong(text));
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

template <class T> T* ChildOf(const CSheet* sheet, const std::string& name, int idx) {
    const CPropertyNode* entry = sheet ? sheet->FindProperty(name, idx) : nullptr;
    return entry ? dynamic_cast<T*>(entry->m_pChild) : nullptr;
}

} // namespace

CGraphBase* CSubFrame::CreateGraph(CDataSet* data, const std::string& grpType, const std::string& name,
                                   const CChartPropData* definition, const std::string& analType,
                                   const std::string& /*whichData*/, const std::string& /*whichYAxisData*/,
                                   const std::string& xIdx, const std::string& yIdx) {
    CGraphBase* graph = CGraphRegistry::CreateGraph(grpType);
    if (!graph) {
        CPrompt::Show("Create" + grpType + NotFoundText(), {}, zel::MB_OK);
        return nullptr;
    }
    // A missing entry is reported by the graph when it binds its definition.
    graph->SetAnalFunc(CGraphRegistry::FindAnalFunc(analType), analType);

    CMoChart* chart = GetChart();
    const std::string kind = definition ? definition->m_strXAxisType : std::string();
    auto* xAxis = ChildOf<CXAxis>(m_pSheet, "XAXIS" + Upper(kind), Decimal(xIdx));
    if (!xAxis && chart && m_pSheet) {
        xAxis = chart->AppendEmptyXAxis(m_pSheet, "XAxis" + kind);
        if (xAxis) xAxis->CopyScaleProp(&m_xPropSrc);
    }
    auto* yAxis = ChildOf<CYAxis>(m_pSheet, "YAXIS", Decimal(yIdx));
    if (!yAxis && chart && m_pSheet) {
        yAxis = chart->AppendEmptyYAxis(m_pSheet);
        if (yAxis) yAxis->CopyScaleProp(&m_yPropSrc);
    }
    // A graph is always drawn against two axes; without them there is nothing to bind.
    if (!xAxis || !yAxis) {
        CGraphRegistry::ReleaseGraph(graph);
        return nullptr;
    }

    graph->SetDataSet(data);
    graph->SetXAxis(xAxis);
    xAxis->AppendGraph(graph);
    graph->SetYAxis(yAxis);
    yAxis->AppendGraph(graph);
    graph->SetDataType(name);
    graph->SetParent(this);
    graph->SetSheet(m_pSheet);
    if (definition) graph->SetPropData(*definition);
    graph->LoadAnalFunc();
    return graph;
}

CGraphBase* CSubFrame::CreateGraphByProp(const CChartPropData* definition, int yMode, int requestIdx) {
    if (!definition || !m_pSheet) return nullptr;
    CFormInterface* request = m_pSheet->FindRequest(requestIdx);
    if (!request) return nullptr;
    CMoChart* chart = GetChart();
    if (yMode == 0) {
        const CGraphBase* first = GetGraphByInsertOrder(0);
        const std::string mine = !first ? "-1" : chart ? chart->GetYAxisGrp(first->GetDataType()) : "";
        const std::string theirs = chart ? chart->GetYAxisGrp(definition->m_strName) : "";
        yMode = mine == theirs ? 1 : 2;
    }

    std::string xIdx = "-1";
    if (GetXAxis() && GetXAxis()->CPropertyObject::GetIdx() >= 0)
        xIdx = std::to_string(GetXAxis()->CPropertyObject::GetIdx());
    else if (m_pSheet->GetXAxisCnt() > 0)
        xIdx = "0";

    CYAxis* yAxis = yMode == 1 ? GetYAxis() : nullptr;
    if (!yAxis && chart) yAxis = chart->AppendEmptyYAxis(m_pSheet);
    if (yAxis) yAxis->CopyScaleProp(&m_yPropSrc);
    const std::string yIdx = yAxis ? std::to_string(yAxis->GetIdx()) : "-1";

    return CreateGraph(request->GetDataSet(), definition->m_strGrpType, definition->m_strName, definition,
                       definition->m_strAnalType, "", "", xIdx, yIdx);
}

CGraphBase* CSubFrame::CreateGraph(const CXMLNode& element) {
    std::string idx = "0", type, dataType, analFunc, whichData, whichYAxisData, xAxis, yAxis;
    const std::pair<const char*, std::string*> names[] = {
        {"IDX", &idx},           {"TYPE", &type},           {"DATATYPE", &dataType},
        {"ANALFUNC", &analFunc}, {"WHICHDATA", &whichData}, {"WHICHYAXISDATA", &whichYAxisData},
        {"XAXIS", &xAxis},       {"YAXIS", &yAxis}};
    for (const auto& [attr, value] : element.GetAttrs())
        for (const auto& [name, target] : names)
            if (strcasecmp(attr.c_str(), name) == 0) *target = value;

    const CChartPropData* definition = nullptr;
    if (type.empty() && !dataType.empty()) {
        definition = CZelChartData::GetPropData(dataType);
        if (!definition) return nullptr;
        type = definition->m_strGrpType.empty() ? "GraphMultiLine" : definition->m_strGrpType;
    }
    if (!m_pSheet || m_pSheet->GetFormInterfaceCnt() == 0) return nullptr;
    CGraphBase* graph = CreateGraph(m_pSheet->GetFormInterface(0)->GetDataSet(), type, dataType, definition,
                                    analFunc, whichData, whichYAxisData, xAxis, yAxis);
    if (graph) graph->SetIdx(Decimal(idx));
    return graph;
}

void CSubFrame::CopyGraph(CSubFrame* source) {
    if (!source || source == this) return;
    for (int i = 0; i < source->GetGraphCnt(); ++i) {
        CGraphBase* graph = source->GetGraphByInsertOrder(i);
        const int yMode = source->GetYAxis() && graph->GetYAxis() == source->GetYAxis() ? 1 : 2;
        CGraphBase* copy =
            CreateGraphByProp(&graph->GetPropData(), yMode, Decimal(graph->GetPropRequestIdx()));
        if (!copy) continue;
        AppendGraph(copy);
        if (graph->GetXAxis())
            copy->GetXAxis()->GetScaleProp()->CopyProperty(*graph->GetXAxis()->GetScaleProp());
        if (graph->GetYAxis()) copy->GetYAxis()->CopyProperty(graph->GetYAxis());
        // A strategy graph's definition holds the formulas only: its name and order settings,
        // which its legend shows, travel apart.
        auto* strategy = dynamic_cast<CGraphSysTrade*>(graph);
        if (auto* copied = dynamic_cast<CGraphSysTrade*>(copy); strategy && copied) {
            copied->GetSysTradeProp() = strategy->GetSysTradeProp();
            copied->GetOrderInfo() = strategy->GetOrderInfo();
        }
    }
}
