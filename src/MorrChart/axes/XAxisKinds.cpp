#include "MorrChart/axes/XAxisKinds.h"

CXAxisPointAndFigure::CXAxisPointAndFigure() {
    m_strName = "XAXISPOINTANDFIGURE";
    m_nType = MO_TYPE_XAXIS_POINTANDFIGURE;
}
CXAxisPointAndFigure::~CXAxisPointAndFigure() = default;

CXAxisReverseCurve::CXAxisReverseCurve() {
    m_strName = "XAXISREVERSECURVE";
    m_nType = MO_TYPE_XAXIS_REVERSECURVE;
    m_bIndexing = 0;
}
CXAxisReverseCurve::~CXAxisReverseCurve() = default;

CXAxisCandleVolume::CXAxisCandleVolume() {
    m_strName = "XAXISCANDLEVOLUME";
    m_nType = MO_TYPE_XAXIS_CANDLEVOLUME;
}
CXAxisCandleVolume::~CXAxisCandleVolume() = default;

CXAxisThreeLineBreak::CXAxisThreeLineBreak() {
    m_strName = "XAXISTHREELINEBREAK";
    m_nType = MO_TYPE_XAXIS_THREELINEBREAK;
}
CXAxisThreeLineBreak::~CXAxisThreeLineBreak() = default;
