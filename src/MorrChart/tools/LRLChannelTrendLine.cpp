#include "MorrChart/tools/LRLChannelTrendLine.h"

CLRLChannelTrendLine::CLRLChannelTrendLine() {
    m_nType = kCode;
}

CTrendLineBase* CLRLChannelTrendLine::Clone() {
    return CloneTo(new CLRLChannelTrendLine);
}
