#include "MorrChart/tools/TrendLineFactory.h"

#include "MorrChart/tools/AccResArcTrendLine.h"
#include "MorrChart/tools/AccResFanTrendLine.h"
#include "MorrChart/tools/AccResLineTrendLine.h"
#include "MorrChart/tools/AndrewPFTrendLine.h"
#include "MorrChart/tools/BuyTrendLine.h"
#include "MorrChart/tools/ChestBoxTrendLine.h"
#include "MorrChart/tools/CircleTrendLine.h"
#include "MorrChart/tools/CrossTrendLine.h"
#include "MorrChart/tools/CycleEqualTrendLine.h"
#include "MorrChart/tools/EquidistantTrendLine.h"
#include "MorrChart/tools/FiboArcTrendLine.h"
#include "MorrChart/tools/FiboBoxTrendLine.h"
#include "MorrChart/tools/FiboFanTrendLine.h"
#include "MorrChart/tools/FiboRetTrendLine.h"
#include "MorrChart/tools/FiboTimeTrendLine.h"
#include "MorrChart/tools/GannFanUpTrendLine.h"
#include "MorrChart/tools/GannGridTrendLine.h"
#include "MorrChart/tools/GannLineTrendLine.h"
#include "MorrChart/tools/GoldfeetTrendLine.h"
#include "MorrChart/tools/HoriTrendLine.h"
#include "MorrChart/tools/LRLChannelTrendLine.h"
#include "MorrChart/tools/LRLTrendLine.h"
#include "MorrChart/tools/PencilTrendLine.h"
#include "MorrChart/tools/QuadrantTrendLine.h"
#include "MorrChart/tools/RaffTrendLine.h"
#include "MorrChart/tools/RectTrendLine.h"
#include "MorrChart/tools/SellTrendLine.h"
#include "MorrChart/tools/StdErrTrendLine.h"
#include "MorrChart/tools/StraightTrendLine.h"
#include "MorrChart/tools/SymDnArrowTrendLine.h"
#include "MorrChart/tools/SymUpArrowTrendLine.h"
#include "MorrChart/tools/TextTrendLine.h"
#include "MorrChart/tools/TironeTrendLine.h"
#include "MorrChart/tools/TriangleTrendLine.h"
#include "MorrChart/tools/VertTrendLine.h"

CTrendLineBase* CreateTrendLine(int code) {
    switch (code) {
    case CHoriTrendLine::kCode:
        return new CHoriTrendLine;
    case CVertTrendLine::kCode:
        return new CVertTrendLine;
    case CCrossTrendLine::kCode:
        return new CCrossTrendLine;
    case CStraightTrendLine::kCode:
        return new CStraightTrendLine;
    case CRectTrendLine::kCode:
        return new CRectTrendLine;
    case CSymUpArrowTrendLine::kCode:
        return new CSymUpArrowTrendLine;
    case CSymDnArrowTrendLine::kCode:
        return new CSymDnArrowTrendLine;
    case CLRLTrendLine::kCode:
        return new CLRLTrendLine;
    case CLRLChannelTrendLine::kCode:
        return new CLRLChannelTrendLine;
    case CStdErrTrendLine::kCode:
        return new CStdErrTrendLine;
    case CRaffTrendLine::kCode:
        return new CRaffTrendLine;
    case CTriangleTrendLine::kCode:
        return new CTriangleTrendLine;
    case CPencilTrendLine::kCode:
        return new CPencilTrendLine;
    case CFiboFanTrendLine::kCode:
        return new CFiboFanTrendLine;
    case CFiboArcTrendLine::kCode:
        return new CFiboArcTrendLine;
    case CFiboRetTrendLine::kCode:
        return new CFiboRetTrendLine;
    case CFiboBoxTrendLine::kCode:
        return new CFiboBoxTrendLine;
    case CFiboTimeTrendLine::kCode:
        return new CFiboTimeTrendLine;
    case CGannLineTrendLine::kCode:
        return new CGannLineTrendLine;
    case CGannFanUpTrendLine::kCode:
        return new CGannFanUpTrendLine;
    case CGannGridTrendLine::kCode:
        return new CGannGridTrendLine;
    case CTextTrendLine::kCode:
        return new CTextTrendLine;
    case CBuyTrendLine::kCode:
        return new CBuyTrendLine;
    case CSellTrendLine::kCode:
        return new CSellTrendLine;
    case CTironeTrendLine::kCode:
        return new CTironeTrendLine;
    case CQuadrantTrendLine::kCode:
        return new CQuadrantTrendLine;
    case CChestBoxTrendLine::kCode:
        return new CChestBoxTrendLine;
    case CEquidistantTrendLine::kCode:
        return new CEquidistantTrendLine;
    case CCircleTrendLine::kCode:
        return new CCircleTrendLine;
    case CCycleEqualTrendLine::kCode:
        return new CCycleEqualTrendLine;
    case CAccResArcTrendLine::kCode:
        return new CAccResArcTrendLine;
    case CAccResFanTrendLine::kCode:
        return new CAccResFanTrendLine;
    case CAccResLineTrendLine::kCode:
        return new CAccResLineTrendLine;
    case CAndrewPFTrendLine::kCode:
        return new CAndrewPFTrendLine;
    case CGoldfeetTrendLine::kCode:
        return new CGoldfeetTrendLine;
    default:
        return nullptr;
    }
}
