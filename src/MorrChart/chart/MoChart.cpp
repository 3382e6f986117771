#include "MorrChart/chart/MoChart.h"

#include "MorrChart/chart/Sheet.h"
#include "MorrChart/graphs/GraphBase.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

CMoChart::CMoChart() = default;
CMoChart::~CMoChart() = default;

void CMoChart::SetCapture(CMoObject* object) {
    if (object && std::find(m_arCapture.begin(), m_arCapture.end(), object) == m_arCapture.end())
        m_arCapture.push_back(object);
}

void CMoChart::ReleaseCapture(CMoObject* object) {
    std::erase(m_arCapture, object);
}

std::string CMoChart::GetYAxisGrp(const std::string& name) const {
    const auto it = m_mapYAxisGrp.find(name);
    return it == m_mapYAxisGrp.end() ? std::string() : it->second;
}

void CMoChart::PostDeleteGraph(CSheet* sheet, CGraphBase* graph) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !graph) return;
    QMetaObject::invokeMethod(
        app,
        [this, chart = std::weak_ptr<int>(m_pAlive), sheet, graph, alive = graph->GetAliveToken()] {
            if (!chart.expired() && !alive.expired()) OnDeleteGraph(sheet, graph);
        },
        Qt::QueuedConnection);
}

void CMoChart::OnDeleteGraph(CSheet* sheet, CGraphBase* graph) {
    if (sheet) sheet->ProcessDeleteGraph(graph);
}

void CMoChart::ForgetObject(const CMoObject* object) {
    std::erase(m_arCapture, object);
    if (m_pFocusObject == object) m_pFocusObject = nullptr;
    if (m_pPressedObj == object) m_pPressedObj = nullptr;
}

CRect CMoChart::GetScaleBarRect() {
    const int width = m_imgBack.width(), height = m_imgBack.height();
    return {0, height - 20, width, height};
}
