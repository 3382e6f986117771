// The series type as formulas use it: creation, element-wise operators and their result shapes,
// shifts, item assignment, the data attribute, and series lent by the chart.

#include "AnalFixture.h"

using ChartDataTest = AnalTest;

namespace {
std::vector<double> Marks(int count) {
    return std::vector<double>(count, kEmpty);
}
std::vector<double> Join(std::vector<double> first, const std::vector<double>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}
} // namespace

TEST_F(ChartDataTest, ArrayAndEmptySeries) {
    SeriesView filled = Series("array(3, 2.5)");
    EXPECT_EQ(filled.values, (std::vector<double>{2.5, 2.5, 2.5}));
    EXPECT_EQ(filled.begin, 0);
    EXPECT_EQ(Series("array(2)").values, (std::vector<double>{0.0, 0.0}));
    // A negative length is an empty series, not a negative size.
    EXPECT_EQ(Text("[len(array(-4)), len(array(0)), array(-4).data]"), "[0, 0, []]");
    for (const char* bad : {"array()", "array('3')", "array(1.5)", "array(1, 2, 3)"})
        EXPECT_EQ(ErrorOf(bad), "TypeError: bad argument type for built-in operation") << bad;

    CPyRef empty(ChartDataObj__new(nullptr));
    const double* values = nullptr;
    int size = -1;
    ASSERT_TRUE(ZelAnalReadSeries(empty.Get(), &values, &size, nullptr));
    EXPECT_EQ(size, 0);
    CPyRef notSeries(PyFloat_FromDouble(1.0));
    EXPECT_FALSE(ZelAnalReadSeries(notSeries.Get(), &values, &size, nullptr));

    // No constructor and no subclass: series come from array() and the functions only.
    EXPECT_EQ(Text("[str(array(2)), repr(array(2)), type(array(1)).__name__, len(array(7))]"),
              "['0', 'ChartData', 'ChartData', 7]");
    EXPECT_NE(ErrorOf("type(array(1))()"), "");
    EXPECT_NE(ErrorOf("class Mine(type(array(1))): pass"), "");
}

TEST_F(ChartDataTest, OperatorsElementByElement) {
    // a and b have values at every position; s (begin 1) and z hold empty marks and zeros.
    Run("a = array(4)\na.data = [4.0, 6.0, -8.0, 0.5]\n"
        "b = array(4)\nb.data = [2.0, 0.0, 4.0, 1.0]\n"
        "s = array(3)\ns.data = [9.0, 1.0, 2.0]\ns = s[-1]\n");
    const struct {
        const char* expression;
        std::vector<double> values;
        int begin;
    } cases[] = {
        {"a + b", {6, 6, -4, 1.5}, 0},
        {"a - 1", {3, 5, -9, -0.5}, 0},
        {"10 - a", {6, 4, 18, 9.5}, 0},
        {"a * b", {8, 0, -32, 0.5}, 0},
        {"a / b", {2, 0, -2, 0.5}, 0},
        {"a / 0", {0, 0, 0, 0}, 0},
        {"12 / b", {6, 0, 3, 12}, 0},
        {"a ** 2", {16, 36, 64, 0.25}, 0},
        {"a ** b", {1, 1, 1, 1}, 0},
        {"-a", {-4, -6, 8, -0.5}, 0},
        {"abs(a)", {4, 6, 8, 0.5}, 0},
        {"~b", {0, 1, 0, 0}, 0},
        {"a & b", {1, 0, 1, 0}, 0},
        {"a | b", {1, 1, 1, 1}, 0},
        {"2.7 & b", {1, 0, 1, 1}, 0},
        {"0.7 | b", {1, 0, 1, 1}, 0},
        {"b & 0.9999999999", {0, 0, 0, 0}, 0},
        {"array(1, 0.9999999999) & 1", {1}, 0},
        {"True + a", {4, 6, -8, 0.5}, 0},
        {"a + 'x'", {4, 6, -8, 0.5}, 0},
        {"a > b", {1, 1, 0, 0}, 0},
        {"a <= b", {0, 0, 1, 1}, 0},
        {"a == 4", {1, 0, 0, 0}, 0},
        {"a != 4", {0, 1, 1, 1}, 0},
        {"3 < a", {1, 1, 0, 0}, 0},
        {"3 >= a", {0, 0, 1, 1}, 0},
        // Shorter size, larger begin; the positions below begin hold the empty mark.
        {"a + s", Join(Marks(1), {15, -7}), 1},
        {"s * 2", Join(Marks(1), {18, 2}), 1},
        {"s / 0", Join(Marks(1), {0, 0}), 1},
        {"~s", Join(Marks(1), {0, 0}), 1},
        // A power runs over every position, the empty ones too, and keeps begin.
        {"s ** 0", {1, 1, 1}, 1},
        {"-s", Join(Marks(1), {-9, -1}), 1},
    };
    for (const auto& c : cases) {
        SeriesView result = Series(c.expression);
        EXPECT_EQ(result.values, c.values) << c.expression;
        EXPECT_EQ(result.begin, c.begin) << c.expression;
    }
}

TEST_F(ChartDataTest, WhatPython3CannotGiveRaises) {
    Run("a = array(3, 2.0)");
    EXPECT_EQ(ErrorOf("int(a)").rfind("TypeError", 0), 0u);
    EXPECT_EQ(ErrorOf("2 ** a"), "TypeError: a number cannot be raised to a ChartData");
    EXPECT_EQ(ErrorOf("import builtins\nbuiltins.pow(a, 2, 3)"),
              "TypeError: pow() of a ChartData takes no modulus");
    EXPECT_EQ(ErrorOf("a // 2").rfind("TypeError", 0), 0u);
    EXPECT_EQ(ErrorOf("a + 10 ** 400"), "OverflowError: int too large to convert to float");
}

TEST_F(ChartDataTest, ShiftsTowardOlderAndNewerBars) {
    Run("s = array(10)\ns.data = [float(i) for i in range(10)]");
    SeriesView older = Series("s[3]");
    EXPECT_EQ(older.values, (std::vector<double>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(older.begin, 0);
    SeriesView newer = Series("s[-2]");
    EXPECT_EQ(newer.values, Join(Marks(2), {0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(newer.begin, 2);
    // Shifting a series that has a begin: the empty part moves with the values.
    SeriesView back = Series("s[-2][1]");
    EXPECT_EQ(back.values, Join(Marks(1), {0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(back.begin, 1);
    EXPECT_EQ(Text("[len(s[0]), len(s[10]), len(s[12]), s[-12].data == [s[-12].data[0]] * 10]"),
              "[10, 0, 0, True]");
    EXPECT_EQ(ErrorOf("s[1.5]").rfind("TypeError", 0), 0u);
    EXPECT_EQ(ErrorOf("s[1:3]").rfind("TypeError", 0), 0u);
}

TEST_F(ChartDataTest, ItemAssignmentCountsFromBeginWithinTheValues) {
    Run("s = array(4)\ns.data = [1.0, 2.0, 3.0, 4.0]\ns = s[-1]\ns[0] = 7.5\ns[2] = 8\ns[1] = True");
    EXPECT_EQ(Series("s").values, (std::vector<double>{kEmpty, 7.5, 0.0, 8.0}));
    for (const char* outside : {"s[3] = 1.0", "s[-1] = 1.0", "s[100] = 1.0"})
        EXPECT_EQ(ErrorOf(outside), "IndexError: ChartData position out of range") << outside;
    EXPECT_EQ(ErrorOf("del s[0]"), "TypeError: ChartData positions cannot be deleted");
    EXPECT_EQ(ErrorOf("s[1:2] = 1.0").rfind("TypeError", 0), 0u);
}

TEST_F(ChartDataTest, DataAttributeReadsAndReplacesTheValues) {
    Run("s = array(8, 1.0)[-2]\ns.data = [5.0, 4.0, 3.0, 2.0, 1.0]");
    SeriesView replaced = Series("s");
    EXPECT_EQ(replaced.values, (std::vector<double>{5, 4, 3, 2, 1}));
    EXPECT_EQ(replaced.begin, 0);
    EXPECT_EQ(Text("array(2, 1.5).data"), "[1.5, 1.5]");

    // A bad item, a non-list or another attribute changes nothing.
    EXPECT_EQ(ErrorOf("s.data = [1.0, 'x']").rfind("TypeError", 0), 0u);
    EXPECT_EQ(ErrorOf("s.data = (1.0, 2.0)"), "TypeError: ChartData.data takes a list");
    EXPECT_EQ(ErrorOf("del s.data"), "TypeError: ChartData.data takes a list");
    EXPECT_EQ(ErrorOf("s.size = 3").rfind("AttributeError", 0), 0u);
    EXPECT_EQ(ErrorOf("s.size").rfind("AttributeError", 0), 0u);
    EXPECT_EQ(Series("s").values, replaced.values);
}

TEST_F(ChartDataTest, ChartLendsItsArraysByName) {
    double close[] = {10.0, 11.0, 12.0};
    double open[] = {9.0, 12.0, 11.0};
    ASSERT_TRUE(ZelAnalLendSeries("c", close, 3));
    ASSERT_TRUE(ZelAnalLendSeries("o", open, 3));
    ASSERT_TRUE(ZelAnalSetCode("2330"));
    EXPECT_FALSE(ZelAnalLendSeries("x", close, 3));
    EXPECT_EQ(Series("A.c - A.o").values, (std::vector<double>{1, -1, 1}));
    EXPECT_EQ(Text("A._code_"), "2330");
    // Same length: written into the lender's memory.
    Run("A.c.data = [1.0, 2.0, 3.0]");
    EXPECT_EQ(close[2], 3.0);
    ASSERT_TRUE(ZelAnalLendSeries("c", nullptr, 0));
    ASSERT_TRUE(ZelAnalLendSeries("o", nullptr, 0));
    EXPECT_EQ(Text("len(A.c)"), "0");

    CPyRef made(ZelAnalNewSeries(open, 3, 1));
    const double* values = nullptr;
    int size = 0;
    int begin = 0;
    ASSERT_TRUE(ZelAnalReadSeries(made.Get(), &values, &size, &begin));
    EXPECT_EQ(std::vector<double>(values, values + size), (std::vector<double>{kEmpty, 12.0, 11.0}));
    EXPECT_EQ(begin, 1);
}

TEST_F(ChartDataTest, SetDataTakesOnlyArraysLentByHandle) {
    double volumes[] = {100.0, 200.0, 300.0, 400.0};
    const int handle = ZelAnalLendArray(volumes, 4);
    ASSERT_NE(handle, 0);
    Run("setdata('v', " + std::to_string(handle) + ", 3)\nkept = A.v");
    EXPECT_EQ(Series("A.v * 2").values, (std::vector<double>{200, 400, 600}));
    const std::string h = std::to_string(handle);
    const struct {
        std::string code;
        std::string error;
    } refused[] = {
        {"setdata('v', " + std::to_string(handle + 1000) + ", 1)",
         "TypeError: " + std::to_string(handle + 1000) + " is not the handle of a lent array"},
        {"setdata('v', " + h + ", 5)", "TypeError: the lent array holds 4 values, not 5"},
        {"setdata('v', " + h + ", -1)", "TypeError: the lent array holds 4 values, not -1"},
        {"setdata('zz', " + h + ", 1)", "TypeError: ZelAnal.zz is not one of the module's series"},
        {"setdata('_code_', " + h + ", 1)", "TypeError: ZelAnal._code_ is not one of the module's series"},
        {"setdata('v', 'x', 1)", "TypeError: bad argument type for built-in operation"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(ErrorOf(c.code), c.error) << c.code;
    // Recalled: a series still pointing at the array, even one a script kept, is emptied.
    Run("A.v = array(1)");
    ZelAnalRecallArray(handle);
    EXPECT_EQ(Text("len(kept)"), "0");
    EXPECT_NE(ErrorOf("setdata('v', " + h + ", 1)"), "");
}
