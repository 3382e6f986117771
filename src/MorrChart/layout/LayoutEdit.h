#pragma once
// What the designer's chart dialog adds to and removes from a layout manager and its splitter
// bars. The layout classes stay out of the exported symbols (the UI shell has a CLayoutMgr of its
// own), so other libraries reach them through these calls, by their property objects.

#include "MorrChart/MorrChartApi.h"

class CPropertyObject;

namespace morr {
// A new empty splitter bar of a layout manager ("LAYOUTMGR"); null for any other object.
MORR_CHART_API CPropertyObject* AppendEmptyScalingBar(CPropertyObject* layout);
// Removes the layout manager's bar of that index; false when it is no layout manager or holds
// no such bar.
MORR_CHART_API bool DeleteScalingBar(CPropertyObject* layout, int barIdx);
// A new empty entry of a splitter bar ("SCALINGBAR"); null for any other object.
MORR_CHART_API CPropertyObject* AppendEmptyScalingInfo(CPropertyObject* bar);
} // namespace morr
