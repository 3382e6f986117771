#pragma once
// The X-axis kinds of the chart-type graphs, each with its own element name and kind code; the
// sheet's reader and the chart's axis factory make them by name.

#include "MorrChart/axes/XAxisPointAndFigure.h"
#include "MorrChart/axes/XAxisReverseCurve.h"
#include "MorrChart/axes/XAxisCandleVolume.h"
#include "MorrChart/axes/XAxisThreeLineBreak.h"
