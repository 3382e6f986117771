// Chart CSV and binary data files and the local chart database, with their failures.
#include "MorrChart/data/ChartDB.h"
#include "MorrChart/data/ChartDataFile.h"
#include "MorrChart/data/DataSet.h"
#include "PromptRecorder.h"
#include "TempDir.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/text/LiteralText.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>

using namespace morr;

namespace {

std::string Read(const std::string& path) {
    std::string bytes;
    CFileBytes::Read(path, bytes);
    return bytes;
}

TEST(ChartCSV, LoadsBarsAndSkipsHeaderAndShortLines) {
    TempDir dir;
    const std::string path = dir.Write("a.csv", "DATE,TIME,OPEN,HIGH,LOW,CLOSE,VOLUME,MONEY\r\n"
                                                "20240105,0,10.5,11,10,10.75,1200,12900\r\n"
                                                "20240104,0,1,2\n"
                                                "20240103,930,,9,8,8.5,700,6000,extra,more\n")
                                 .string();
    CDataSet data;
    data.m_arIV = {1};
    int skipped = -1;
    ASSERT_EQ(LoadChartCSV(data, path, &skipped), 1);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(data.m_arDate, (std::vector<double>{20240105, 20240103}));
    EXPECT_EQ(data.m_arTime, (std::vector<double>{0, 930}));
    EXPECT_EQ(data.m_arOpen, (std::vector<double>{10.5, 0}));
    EXPECT_EQ(data.m_arHigh, (std::vector<double>{11, 9}));
    EXPECT_EQ(data.m_arLow, (std::vector<double>{10, 8}));
    EXPECT_EQ(data.m_arClose, (std::vector<double>{10.75, 8.5}));
    EXPECT_EQ(data.m_arVolume, (std::vector<double>{1200, 700}));
    EXPECT_EQ(data.m_arMoney, (std::vector<double>{12900, 6000}));
    EXPECT_TRUE(data.m_arIV.empty());

    // A file without header keeps its first line as a bar.
    ASSERT_EQ(LoadChartCSV(data, dir.Write("b.csv", "20240105,0,1,2,3,4,5,6").string()), 1);
    EXPECT_EQ(data.m_arDate, (std::vector<double>{20240105}));
}

TEST(ChartCSV, SaveWritesWhatLoadReads) {
    TempDir dir;
    CDataSet data;
    data.m_arDate = {20240105, 20240104, 20240103};
    data.m_arOpen = {10.5, 10.25, 9};
    data.m_arHigh = {11, 10.5, 9.5};
    data.m_arLow = {10, 10, 8.75};
    data.m_arClose = {10.75, 10.5, 9.25};
    data.m_arVolume = {1200, 800, 950};
    data.m_arMoney = {12900, 8400, 8787.5};
    const std::string path = (dir.path() / "out.csv").string();
    ASSERT_EQ(SaveChartCSV(data, path), 1);
    EXPECT_EQ(Read(path), "DATE,TIME,OPEN,HIGH,LOW,CLOSE,VOLUME,MONEY\r\n"
                          "20240105,0,10.50,11.00,10.00,10.75,1200.00,12900.00\r\n"
                          "20240104,0,10.25,10.50,10.00,10.50,800.00,8400.00\r\n"
                          "20240103,0,9.00,9.50,8.75,9.25,950.00,8787.50\r\n");
    CDataSet again;
    ASSERT_EQ(LoadChartCSV(again, path), 1);
    EXPECT_EQ(again.m_arDate, data.m_arDate);
    EXPECT_EQ(again.m_arMoney, data.m_arMoney);
    EXPECT_EQ(again.m_arLow, data.m_arLow);
    EXPECT_EQ(again.m_arTime, (std::vector<double>{0, 0, 0}));
}

TEST(ChartCSV, FailuresShowTheirMessageAndLoseNothing) {
    TempDir dir;
    PromptRecorder prompts;
    CDataSet data;
    data.m_arClose = {5};
    const std::string missing = (dir.path() / "none.csv").string();
    EXPECT_EQ(LoadChartCSV(data, missing), 0);
    EXPECT_EQ(data.m_arClose, std::vector<double>{5});

    const std::string kept = dir.Write("kept.csv", "old").string();
    EXPECT_EQ(SaveChartCSV(CDataSet(), kept), 0);
    EXPECT_EQ(Read(kept), "old");
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.prompts[0].text, Big5("檔案無法開啟(") + missing + ")");
    EXPECT_EQ(prompts.prompts[1].text, Big5("沒有資料!!"));
}

TEST(ChartFiles, FilesPastTheCapAreRefusedBeforeTheyAreRead) {
    TempDir dir;
    PromptRecorder prompts;
    // Sparse files one byte past the cap: valid data at the start, nothing read of it.
    const std::filesystem::path csv = dir.Write("big.csv", "20240105,0,1,1,1,1,1,1\n");
    std::filesystem::resize_file(csv, kMaxChartFileBytes + 1);
    const std::filesystem::path dat = dir.Write("big.dat", std::string("\x01\0\0\0\x07\0\0\0", 8));
    std::filesystem::resize_file(dat, kMaxChartFileBytes + 1);
    CDataSet data;
    data.m_arDate = {5};
    EXPECT_EQ(LoadChartCSV(data, csv.string()), 0);
    EXPECT_EQ(LoadChartDat(data, dat.string()), 0);
    EXPECT_EQ(data.m_arDate, std::vector<double>{5});
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.prompts[0].text, Big5("檔案過大(") + csv.string() + ")");
    EXPECT_EQ(prompts.prompts[1].text, Big5("檔案過大(") + dat.string() + ")");

    // At the cap the file is read.
    std::filesystem::resize_file(csv, kMaxChartFileBytes);
    EXPECT_EQ(LoadChartCSV(data, csv.string()), 1);
    EXPECT_EQ(data.m_arDate, std::vector<double>{20240105});
}

// n records of m values after m empty descriptors, little-endian.
std::string DatFile(int32_t n, int32_t m, const std::vector<int32_t>& values, size_t descriptors = SIZE_MAX) {
    std::string bytes;
    auto put = [&bytes](int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i) & 0xFF);
    };
    put(n);
    put(m);
    bytes += std::string(20 * std::min<size_t>(descriptors, static_cast<size_t>(std::max(m, 0))), 'd');
    for (int32_t v : values)
        put(v);
    return bytes;
}

TEST(ChartDat, RecordsOldestFirstBecomeNewestFirst) {
    TempDir dir;
    CDataSet data;
    data.m_arTime = {1, 2};
    const auto seven =
        DatFile(2, 7, {20240102, 10, 12, 9, 11, 500, 5500, 20240103, 11, 13, 10, 12, 600, 7200});
    ASSERT_EQ(LoadChartDat(data, dir.Write("a.dat", seven).string()), 1);
    EXPECT_EQ(data.m_arDate, (std::vector<double>{20240103, 20240102}));
    EXPECT_EQ(data.m_arOpen, (std::vector<double>{11, 10}));
    EXPECT_EQ(data.m_arMoney, (std::vector<double>{7200, 5500}));
    EXPECT_TRUE(data.m_arTime.empty());

    // An eighth value per record is ignored; the next record still starts at the date.
    const auto eight =
        DatFile(2, 8, {20240102, 10, 12, 9, 11, 500, 5500, 77, 20240103, 11, 13, 10, 12, 600, 7200, 88});
    ASSERT_EQ(LoadChartDat(data, dir.Write("b.dat", eight).string()), 1);
    EXPECT_EQ(data.m_arDate, (std::vector<double>{20240103, 20240102}));
    EXPECT_EQ(data.m_arMoney, (std::vector<double>{7200, 5500}));
}

TEST(ChartDat, SeriesNoFieldFillsTakeNoMemory) {
    // Two fields a record: date and open get the records, the five other series stay empty, so
    // a file of few fields and many records costs at most twice its size.
    TempDir dir;
    CDataSet data;
    ASSERT_EQ(LoadChartDat(data, dir.Write("two.dat", DatFile(3, 2, {20240102, 10, 20240103, 11, 20240104, 12})).string()),
              1);
    EXPECT_EQ(data.m_arDate, (std::vector<double>{20240104, 20240103, 20240102}));
    EXPECT_EQ(data.m_arOpen, (std::vector<double>{12, 11, 10}));
    for (const auto* series : {&data.m_arHigh, &data.m_arLow, &data.m_arClose, &data.m_arVolume, &data.m_arMoney})
        EXPECT_EQ(series->capacity(), 0u);
}

TEST(ChartDat, DamagedFilesFailBeforeAllocating) {
    TempDir dir;
    PromptRecorder prompts;
    struct Case {
        std::string bytes;
        const char* message;
        const char* what;
    };
    const Case cases[] = {
        {DatFile(2, 7, {}, 3), "欄位資料無法讀取!!", "a descriptor cut short"},
        {DatFile(2, 7, {1, 2, 3, 4, 5, 6, 7, 8}), "資料長度錯誤!!", "a record cut short"},
        {DatFile(INT32_MAX, 7, {1, 2, 3, 4, 5, 6, 7}), "資料長度錯誤!!", "a huge record count"},
        {DatFile(-1, 7, {}), "資料長度錯誤!!", "a negative record count"},
        {DatFile(1, -3, {}), "欄位資料無法讀取!!", "a negative field count"},
        {DatFile(INT32_MAX, 0, {}), "資料長度錯誤!!", "records of no fields"},
        {std::string("\x01\x00", 2), "資料長度錯誤!!", "no header"},
    };
    for (const Case& c : cases) {
        CDataSet data;
        data.m_arDate = {5};
        prompts.prompts.clear();
        EXPECT_EQ(LoadChartDat(data, dir.Write("bad.dat", c.bytes).string()), 0) << c.what;
        ASSERT_EQ(prompts.prompts.size(), 1u) << c.what;
        EXPECT_EQ(prompts.prompts[0].text, Big5(c.message)) << c.what;
        EXPECT_EQ(data.m_arDate, std::vector<double>{5}) << c.what;
    }
}

struct ChartDatabase : ::testing::Test {
    ChartDatabase() {
        path = (dir.path() / "ChartData.db3").string();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        std::string sql =
            "CREATE TABLE t(nDate INTEGER, nOpen INTEGER, nHigh INTEGER, nLow INTEGER, nClose INTEGER,"
            " nVol INTEGER, nMoney INTEGER); BEGIN;";
        for (int i = 0; i < 300; ++i) {
            const int day = 20230000 + i;
            sql += "INSERT INTO t VALUES(" + std::to_string(day) + "," + std::to_string(100 + i) + "," +
                   std::to_string(110 + i) + "," + std::to_string(90 + i) + "," + std::to_string(105 + i) +
                   "," + std::to_string(1000 + i) + "," + std::to_string(5000 + i) + ");";
        }
        sql += "COMMIT;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    int Rows() {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &statement, nullptr);
        const int rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }
    TempDir dir;
    std::string path;
};

TEST_F(ChartDatabase, NewestRowsUpToTheDateTimesTheMultiplier) {
    CChartDB db;
    ASSERT_TRUE(db.Open(path));
    CDataSet data;
    data.m_arTime = {1};
    data.m_arIV = {2};
    db.Load(data, "t", "2330", 20230250, 100, 2.0);
    ASSERT_EQ(data.m_arDate.size(), 100u);
    EXPECT_EQ(data.m_arDate.front(), 20230250);
    EXPECT_EQ(data.m_arDate.back(), 20230151);
    EXPECT_EQ(data.m_arOpen.front(), 2 * 350);
    EXPECT_EQ(data.m_arVolume.front(), 1250);
    EXPECT_EQ(data.m_arMoney.front(), 2 * 5250);
    EXPECT_TRUE(data.m_arTime.empty());
    EXPECT_EQ(data.m_arIV, std::vector<double>{2});

    CDataSet untouched;
    untouched.m_arDate = {7};
    db.Load(untouched, "t", "", 20230250, 100, 1.0);
    EXPECT_EQ(untouched.m_arDate, std::vector<double>{7});
}

TEST_F(ChartDatabase, TableNamesAreIdentifiersNotStatements) {
    CChartDB db;
    ASSERT_TRUE(db.Open(path));
    CDataSet data;
    data.m_arDate = {7};
    db.Load(data, "x\"; DROP TABLE t;--", "2330", 20239999, 100, 1.0);
    EXPECT_TRUE(data.m_arDate.empty());
    EXPECT_EQ(Rows(), 300);
}

TEST(ChartDatabaseOpen, MissingFileShowsTheMessageAndKeepsNoConnection) {
    TempDir dir;
    PromptRecorder prompts;
    CChartDB db;
    EXPECT_FALSE(db.Open((dir.path() / "none.db3").string()));
    EXPECT_FALSE(db.IsOpen());
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text.rfind("Can't open database: ", 0), 0u);
}

} // namespace
