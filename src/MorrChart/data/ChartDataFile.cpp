#include "MorrChart/data/ChartDataFile.h"

#include "MorrChart/data/DataSet.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/format/TextNumber.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/files/ZelPath.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace morr {

namespace {

const std::string kCannotOpen = CUtilLib::UTF8toANSI("檔案無法開啟(");
const std::string kCannotOpenDat = CUtilLib::UTF8toANSI("檔案無法開啟.");
const std::string kNoData = CUtilLib::UTF8toANSI("沒有資料!!");
const std::string kBadDescriptor = CUtilLib::UTF8toANSI("欄位資料無法讀取!!");
const std::string kBadLength = CUtilLib::UTF8toANSI("資料長度錯誤!!");
const std::string kTooLarge = CUtilLib::UTF8toANSI("檔案過大(");

// The shortest line that makes a bar: eight empty fields.
constexpr size_t kShortestBar = sizeof(",,,,,,,\n") - 1;

bool IsNumberStart(std::string_view field) {
    size_t i = field.find_first_not_of(" \t");
    if (i != std::string_view::npos && (field[i] == '+' || field[i] == '-')) ++i;
    return i < field.size() && ((field[i] >= '0' && field[i] <= '9') || field[i] == '.');
}

// The first fields of a comma-separated line, into `fields`, without allocating; returns how
// many fields the line has in all.
template <size_t N> size_t SplitCommas(std::string_view line, std::array<std::string_view, N>& fields) {
    size_t count = 0;
    size_t from = 0;
    for (;;) {
        const size_t to = line.find(',', from);
        if (count < N)
            fields[count] = line.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
        ++count;
        if (to == std::string_view::npos) return count;
        from = to + 1;
    }
}

std::string Fixed(const char* format, double value) {
    char text[400];
    zel::CLocaleSnprintf(text, sizeof text, format, value);
    return text;
}

// Engine path to the file-system path, matched as the path layer matches names.
std::string FsPath(const std::string& path) {
    return CZelPath::Resolve(path).string();
}

int32_t ReadInt32(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

} // namespace

int LoadChartCSV(CDataSet& data, const std::string& path, int* skippedLines) {
    CRegularFile file(FsPath(path));
    if (file.IsOpen() && file.Size() > kMaxChartFileBytes) {
        CPrompt::Show(kTooLarge + path + ")");
        return 0;
    }
    std::string text;
    if (!file.ReadAll(text, kMaxChartFileBytes)) {
        CPrompt::Show(kCannotOpen + path + ")");
        return 0;
    }
    // The bars are read aside and take the data set's place only once all are read.
    std::array<std::vector<double>, 8> bars;
    int skipped = 0;
    try {
        // One allocation per series: a bar is a line of at least the shortest bar's bytes.
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        for (auto& series : bars)
            series.reserve(std::min(lines, text.size() / kShortestBar + 1));
        bool first = true;
        for (size_t from = 0; from < text.size();) {
            size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + from, end - from);
            from = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const bool header = first && !IsNumberStart(line);
            first = false;
            if (header || line.empty()) continue;
            std::array<std::string_view, 8> fields;
            if (SplitCommas(line, fields) < fields.size()) {
                ++skipped;
                continue;
            }
            bars[0].push_back(static_cast<double>(zel::TextToLong(fields[0])));
            bars[1].push_back(static_cast<double>(zel::TextToLong(fields[1])));
            for (size_t k = 2; k < fields.size(); ++k)
                bars[k].push_back(zel::TextToDouble(fields[k]));
        }
    } catch (const std::bad_alloc&) {
        CPrompt::Show(kCannotOpen + path + ")");
        return 0;
    }
    data.RemoveAll();
    std::array<std::vector<double>*, 8> targets{&data.m_arDate, &data.m_arTime,  &data.m_arOpen,   &data.m_arHigh,
                                                &data.m_arLow,  &data.m_arClose, &data.m_arVolume, &data.m_arMoney};
    for (size_t k = 0; k < targets.size(); ++k)
        targets[k]->swap(bars[k]);
    if (skippedLines) *skippedLines = skipped;
    return 1;
}

int SaveChartCSV(const CDataSet& data, const std::string& path) {
    const size_t rows = !data.m_arDate.empty() ? data.m_arDate.size() : data.m_arTime.size();
    if (rows == 0) {
        CPrompt::Show(kNoData);
        return 0;
    }
    auto value = [rows](const std::vector<double>& series, size_t i, const char* format) {
        return series.size() == rows ? Fixed(format, series[i]) : std::string("0");
    };
    std::string text = "DATE,TIME,OPEN,HIGH,LOW,CLOSE,VOLUME,MONEY\r\n";
    for (size_t i = 0; i < rows; ++i) {
        text += value(data.m_arDate, i, "%.f") + "," + value(data.m_arTime, i, "%.f") + ",";
        for (const auto* series :
             {&data.m_arOpen, &data.m_arHigh, &data.m_arLow, &data.m_arClose, &data.m_arVolume})
            text += value(*series, i, "%.2f") + ",";
        text += value(data.m_arMoney, i, "%.2f") + "\r\n";
    }
    if (!CFileBytes::WriteReplacing(FsPath(path), text)) {
        CPrompt::Show(kCannotOpen + path + ")");
        return 0;
    }
    return 1;
}

int LoadChartDat(CDataSet& data, const std::string& path) {
    CRegularFileStream in(FsPath(path));
    if (!in) {
        CPrompt::Show(kCannotOpenDat);
        return 0;
    }
    if (in.Size() > kMaxChartFileBytes) {
        CPrompt::Show(kTooLarge + path + ")");
        return 0;
    }
    // The header first: its counts must fit the file before the rest is read.
    std::string bytes(8, '\0');
    if (in.Size() < 8 || !in.read(bytes.data(), 8)) {
        CPrompt::Show(kBadLength);
        return 0;
    }
    const auto fileSize = static_cast<int64_t>(in.Size());
    const int64_t n = ReadInt32(bytes, 0), m = ReadInt32(bytes, 4);
    if (m < 0 || 8 + 20 * m > fileSize) {
        CPrompt::Show(kBadDescriptor);
        return 0;
    }
    // Records of no fields would take no bytes in the file: the size check bounds nothing then.
    if (n < 0 || (m == 0 && n > 0) || 8 + 20 * m + 4 * m * n > fileSize) {
        CPrompt::Show(kBadLength);
        return 0;
    }
    // Date, open, high, low, close, volume, money: the targets of the mask "10111111". The
    // records are read aside and take the data set's place only once all are read.
    std::array<std::vector<double>, 7> records;
    try {
        bytes.resize(static_cast<size_t>(8 + 20 * m + 4 * m * n));
        if (!in.read(bytes.data() + 8, static_cast<std::streamsize>(bytes.size() - 8))) {
            CPrompt::Show(kBadLength);
            return 0;
        }
        // Only the series the records' fields fill: a file of one field and millions of records
        // would otherwise take seven times its values' memory in series that stay zero.
        for (int64_t j = 0; j < std::min<int64_t>(m, static_cast<int64_t>(records.size())); ++j)
            records[static_cast<size_t>(j)].assign(static_cast<size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        CPrompt::Show(kCannotOpenDat);
        return 0;
    }
    size_t offset = static_cast<size_t>(8 + 20 * m);
    for (int64_t k = 0; k < n; ++k) {
        const size_t row = static_cast<size_t>(n - 1 - k);
        for (int64_t j = 0; j < m; ++j, offset += 4)
            if (j < static_cast<int64_t>(records.size()))
                records[static_cast<size_t>(j)][row] = ReadInt32(bytes, offset);
    }
    std::array<std::vector<double>*, 7> targets{&data.m_arDate, &data.m_arOpen,  &data.m_arHigh,
                                                &data.m_arLow,  &data.m_arClose, &data.m_arVolume,
                                                &data.m_arMoney};
    data.m_arTime.clear();
    for (size_t k = 0; k < targets.size(); ++k)
        targets[k]->swap(records[k]);
    return 1;
}

} // namespace morr
