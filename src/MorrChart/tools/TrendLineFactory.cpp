#include "MorrChart/tools/TrendLineFactory.h"

#include "MorrChart/tools/RectTrendLine.h"
#include "MorrChart/tools/StraightTrendLine.h"
#include "MorrChart/tools/TriangleTrendLine.h"

CTrendLineBase* CreateTrendLine(int code) {
    switch (code) {
    case CStraightTrendLine::kCode:
        return new CStraightTrendLine;
    case CRectTrendLine::kCode:
        return new CRectTrendLine;
    case CTriangleTrendLine::kCode:
        return new CTriangleTrendLine;
    default:
        return nullptr;
    }
}
