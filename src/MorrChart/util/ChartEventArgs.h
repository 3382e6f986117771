#pragma once
// The argument texts of the chart's price-report and order-signal script events: fields joined
// by "," with no spaces and no quoting.

#include "MorrChart/MorrChartApi.h"

#include <string>
#include <vector>

class CChartOrderInfo;
class CDataSet;

namespace morr {

// date, time, open, high, low, close, volume, money of one bar; a position past the last bar
// reports the last one, a series without a value there leaves its field empty, and a divisor
// of 0 (or no data) gives the empty text.
MORR_CHART_API std::string MakeReportPriceArgs(const CDataSet* data, double divisor, int position);
// sAccount, sPwd, sPriceType, sOctType, sVolume, strApply, sOrderType for order kind 0 to 3;
// the kind's price and condition fields are empty for any other kind.
MORR_CHART_API std::vector<std::string> MakeOrderEventArgList(const CChartOrderInfo& info, int orderType);
MORR_CHART_API std::string MakeOrderEventArgs(const CChartOrderInfo& info, int orderType);

} // namespace morr
