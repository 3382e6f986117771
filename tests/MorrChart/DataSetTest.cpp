// The bar series of a request and the range scan the graphs use for their extremes.
#include "MorrChart/data/DataSet.h"

#include <gtest/gtest.h>

namespace {

TEST(DataSet, CopyAndRemoveAllTouchEveryFifteenSeries) {
    CDataSet source;
    source.m_arOpen = {1};
    source.m_arIV = {2, 3};
    source.m_arTime = {4};
    CDataSet copy;
    copy.m_arClose = {9, 9};
    copy.Copy(source);
    EXPECT_EQ(copy.m_arOpen, source.m_arOpen);
    EXPECT_EQ(copy.m_arIV, source.m_arIV);
    EXPECT_EQ(copy.m_arTime, source.m_arTime);
    EXPECT_TRUE(copy.m_arClose.empty());

    copy.Copy(CDataSet());
    for (const auto* series : {&copy.m_arOpen, &copy.m_arIV, &copy.m_arTime, &copy.m_arClose})
        EXPECT_TRUE(series->empty());
    source.RemoveAll();
    EXPECT_TRUE(source.m_arIV.empty());
    EXPECT_EQ(source.m_arIV.capacity(), 0u);
}

TEST(MinMaxCache, ScanSkipsEmptyValuesAndClampsTheRange) {
    const double E = CHART_EMPTY_VALUE;
    const std::vector<double> series{E, 5, 3, 8, 3, E, 8, 1};
    CMinMaxCache cache;
    cache.m_pSeries = &series;
    struct Case {
        int first, last, result;
        double min, max;
        int minIdx, maxIdx;
        const char* what;
    };
    const Case cases[] = {
        {0, 4, 1, 3, 8, 2, 3, "ties keep the lower index"},
        {-5, 100, 1, 1, 8, 7, 3, "clamped to the series"},
        {5, 6, 1, 8, 8, 6, 6, "one value after an empty one"},
        {0, 0, 0, E, E, -1, -1, "only empty values"},
    };
    for (const Case& c : cases) {
        double min = 0, max = 0;
        int minIdx = -1, maxIdx = -1;
        EXPECT_EQ(cache.Scan(c.first, c.last, min, max, minIdx, maxIdx), c.result) << c.what;
        EXPECT_EQ(min, c.min) << c.what;
        EXPECT_EQ(max, c.max) << c.what;
        EXPECT_EQ(minIdx, c.minIdx) << c.what;
        EXPECT_EQ(maxIdx, c.maxIdx) << c.what;
    }
    double min = 7, max = 7;
    int minIdx = 7, maxIdx = 7;
    EXPECT_EQ(cache.Scan(8, 9, min, max, minIdx, maxIdx), 0);
    EXPECT_EQ(min, 7);

    EXPECT_EQ(cache.GetMinMax(1, 3, min, max, minIdx, maxIdx, 1), 1);
    EXPECT_EQ(cache.m_nFirst, 1);
    EXPECT_EQ(cache.m_dMax, 8);
    // The series changes in place: the same range asked again gives the fresh result.
    std::vector<double> changed = series;
    changed[2] = -4;
    cache.m_pSeries = &changed;
    EXPECT_EQ(cache.GetMinMax(1, 3, min, max, minIdx, maxIdx, 1), 1);
    EXPECT_EQ(min, -4);
    EXPECT_EQ(cache.GetMinMax(0, 0, min, max, minIdx, maxIdx, 1), 0);
    EXPECT_EQ(cache.m_nFirst, 1);
    EXPECT_EQ(cache.m_dMin, -4);
    cache.Init();
    EXPECT_EQ(cache.m_pSeries, nullptr);
    EXPECT_EQ(cache.m_dMin, E);
}

} // namespace
