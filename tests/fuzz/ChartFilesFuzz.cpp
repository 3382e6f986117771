// Chart data files, CSV and binary, as a user opens them: the first byte picks the kind, the
// rest is the file. A file that loads gives series of one length; a CSV file that loads saves,
// and the saved file loads back to as many bars.

#include "FuzzSupport.h"
#include "MorrChart/data/ChartDataFile.h"
#include "MorrChart/data/DataSet.h"
#include "ZelCommon/files/FileBytes.h"

namespace {

// The bars of a loaded file: every series as long as the dates, or empty where the file has no
// field for it (a binary file of fewer than seven fields).
size_t Bars(const CDataSet& data, bool emptyAllowed = false) {
    const size_t bars = data.m_arDate.size();
    for (const auto* series : {&data.m_arOpen, &data.m_arHigh, &data.m_arLow, &data.m_arClose, &data.m_arVolume,
                               &data.m_arMoney})
        FUZZ_CHECK(series->size() == bars || (emptyAllowed && series->empty()));
    return bars;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilencePrompts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool binary = data[0] & 1;
    const std::string path = (fuzz::ScratchDir() / (binary ? "in.dat" : "in.csv")).string();
    FUZZ_CHECK(CFileBytes::WriteReplacing(path, std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
    CDataSet chart;
    if (binary) {
        if (morr::LoadChartDat(chart, path) == 1) {
            // Four bytes a value: no more bars than the file has bytes.
            FUZZ_CHECK(Bars(chart, true) <= size / 4);
            FUZZ_CHECK(chart.m_arTime.empty());
        }
        return 0;
    }
    int skipped = 0;
    if (morr::LoadChartCSV(chart, path, &skipped) != 1) return 0;
    const size_t bars = Bars(chart);
    FUZZ_CHECK(chart.m_arTime.size() == bars && skipped >= 0);
    const std::string saved = (fuzz::ScratchDir() / "saved.csv").string();
    if (bars == 0) return 0;
    FUZZ_CHECK(morr::SaveChartCSV(chart, saved) == 1);
    CDataSet again;
    FUZZ_CHECK(morr::LoadChartCSV(again, saved) == 1 && Bars(again) == bars);
    return 0;
}
