// The worksheet writer: the exact bytes of each record and of the record order, labels cut at
// a character boundary, and the file as a spreadsheet reader sees it.
#include "TempDir.h"
#include "ZelExcel/MiniExcel.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using miniexcel::CMiniExcel;
using miniexcel::ExcelCell;

namespace {

// Big5 engine text.
const std::string kTsmc = "\xA5\x78\xBF\x6E\xB9\x71"; // 台積電
const std::string kXu = "\xB3\x5C";                   // 許: its trail byte is a backslash

const std::string kBof("\x09\x00\x04\x00\x02\x00\x10\x00", 8);
const std::string kEof("\x0A\x00\x00\x00", 4);

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

std::string NumberRecord(int row, int column, const char (&ieee)[9]) {
    return Bytes({0x03, 0x00, 15, 0x00, row, 0x00, column, 0x00, 0, 0, 0}) + std::string(ieee, 8);
}

class MiniExcelTest : public ::testing::Test {
protected:
    // What Write puts into a new file.
    std::string Written(CMiniExcel& sheet) {
        FILE* file = std::fopen((dir.path() / "sheet.xls").c_str(), "wb");
        EXPECT_NE(file, nullptr);
        EXPECT_TRUE(sheet.Write(file));
        return dir.Read("sheet.xls");
    }
    TempDir dir;
};

TEST_F(MiniExcelTest, EmptySheetIsBofAndEof) {
    CMiniExcel sheet;
    EXPECT_EQ(Written(sheet), kBof + kEof);
    EXPECT_EQ(Written(sheet).size(), 12u);
}

TEST_F(MiniExcelTest, NumberRecordHoldsRowColumnZeroAttributesAndTheDouble) {
    CMiniExcel sheet;
    sheet(2, 3) = 1.5;
    // 1.5 = 0x3FF8000000000000, least significant byte first.
    EXPECT_EQ(Written(sheet), kBof + NumberRecord(2, 3, "\0\0\0\0\0\0\xF8\x3F") + kEof);
}

TEST_F(MiniExcelTest, LabelLengthsAndCuts) {
    struct Case {
        const char* name;
        std::string text;
        size_t written; // n, the bytes of text in the record
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"short", "abc", 3},
        {"exactly 255", std::string(255, 'x'), 255},
        {"300 characters", std::string(300, 'y'), 255},
        // Byte 255 would be the lead byte of a character: the cut leaves the character out.
        {"character across the limit", std::string(254, 'z') + kXu, 254},
        {"character ending at the limit", std::string(253, 'z') + kXu + "z", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMiniExcel sheet;
        sheet(1, 2) = c.text.c_str();
        const std::string bytes = Written(sheet);
        ASSERT_EQ(bytes.size(), 8 + 12 + c.written + 4);
        const std::string label = bytes.substr(8, 12 + c.written);
        const int length = static_cast<int>(8 + c.written); // 263 for a full label: 07 01
        EXPECT_EQ(label.substr(0, 12), Bytes({0x04, 0x00, length & 0xFF, length >> 8, 1, 0, 2, 0, 0, 0, 0,
                                              static_cast<int>(c.written)}));
        EXPECT_EQ(label.substr(12), c.text.substr(0, c.written));
        EXPECT_EQ(bytes.substr(bytes.size() - 4), kEof);
    }
}

TEST_F(MiniExcelTest, NumbersComeBeforeLabelsEachGroupRowByRow) {
    CMiniExcel sheet;
    sheet(0, 0) = "A";
    sheet(5, 5) = 2.0;
    sheet(1, 7) = 1.0;
    sheet(0, 3) = "B";
    const std::string expected = kBof + NumberRecord(1, 7, "\0\0\0\0\0\0\xF0\x3F") +
                                 NumberRecord(5, 5, "\0\0\0\0\0\0\x00\x40") +
                                 Bytes({0x04, 0x00, 9, 0x00, 0, 0, 0, 0, 0, 0, 0, 1}) + "A" +
                                 Bytes({0x04, 0x00, 9, 0x00, 0, 0, 3, 0, 0, 0, 0, 1}) + "B" + kEof;
    EXPECT_EQ(Written(sheet), expected);
    EXPECT_EQ(sheet(5, 5).getRow(), 5u);
    EXPECT_EQ(sheet(0, 3).getColumn(), 3u);
}

TEST_F(MiniExcelTest, ReadingBeyondTheSheetMakesEmptyCellsThatWriteNothing) {
    CMiniExcel sheet;
    const ExcelCell& far = sheet(9, 4);
    EXPECT_EQ(far.getType(), ExcelCell::Empty);
    EXPECT_EQ(sheet.GetRowCount(), 10u);
    EXPECT_EQ(sheet(3, 0).getType(), ExcelCell::Empty);
    EXPECT_EQ(Written(sheet), kBof + kEof);
}

TEST_F(MiniExcelTest, RowAndColumnKeepTheirLow16Bits) {
    CMiniExcel sheet;
    sheet(0, 65536 + 2) = 1.0;
    EXPECT_EQ(Written(sheet).substr(8, 8), Bytes({0x03, 0x00, 15, 0x00, 0, 0, 2, 0}));
}

TEST(ExcelCell, AssignmentsConversionsAndCopies) {
    ExcelCell cell;
    EXPECT_EQ(cell.getType(), ExcelCell::Empty);
    cell = kTsmc.c_str();
    EXPECT_EQ(cell.getType(), ExcelCell::Label);
    ExcelCell copy = cell;
    cell = 2.25;
    EXPECT_EQ(cell.getType(), ExcelCell::Number);
    EXPECT_EQ(static_cast<double>(cell), 2.25);
    // The copy owns its own text: changing or clearing the original leaves it whole.
    cell.clear();
    EXPECT_EQ(cell.getType(), ExcelCell::Empty);
    EXPECT_EQ(std::string(static_cast<const char*>(copy)), kTsmc);
    const ExcelCell& same = copy;
    copy = same; // self-assignment keeps the text
    EXPECT_EQ(std::string(static_cast<const char*>(copy)), kTsmc);
    copy = static_cast<const char*>(nullptr);
    EXPECT_EQ(copy.getType(), ExcelCell::Label);
    EXPECT_STREQ(static_cast<const char*>(copy), "");

    CMiniExcel sheet;
    sheet(0, 0) = "x";
    CMiniExcel other = sheet;
    sheet(0, 0) = "changed";
    EXPECT_STREQ(static_cast<const char*>(other(0, 0)), "x");
}

TEST_F(MiniExcelTest, FailedWriteIsReported) {
    // A read-only stream takes no bytes.
    dir.Write("ro.xls", "");
    FILE* file = std::fopen((dir.path() / "ro.xls").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    CMiniExcel sheet;
    sheet(0, 0) = 1.0;
    EXPECT_FALSE(sheet.Write(file));
    EXPECT_FALSE(sheet.Write(nullptr));
}

TEST_F(MiniExcelTest, SpreadsheetReaderReadsValuesAndChineseLabels) {
    CMiniExcel sheet;
    sheet(0, 0) = "Code";
    sheet(0, 1) = kTsmc.c_str();
    sheet(1, 0) = 2330.0;
    sheet(1, 1) = -0.125;
    sheet(2, 1) = (std::string(300, 'q')).c_str();
    Written(sheet);

    QProcess reader;
    reader.start("/usr/bin/python3", {QString(ZEL_SOURCE_DIR) + "/tests/ZelExcel/read_back.py",
                                      QString::fromStdString((dir.path() / "sheet.xls").string())});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        "0\t0\ts\tCode",
        QString::fromUtf8("0\t1\ts\t台積電"),
        "1\t0\tn\t2330.0",
        "1\t1\tn\t-0.125",
        "2\t1\ts\t" + QString(255, 'q'),
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
