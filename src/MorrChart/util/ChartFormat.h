#pragma once
// Number formatting for axes and labels, and the field splitter of the sheet's data-load list.
// Results are engine text.

#include "MorrChart/MorrChartApi.h"

#include <string>
#include <string_view>
#include <vector>

namespace morr {

// Thousands separators, inner groups keeping their zeros: 1000000 gives "1,000,000".
MORR_CHART_API std::string FormatWithCommas(long long value);
// As many decimals as the step needs (0 to 9) and thousands separators, through the
// display-format engine: step 0.05 gives one decimal, 0.01 two, 1 and above none.
MORR_CHART_API std::string FormatValueAuto(double value, double step);
// prefix, the value with "%.6f" less trailing zeros and a trailing ".", then suffix.
MORR_CHART_API std::string FormatTrimmedW(std::string_view prefix, double value, std::string_view suffix);
// Appends every piece between newlines, commas and tabs; runs of them count as one.
MORR_CHART_API void SplitFields(const std::string& text, std::vector<std::string>& out);

} // namespace morr
