// The demo chart files as the chart reads them: each file and the database give the market's
// own history, newest first, ending the day before at the day's reference price.
#include "DemoChartData.h"
#include "MorrChart/data/ChartDB.h"
#include "MorrChart/data/ChartDataFile.h"
#include "MorrChart/data/DataSet.h"
#include "PromptRecorder.h"
#include "TempDir.h"
#include "market/PriceHistory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace morr;

namespace {

const QDate kToday(2026, 12, 14); // a Monday: the newest bar is Friday's

double DateNumber(QDate date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

class DemoChartDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(WriteDemoChartData(QString::fromStdString(m_dir.str()), kToday, &error))
            << error.toStdString();
        m_instruments = DemoChartInstruments();
        ASSERT_EQ(m_instruments.size(), 3u);
        EXPECT_EQ(m_instruments[0].Code(), QStringLiteral("2330"));
        EXPECT_EQ(m_instruments[1].Kind(), EInstrumentKind::Future);
        EXPECT_EQ(m_instruments[2].Kind(), EInstrumentKind::Option);
    }
    std::string File(const QString& relative) const {
        return (m_dir.path() / relative.toStdString()).string();
    }

    TempDir m_dir;
    std::vector<CDemoInstrument> m_instruments;
    PromptRecorder m_prompts;
};

// Every bar's fields against the generator's bar at the same place, newest first.
void ExpectBars(const CDataSet& data, const std::vector<SBar>& oldestFirst, double priceScale,
                bool withTime) {
    ASSERT_EQ(data.m_arDate.size(), oldestFirst.size());
    for (size_t i = 0; i < oldestFirst.size(); ++i) {
        const SBar& bar = oldestFirst[oldestFirst.size() - 1 - i];
        SCOPED_TRACE(i);
        ASSERT_EQ(data.m_arDate[i], DateNumber(bar.date));
        if (withTime) {
            ASSERT_EQ(data.m_arTime[i], bar.time.hour() * 10000 + bar.time.minute() * 100);
        }
        ASSERT_DOUBLE_EQ(data.m_arOpen[i], bar.open * priceScale);
        ASSERT_DOUBLE_EQ(data.m_arHigh[i], bar.high * priceScale);
        ASSERT_DOUBLE_EQ(data.m_arLow[i], bar.low * priceScale);
        ASSERT_DOUBLE_EQ(data.m_arClose[i], bar.close * priceScale);
        ASSERT_DOUBLE_EQ(data.m_arVolume[i], bar.volume);
    }
}

TEST_F(DemoChartDataTest, CsvFilesHoldTheMarketHistoryNewestFirst) {
    for (const CDemoInstrument& instrument : m_instruments) {
        SCOPED_TRACE(instrument.Code().toStdString());
        const SPriceHistory history = CPriceHistory::Make(instrument, kToday, kDemoChartDays);
        CDataSet daily;
        ASSERT_EQ(LoadChartCSV(daily, File("Data/Chart/" + instrument.Code() + "_D.csv")), 1);
        ExpectBars(daily, history.daily, 0.01, false);
        EXPECT_EQ(daily.m_arDate[0], 20261211);
        EXPECT_DOUBLE_EQ(daily.m_arClose[0], instrument.Reference() / 100.0);
        EXPECT_DOUBLE_EQ(daily.m_arMoney[0],
                         history.daily.back().volume * instrument.LotSize() * instrument.Reference() / 100.0);

        CDataSet minutes;
        ASSERT_EQ(LoadChartCSV(minutes, File("Data/Chart/" + instrument.Code() + "_M1.csv")), 1);
        const std::vector<SBar> newest(history.minutes.end() -
                                           kDemoChartMinuteDays * CPriceHistory::SessionMinutes(instrument),
                                       history.minutes.end());
        ExpectBars(minutes, newest, 0.01, true);
    }
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(DemoChartDataTest, BinaryFileAndDatabaseHoldTheDailyBars) {
    const CDemoInstrument& stock = m_instruments[0];
    const SPriceHistory history = CPriceHistory::Make(stock, kToday, kDemoChartDays);

    CDataSet dat;
    ASSERT_EQ(LoadChartDat(dat, File("Data/Offline/" + stock.Code() + "_D.dat")), 1);
    ExpectBars(dat, history.daily, 1.0, false);
    EXPECT_DOUBLE_EQ(dat.m_arMoney[0], static_cast<qint64>(history.daily.back().volume * stock.LotSize() *
                                                           stock.Reference() / 100.0 / 1000.0));

    // The database's newest 100 rows up to the tenth newest day, in whole units.
    CChartDB db;
    ASSERT_TRUE(db.Open(File(QStringLiteral("Data/UserDef/ChartData.db3"))));
    for (const CDemoInstrument& instrument : m_instruments) {
        SCOPED_TRACE(instrument.Code().toStdString());
        std::vector<SBar> bars = CPriceHistory::Make(instrument, kToday, kDemoChartDays).daily;
        bars.resize(bars.size() - 10);
        bars.erase(bars.begin(), bars.end() - 100);
        CDataSet rows;
        db.Load(rows, instrument.Code().toStdString(), instrument.Code().toStdString(),
                static_cast<int>(DateNumber(bars.back().date)), 100, 0.01);
        ExpectBars(rows, bars, 0.01, false);
    }
    EXPECT_TRUE(m_prompts.prompts.empty());
}

// The header line, then every row as Python's pandas reads it, each value as a float.
std::vector<std::vector<double>> PandasRows(const std::string& path, std::string* header) {
    const std::string script = "import sys, pandas\n"
                               "f = pandas.read_csv(sys.argv[1])\n"
                               "print(','.join(f.columns))\n"
                               "for row in f.itertuples(index=False):\n"
                               "    print(' '.join(repr(float(v)) for v in row))\n";
    std::vector<std::vector<double>> rows;
    FILE* pipe = popen(("/usr/bin/python3 -c \"" + script + "\" '" + path + "' 2>&1").c_str(), "r");
    if (!pipe) return rows;
    char line[4096];
    if (std::fgets(line, sizeof line, pipe)) *header = line;
    while (std::fgets(line, sizeof line, pipe)) {
        std::vector<double> row;
        for (char *at = line, *end = nullptr;; at = end) {
            const double value = std::strtod(at, &end);
            if (end == at) break;
            row.push_back(value);
        }
        rows.push_back(row);
    }
    pclose(pipe);
    return rows;
}

TEST_F(DemoChartDataTest, CsvFileReadsTheSameInPandas) {
    const std::string path = File(QStringLiteral("Data/Chart/2330_D.csv"));
    CDataSet data;
    ASSERT_EQ(LoadChartCSV(data, path), 1);
    std::string header;
    const std::vector<std::vector<double>> rows = PandasRows(path, &header);
    ASSERT_EQ(header, "DATE,TIME,OPEN,HIGH,LOW,CLOSE,VOLUME,MONEY\n") << "python3-pandas: " << header;
    ASSERT_EQ(rows.size(), data.m_arDate.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<double> ours = {data.m_arDate[i],   data.m_arTime[i], data.m_arOpen[i],
                                          data.m_arHigh[i],   data.m_arLow[i],  data.m_arClose[i],
                                          data.m_arVolume[i], data.m_arMoney[i]};
        ASSERT_EQ(rows[i].size(), ours.size());
        for (size_t c = 0; c < ours.size(); ++c)
            ASSERT_DOUBLE_EQ(rows[i][c], ours[c]) << "column " << c;
    }
}

TEST(DemoChartData, UnwritableRootFailsWithItsPath) {
    TempDir dir;
    dir.Write("file", "not a folder");
    QString error;
    EXPECT_FALSE(WriteDemoChartData(QString::fromStdString((dir.path() / "file").string()), kToday, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("file/Data/Chart"))) << error.toStdString();
}

} // namespace
