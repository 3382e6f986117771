#include "MorrChart/chart/MoChart.h"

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

void CMoChart::ForgetObject(const CMoObject* object) {
    std::erase(m_arCapture, object);
    if (m_pFocusObject == object) m_pFocusObject = nullptr;
}

CRect CMoChart::GetScaleBarRect() {
    const int width = m_imgBack.width(), height = m_imgBack.height();
    return {0, height - 20, width, height};
}
