#include "MorrChart/axes/XAxisKinds.h"

CXAxisPointAndFigure::CXAxisPointAndFigure() {
    m_strName = "XAXISPOINTANDFIGURE";
    m_nType = MO_TYPE_XAXIS_POINTANDFIGURE;
    m_bOwnPos = true;
}
CXAxisPointAndFigure::~CXAxisPointAndFigure() = default;

CXAxisReverseCurve::CXAxisReverseCurve() {
    m_strName = "XAXISREVERSECURVE";
    m_nType = MO_TYPE_XAXIS_REVERSECURVE;
    m_bIndexing = 0;
    m_bOwnPos = true;
}
CXAxisReverseCurve::~CXAxisReverseCurve() = default;

CXAxisCandleVolume::CXAxisCandleVolume() {
    m_strName = "XAXISCANDLEVOLUME";
    m_nType = MO_TYPE_XAXIS_CANDLEVOLUME;
    m_bOwnPos = true;
}
CXAxisCandleVolume::~CXAxisCandleVolume() = default;

CXAxisThreeLineBreak::CXAxisThreeLineBreak() {
    m_strName = "XAXISTHREELINEBREAK";
    m_nType = MO_TYPE_XAXIS_THREELINEBREAK;
}
CXAxisThreeLineBreak::~CXAxisThreeLineBreak() = default;
