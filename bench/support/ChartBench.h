#pragma once
// Shared pieces of the chart benchmark programs: an X axis that shows every bar, a graph painted
// once per iteration, and the offscreen application they run under.

#include "MorrChart/axes/XAxis.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

// Shows all `bars` bars, the newest at the right edge.
inline void ShowAllBars(CXAxis& axis, int bars) {
    axis.SetRightSpan(0);
    axis.SetShowStart(0);
    axis.SetShowEnd(bars - 1);
    axis.SetTotalCnt(bars);
}

// Paints the graph onto the image once per iteration.
template <class Graph> void PaintEachIteration(benchmark::State& state, Graph& graph, QImage& image) {
    for (auto _ : state) {
        QPainter dc(&image);
        graph.Draw(&dc);
        benchmark::DoNotOptimize(image.bits());
    }
}

// Runs the benchmarks under an application of type App on the platform QT_QPA_PLATFORM names
// (offscreen when unset) and prints the ratios; the program's exit code.
template <class App = QGuiApplication>
int RunOffscreenRatioBenchmarks(int argc, char** argv, std::initializer_list<SRatio> ratios,
                                std::initializer_list<SLimit> limits = {}) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    App app(appArgc, argv);
    return RunRatioBenchmarks(argc, argv, ratios, limits);
}
