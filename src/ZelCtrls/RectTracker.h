#pragma once
// The designer's selection frame around a control: a hatched border with resize handles.

#include "ZelCommon/Geometry.h"
#include "ZelCtrls/ZelCtrlsApi.h"

class ZEL_CTRLS_API CRectTracker {
public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32
    };

    CRect m_rect;
    unsigned m_nStyle = 0;
    int m_nHandleSize = 0;
};
