// Moving windows: a window of n values at position i covers positions i to i + n - 1, so a result
// has n - 1 fewer positions than its source. Loops run from the oldest computable position toward
// begin over plain arrays.

#include "AnalArgs.h"
#include "ModuleFunctions.h"

#include <algorithm>
#include <cmath>

namespace zel::anal {
namespace {

// A series argument and a period; a period below least raises the bad-argument error.
bool ParseSeriesPeriod(PyObject* args, const char* format, const ChartDataObj*& series, int& period,
                       int least) {
    PyObject* object = nullptr;
    period = 0;
    if (!PyArg_ParseTuple(args, format, &object, &period) || !(series = AsSeriesArgument(object)) ||
        period < least) {
        PyErr_BadArgument();
        return false;
    }
    return true;
}

// The result of a window of n values: size - n + 1 positions (none when that is not above 0) and
// the source's begin.
ChartDataObj* WindowResult(const ChartDataObj* series, int n) {
    return NewSeries(static_cast<int64_t>(Size(series)) - n + 1, Begin(series));
}

// The value of each window, computed by of(first position) from the oldest window toward begin.
template <class Of> PyObject* EachWindow(const ChartDataObj* series, int n, Of of) {
    ChartDataObj* result = WindowResult(series, n);
    if (!result) return nullptr;
    for (int i = result->m_nSize - 1; i >= result->m_nBegin; --i)
        result->m_pData[i] = of(i);
    return AsObject(result);
}

// The extreme of each window, or with n 0 of each position and every older one.
template <class Better> PyObject* Extreme(PyObject* args, Better better) {
    const ChartDataObj* series = nullptr;
    int n = 0;
    if (!ParseSeriesPeriod(args, "O|i", series, n, 0)) return nullptr;
    const double* x = series->m_pData;
    if (n > 0) {
        return EachWindow(series, n, [x, n, better](int i) {
            double extreme = x[i];
            for (int j = i + 1; j < i + n; ++j)
                if (better(x[j], extreme)) extreme = x[j];
            return extreme;
        });
    }
    ChartDataObj* result = NewSeries(Size(series), Begin(series));
    if (!result) return nullptr;
    double* out = result->m_pData;
    for (int i = result->m_nSize - 1; i >= result->m_nBegin; --i)
        out[i] = i + 1 < result->m_nSize && better(out[i + 1], x[i]) ? out[i + 1] : x[i];
    return AsObject(result);
}

// Function objects rather than functions, so that the comparison is inlined into each loop.
constexpr auto Above = [](double x, double y) { return x > y; };
constexpr auto Below = [](double x, double y) { return x < y; };

// Running window sums over the positions of a result of size - n + 1 positions: the first sum
// covers the oldest n values, each step adds the newer value and drops the one n positions older.
template <class Store> void RunningSums(const double* x, int n, int first, int begin, Store store) {
    double sum = 0.0;
    for (int j = first; j < first + n; ++j)
        sum += x[j];
    store(first, sum);
    for (int i = first - 1; i >= begin; --i) {
        sum += x[i] - x[i + n];
        store(i, sum);
    }
}

} // namespace

// ma(s, n): the mean of each window; empty when fewer than n values have a value.
PyObject* MovingAverage(PyObject*, PyObject* args) {
    const ChartDataObj* series = nullptr;
    int n = 0;
    if (!ParseSeriesPeriod(args, "Oi", series, n, 1)) return nullptr;
    if (Size(series) - Begin(series) < n) return AsObject(NewSeries(0, 0));
    ChartDataObj* result = WindowResult(series, n);
    if (!result) return nullptr;
    double* out = result->m_pData;
    RunningSums(series->m_pData, n, result->m_nSize - 1, result->m_nBegin,
                [out, n](int i, double sum) { out[i] = sum / n; });
    return AsObject(result);
}

// wma(s, n): each window weighted n for its newest value down to 1 for its oldest.
PyObject* WeightedAverage(PyObject*, PyObject* args) {
    const ChartDataObj* series = nullptr;
    int n = 0;
    if (!ParseSeriesPeriod(args, "Oi", series, n, 1)) return nullptr;
    if (Size(series) - Begin(series) < n) return AsObject(NewSeries(0, 0));
    const double* x = series->m_pData;
    const double weights = n * (n + 1.0) / 2.0;
    return EachWindow(series, n, [x, n, weights](int i) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += x[i + k] * (n - k);
        return sum / weights;
    });
}

// ema(s, n): from the oldest value toward the newer end, alpha = 2 / (n + 1) of each value and
// the rest of the older result.
PyObject* ExponentialAverage(PyObject*, PyObject* args) {
    const ChartDataObj* series = nullptr;
    int n = 0;
    if (!ParseSeriesPeriod(args, "Oi", series, n, 1)) return nullptr;
    ChartDataObj* result = NewSeries(Size(series), Begin(series));
    if (!result) return nullptr;
    const double alpha = 2.0 / (n + 1.0);
    const double* x = series->m_pData;
    double* out = result->m_pData;
    const int oldest = result->m_nSize - 1;
    if (oldest >= result->m_nBegin) out[oldest] = x[oldest];
    for (int i = oldest - 1; i >= result->m_nBegin; --i)
        out[i] = alpha * x[i] + (1.0 - alpha) * out[i + 1];
    return AsObject(result);
}

// accum(s, n), cum: the sum of each window, or with n 0 the running total from the oldest value.
PyObject* Accumulate(PyObject*, PyObject* args) {
    const ChartDataObj* series = nullptr;
    int n = 0;
    if (!ParseSeriesPeriod(args, "O|i", series, n, 0)) return nullptr;
    const double* x = series->m_pData;
    if (n == 0) {
        ChartDataObj* result = NewSeries(Size(series), Begin(series));
        if (!result) return nullptr;
        double total = 0.0;
        for (int i = result->m_nSize - 1; i >= result->m_nBegin; --i)
            result->m_pData[i] = total += x[i];
        return AsObject(result);
    }
    ChartDataObj* result = WindowResult(series, n);
    if (!result) return nullptr;
    double* out = result->m_pData;
    if (result->m_nSize - 1 >= result->m_nBegin)
        RunningSums(x, n, result->m_nSize - 1, result->m_nBegin, [out](int i, double sum) { out[i] = sum; });
    return AsObject(result);
}

PyObject* Highest(PyObject*, PyObject* args) {
    return Extreme(args, Above);
}

PyObject* Lowest(PyObject*, PyObject* args) {
    return Extreme(args, Below);
}

// mid(s, n): half-way between the largest and the smallest value of each window (n 0 is 1).
PyObject* Midpoint(PyObject*, PyObject* args) {
    const ChartDataObj* series = nullptr;
    int n = 0;
    if (!ParseSeriesPeriod(args, "O|i", series, n, 0)) return nullptr;
    n = std::max(n, 1);
    const double* x = series->m_pData;
    return EachWindow(series, n, [x, n](int i) {
        double high = x[i], low = x[i];
        for (int j = i + 1; j < i + n; ++j) {
            high = std::max(high, x[j]);
            low = std::min(low, x[j]);
        }
        return (high - low) * 0.5 + low;
    });
}

// std(s, n, p): the square root of the mean over each window of (window mean - value) to the
// power p; with p 2 the population standard deviation.
PyObject* Deviation(PyObject*, PyObject* args) {
    PyObject* object = nullptr;
    int n = 0;
    int p = 2;
    const ChartDataObj* series = nullptr;
    if (!PyArg_ParseTuple(args, "Oi|i", &object, &n, &p) || !(series = AsSeriesArgument(object)) || n < 1)
        return BadArgument();
    if (Size(series) - Begin(series) < n) return AsObject(NewSeries(0, 0));
    ChartDataObj* result = WindowResult(series, n);
    if (!result) return nullptr;
    const double* x = series->m_pData;
    double* out = result->m_pData;
    const double power = p;
    RunningSums(x, n, result->m_nSize - 1, result->m_nBegin, [x, n, out, power](int i, double sum) {
        const double mean = sum / n;
        double deviations = 0.0;
        for (int j = i; j < i + n; ++j)
            deviations += power == 2.0 ? (mean - x[j]) * (mean - x[j]) : std::pow(mean - x[j], power);
        out[i] = std::sqrt(deviations / n);
    });
    return AsObject(result);
}

// corr(a, b, n): the correlation coefficient of each window of the two series; with n 0 of each
// position and every older one (0 where either series does not vary there).
PyObject* Correlation(PyObject*, PyObject* args) {
    PyObject *first = nullptr, *second = nullptr;
    int n = 0;
    const ChartDataObj *a = nullptr, *b = nullptr;
    if (!PyArg_ParseTuple(args, "OO|i", &first, &second, &n) || !(a = AsSeriesArgument(first)) ||
        !(b = AsSeriesArgument(second)) || n < 0)
        return BadArgument();
    const int size = std::min(Size(a), Size(b));
    const int begin = std::min(std::max(Begin(a), Begin(b)), size);
    if (size - begin < n) return AsObject(NewSeries(0, 0));
    const double* x = a->m_pData;
    const double* y = b->m_pData;
    if (n > 0) {
        ChartDataObj* result = NewSeries(static_cast<int64_t>(size) - n + 1, begin);
        if (!result) return nullptr;
        double sumX = 0.0, sumY = 0.0;
        const int oldest = result->m_nSize - 1;
        for (int j = oldest; j < oldest + n; ++j) {
            sumX += x[j];
            sumY += y[j];
        }
        for (int i = oldest; i >= result->m_nBegin; --i) {
            if (i < oldest) {
                sumX += x[i] - x[i + n];
                sumY += y[i] - y[i + n];
            }
            const double meanX = sumX / n, meanY = sumY / n;
            double cross = 0.0, squaresX = 0.0, squaresY = 0.0;
            for (int j = i; j < i + n; ++j) {
                cross += (x[j] - meanX) * (y[j] - meanY);
                squaresX += (x[j] - meanX) * (x[j] - meanX);
                squaresY += (y[j] - meanY) * (y[j] - meanY);
            }
            result->m_pData[i] = cross / std::sqrt(squaresX * squaresY);
        }
        return AsObject(result);
    }
    // Every position back to the oldest: running means and co-moments (Welford's update, so a
    // series that does not vary keeps its sum of squared deviations at exactly 0).
    ChartDataObj* result = NewSeries(size, begin);
    if (!result) return nullptr;
    double meanX = 0.0, meanY = 0.0, squaresX = 0.0, squaresY = 0.0, cross = 0.0;
    for (int i = size - 1; i >= begin; --i) {
        const double count = size - i;
        const double deltaX = x[i] - meanX;
        const double deltaY = y[i] - meanY;
        meanX += deltaX / count;
        meanY += deltaY / count;
        squaresX += deltaX * (x[i] - meanX);
        squaresY += deltaY * (y[i] - meanY);
        cross += deltaX * (y[i] - meanY);
        result->m_pData[i] =
            squaresX == 0.0 || squaresY == 0.0 ? 0.0 : cross / std::sqrt(squaresX * squaresY);
    }
    return AsObject(result);
}

} // namespace zel::anal
