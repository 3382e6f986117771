// The chart control type, made by the control registry through this factory pair.

#include "MorrChart/chart/MoChart.h"
#include "ZelCtrls/ControlFactory.h"

ZEL_CONTROL_FACTORY(MoChart, CMoChart)
