#pragma once
// Chart data files: CSV (header "DATE,TIME,OPEN,HIGH,LOW,CLOSE,VOLUME,MONEY", one bar a line,
// newest first) read and written, and the binary chart-data file (record count, field count,
// 20-byte field descriptors, then 32-bit values, oldest record first) read. Failures show
// their message box, return 0 and leave the data set as it was; paths are engine text. A file
// larger than kMaxChartFileBytes is refused before it is read.

#include "MorrChart/MorrChartApi.h"

#include <cstdint>
#include <string>

class CDataSet;

namespace morr {

inline constexpr std::uintmax_t kMaxChartFileBytes = 64u << 20;

// Replaces the data set by the file's bars. A first line that does not begin with a number is
// the header and is skipped; lines of fewer than eight fields are skipped and counted, so the
// series stay equal in length. Fields after the eighth are ignored.
MORR_CHART_API int LoadChartCSV(CDataSet& data, const std::string& path, int* skippedLines = nullptr);
// Writes date, time, open, high, low, close, volume and money. With no rows the file is left as
// it was; otherwise it is replaced only once complete.
MORR_CHART_API int SaveChartCSV(const CDataSet& data, const std::string& path);
// Replaces date, time, open, high, low, close, volume and money by the records of a binary file:
// the values of each record fill date, open, high, low, close, volume and money in turn (the
// time takes none); values past the seventh are ignored, and a series no field fills stays
// empty, so that the series kept take at most twice the file's size. The header's counts are
// checked against the file's size before the rest of the file is read.
MORR_CHART_API int LoadChartDat(CDataSet& data, const std::string& path);

} // namespace morr
