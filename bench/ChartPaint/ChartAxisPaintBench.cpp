// One paint of the X axis's date strip with 2,000 shown daily bars (year and month labels, grid
// lines through the panes, both end posts), as a chart repaints it on every scroll, against
// 2,000 short vertical lines drawn with QPainter on the same image. Prints the ratio of the two
// (goal: at most 1).

#include "MorrChart/axes/XAxis.h"
#include "MorrChart/data/DataSet.h"

#include "ChartBench.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kBars = 2000;
const CRect kGraph{0, 0, 1600, 400};
const CRect kStrip{0, 400, 1600, 425};

QImage& Canvas() {
    static QImage image(1600, 425, QImage::Format_RGB32);
    return image;
}

void BM_ShortLines(benchmark::State& state) {
    QImage& image = Canvas();
    for (auto _ : state) {
        QPainter dc(&image);
        dc.setPen(Qt::black);
        for (int i = 0; i < kBars; ++i) {
            const int x = i * 1600 / kBars;
            dc.drawLine(QPoint(x, 400), QPoint(x, 410));
        }
    }
}
BENCHMARK(BM_ShortLines);

void BM_DateAxisPaint(benchmark::State& state) {
    QImage& image = Canvas();
    CDataSet data;
    // Monday to Friday bars back from 2024-03-15: about eight years.
    int y = 2024, m = 3, d = 15, weekday = 5;
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (static_cast<int>(data.m_arDate.size()) < kBars) {
        if (weekday >= 1 && weekday <= 5) data.m_arDate.push_back(y * 10000 + m * 100 + d);
        weekday = (weekday + 6) % 7;
        if (--d == 0) {
            if (--m == 0) {
                m = 12;
                --y;
            }
            d = kMonthDays[m - 1] + (m == 2 && y % 4 == 0);
        }
    }
    CXAxis axis;
    axis.SetDataSet(&data);
    axis.SetRightSpan(0);
    axis.UpdateAxisEx(0, kBars - 1, kBars, 0);
    axis.SetPropA("SCALEPROP.GRIDYEAR", "1");
    axis.SetPropA("SCALEPROP.GRIDMONTH", "1");
    axis.Update();
    for (auto _ : state) {
        QPainter dc(&image);
        dc.setPen(Qt::black);
        dc.setBrush(Qt::white);
        axis.Draw(dc, kStrip, kGraph, 1);
    }
}
BENCHMARK(BM_DateAxisPaint);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenRatioBenchmarks(
        argc, argv, {{"BM_DateAxisPaint", "BM_ShortLines", "Date axis paint / 2,000 short lines", 1}});
}
