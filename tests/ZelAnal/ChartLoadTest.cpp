// Loading series from the chart database, binary daily data files and bar files, aligned to the
// dates of the module's d series.

#include "AnalFixture.h"
#include "Gallery.h"

#include <QGuiApplication>

#include <sqlite3.h>

#include <cstdint>
#include <cstring>

namespace {

// A daily data file: header, descriptors, then records of fields int32 values each.
std::string DailyFile(int32_t fields, const std::vector<std::vector<int32_t>>& records, int32_t count = -1) {
    std::string bytes;
    auto put = [&bytes](int32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
    };
    put(count < 0 ? static_cast<int32_t>(records.size()) : count);
    put(fields);
    bytes.append(static_cast<size_t>(fields) * 20, 'x');
    for (const auto& record : records)
        for (int32_t value : record)
            put(value);
    return bytes;
}

} // namespace

class ChartLoadTest : public AnalTest {
public:
    static void SetUpTestSuite() {
        EnsureWidgetApp();
        AnalTest::SetUpTestSuite();
        sqlite3* db = nullptr;
        const std::string path = (s_root->path() / "Data" / "UserDef" / "ChartData.db3").string();
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const char* sql =
            "CREATE TABLE \"2330\" (nDate INTEGER, nClose INTEGER, nVol INTEGER);"
            "INSERT INTO \"2330\" VALUES (20231229, 5, 1), (20240102, 100, 2), (20240104, 300, 3),"
            " (20240108, 900, 4);"
            "CREATE TABLE \"we\"\"ird\" (nDate INTEGER, nClose INTEGER);"
            "INSERT INTO \"we\"\"ird\" VALUES (20240104, 12345);";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

protected:
    void SetDates(const std::string& dates) { Run("A.d.data = [float(x) for x in (" + dates + ",)]"); }
};

TEST_F(ChartLoadTest, DatabaseColumnAlignsToTheDates) {
    SetDates("20240105, 20240104, 20240103, 20240102");
    const struct {
        const char* call;
        std::vector<double> values;
    } cases[] = {
        // The default fill repeats the next older value; dates after the last row stay 0.
        {"fromdb('2330', 'nClose', 1.0)", {0, 300, 100, 100}},
        {"fromdb('2330', 'nClose', 1.0, 0.0)", {0, 300, 0, 100}},
        {"fromdb('2330', 'nClose', 1.0, 7.0)", {0, 300, 7, 100}},
        {"fromdb('2330', 'nVol', 2.0)", {0, 6, 4, 4}},
        {"fromdb('we\"ird', 'nClose', 0.01)", {0, 123.45, 0, 0}},
        // A name is a name: quoted, never run as SQL. Unknown tables and columns give zeros.
        {"fromdb('2330\" WHERE 1; --', 'nClose', 1.0)", {0, 0, 0, 0}},
        {"fromdb('2330', 'nClose\" FROM \"2330', 1.0)", {0, 0, 0, 0}},
        {"fromdb('none', 'nClose', 1.0)", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SeriesView result = Series(c.call);
        EXPECT_EQ(result.values, c.values) << c.call;
        EXPECT_EQ(result.begin, 0) << c.call;
    }
    // Under the repeating fill the oldest position has nothing older to repeat.
    SetDates("20240105, 20240104, 20240103, 20240101");
    EXPECT_EQ(Series("fromdb('2330', 'nClose', 1.0)").values, (std::vector<double>{0, 300, 0, 0}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ErrorOf("fromdb('2330', 1.0)"), "TypeError: bad argument type for built-in operation");
}

TEST_F(ChartLoadTest, DatabaseHandleClosesAndReopens) {
    SetDates("20240104");
    EXPECT_EQ(Series("fromdb('2330', 'nClose', 1.0)").values, (std::vector<double>{300}));
    CPyRef closed(ChartDataObj_CloseDB());
    EXPECT_EQ(PyObject_Length(closed.Get()), 0);
    // The next call opens it again, from the user data folder of the installation.
    const std::string folder = (s_root->path() / "Data" / "UserDef").string();
    const std::string moved = folder + ".moved";
    std::filesystem::rename(folder, moved);
    EXPECT_EQ(Series("fromdb('2330', 'nClose', 1.0)").values, std::vector<double>{});
    EXPECT_FALSE(std::filesystem::exists(folder + "/ChartData.db3")); // never created
    std::filesystem::rename(moved, folder);
    EXPECT_EQ(Series("fromdb('2330', 'nClose', 1.0)").values, (std::vector<double>{300}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    Run("A.d.data = []");
    EXPECT_EQ(Series("fromdb('2330', 'nClose', 1.0)").values, std::vector<double>{});
    CPyRef again(ChartDataObj_CloseDB());
    CPyRef twice(ChartDataObj_CloseDB());
    EXPECT_EQ(PyObject_Length(twice.Get()), 0);
}

TEST_F(ChartLoadTest, DailyFileFieldAlignsToTheDates) {
    SetDates("20240105, 20240104, 20240103, 20240102");
    // 20240103 has no record and 20240101 is not a date of d.
    const std::string path =
        s_root
            ->Write(
                "Data/2330.dat",
                DailyFile(3, {{20240101, 1, 11}, {20240102, 2, 22}, {20240104, 4, 44}, {20240105, 5, 55}}))
            .string();
    const std::string call = "fromfile(r'" + path + "', ";
    EXPECT_EQ(Series(call + "1.0, 1)").values, (std::vector<double>{5, 4, 0, 2}));
    EXPECT_EQ(Series(call + "0.5, 2)").values, (std::vector<double>{27.5, 22, 0, 11}));
    for (const char* field : {"0)", "3)", "-1)"})
        EXPECT_EQ(ErrorOf(call + "1.0, " + field).rfind("TypeError", 0), 0u) << field;
    EXPECT_EQ(Text("fromfile('/no/such/file', 1.0, 1)"), "False");

    // A short last record ends the records; the count says more than the file holds.
    std::string cut = DailyFile(3, {{20240102, 2, 22}, {20240104, 4, 44}}, 5);
    cut.resize(cut.size() - 2);
    const std::string cutPath = s_root->Write("Data/cut.dat", cut).string();
    EXPECT_EQ(Series("fromfile(r'" + cutPath + "', 1.0, 1)").values, (std::vector<double>{0, 0, 0, 2}));

    const struct {
        const char* name;
        std::string bytes;
    } broken[] = {
        {"Data/one.dat", DailyFile(1, {{20240102}})},
        {"Data/short.dat", DailyFile(3, {}).substr(0, 30)},
        {"Data/empty.dat", ""},
    };
    for (const auto& b : broken) {
        const std::string brokenPath = s_root->Write(b.name, b.bytes).string();
        EXPECT_EQ(ErrorOf("fromfile(r'" + brokenPath + "', 1.0, 1)").rfind("ValueError", 0), 0u) << b.name;
    }
    Run("A.d.data = []");
    EXPECT_EQ(ErrorOf(call + "1.0, 1)"), "ValueError: ZelAnal.d holds no dates");
}

TEST_F(ChartLoadTest, BarFileReplacesThePriceSeries) {
    Run("A.c.data = [1.0, 2.0, 3.0]\nA.c = A.c[-1]\nA.m.data = [8.0]");
    const std::string path = s_root
                                 ->Write("Data/bars.csv", "20240105,10,12,9,11,1000\r\n"
                                                          ",20240104,1,1,1,1\n"
                                                          "20240104, 9.5,10,9,9.75,2e3\n"
                                                          "\n"
                                                          "20240103,8\n"
                                                          "20240102,7,8,6,7.5,500,extra")
                                 .string();
    EXPECT_EQ(Text("loaddatacsv(r'" + path + "')"), "None");
    const struct {
        const char* name;
        std::vector<double> values;
    } expected[] = {
        {"A.d", {20240105, 20240104, 20240103, 20240102}},
        {"A.o", {10, 9.5, 8, 7}},
        {"A.h", {12, 10, 0, 8}},
        {"A.l", {9, 9, 0, 6}},
        {"A.c", {11, 9.75, 0, 7.5}},
        {"A.v", {1000, 2000, 0, 500}},
        {"A.m", {8}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Series(e.name).values, e.values) << e.name;
    EXPECT_EQ(Series("A.c").begin, 1); // begin is the series' own

    EXPECT_EQ(ErrorOf("loaddatacsv('/no/such.csv')"), "OSError: cannot read /no/such.csv");
    EXPECT_EQ(Series("A.d").values.size(), 4u);
    Run("A.o = 3");
    EXPECT_EQ(ErrorOf("loaddatacsv(r'" + path + "')"),
              "TypeError: ZelAnal.o is not one of the module's series");
    EXPECT_EQ(Series("A.d").values.size(), 4u);
    Run("A.o = array(0)");
}
