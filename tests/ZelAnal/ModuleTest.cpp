// The module's life in an interpreter: the names it starts with and what exitZelAnal leaves.

#include "AnalFixture.h"

using AnalModuleTest = AnalTest;

TEST_F(AnalModuleTest, StartsWithEmptySeriesAndNoCodeAndExitsClean) {
    EXPECT_EQ(Text("[(n, len(getattr(A, n)), repr(getattr(A, n))) for n in 'ohlcvmdt']"),
              "[('o', 0, 'ChartData'), ('h', 0, 'ChartData'), ('l', 0, 'ChartData'), ('c', 0, 'ChartData'), "
              "('v', 0, 'ChartData'), ('m', 0, 'ChartData'), ('d', 0, 'ChartData'), ('t', 0, 'ChartData')]");
    EXPECT_EQ(Text("repr(A._code_)"), "''");
    EXPECT_EQ(Text("'ChartData' in dir(A)"), "False");
    EXPECT_EQ(Text("[A.array.__doc__, A.setdata.__doc__, A.loaddatacsv.__doc__, A.fromfile.__doc__, "
                   "A.fromdb.__doc__]"),
              "['Create New Data Array', 'Load data from memory pointer', 'Load Data From csv file', "
              "'load data from file', 'load data from db']");

    exitZelAnal();
    EXPECT_EQ(Text("[n for n in ('o', 'h', 'l', 'c', 'v', 'm', 'd', 't', '_code_') if hasattr(A, n)]"), "[]");
    exitZelAnal();
    // The functions still work; those that need d say it is missing.
    EXPECT_EQ(Text("len(array(2))"), "2");
    EXPECT_EQ(ErrorOf("fromdb('t', 'c', 1.0)"), "TypeError: ZelAnal.d is not one of the module's series");
    double values[] = {1.0};
    EXPECT_FALSE(ZelAnalLendSeries("c", values, 1));
}
