// Indicators: the relative strength index, the stochastics and the money flow index over the
// module's series, and the parabolic stop and reverse.

#include "AnalArgs.h"
#include "ModuleFunctions.h"

#include <algorithm>
#include <cmath>

namespace zel::anal {
namespace {

double Gain(double difference) {
    return difference > 0.0 ? difference : 0.0;
}

double Loss(double difference) {
    return difference < 0.0 ? -difference : 0.0;
}

double StrengthIndex(double up, double down) {
    return 100.0 - 100.0 / (up / down + 1.0);
}

// The RSI of average gain and loss: without losses the strongest (100), and a window that did not
// move at all sits in the middle (50).
double RelativeStrength(double gain, double loss) {
    if (loss == 0.0) return gain == 0.0 ? 50.0 : 100.0;
    return StrengthIndex(gain, loss);
}

} // namespace

// rsi(n) of c: the n oldest positions hold the empty mark; the first averages are plain means of
// the n oldest differences, then each newer difference is smoothed in. Every position is
// computed, those below begin too.
PyObject* Rsi(PyObject*, PyObject* args) {
    int n = 0;
    if (!PyArg_ParseTuple(args, "i", &n) || n < 1) return BadArgument();
    const ChartDataObj* close = ModuleSeries("c");
    if (!close) return nullptr;
    const int size = Size(close);
    if (n >= size) return AsObject(NewSeries(0, 0));
    ChartDataObj* result = NewSeries(size, Begin(close));
    if (!result) return nullptr;
    const double* x = close->m_pData;
    double* out = result->m_pData;
    std::fill(out + size - n, out + size, kEmptyMark);
    const int first = size - n - 1;
    double gain = 0.0, loss = 0.0;
    for (int j = first; j < size - 1; ++j) {
        gain += Gain(x[j] - x[j + 1]);
        loss += Loss(x[j] - x[j + 1]);
    }
    gain /= n;
    loss /= n;
    out[first] = RelativeStrength(gain, loss);
    for (int i = first - 1; i >= 0; --i) {
        const double difference = x[i] - x[i + 1];
        gain = (gain * (n - 1) + Gain(difference)) / n;
        loss = (loss * (n - 1) + Loss(difference)) / n;
        out[i] = RelativeStrength(gain, loss);
    }
    return AsObject(result);
}

// kd(n, kPeriod, dPeriod) of h, l and c: the tuple (K, D). Each n-bar window's raw stochastic
// (RSV: where the close sits between the window's lowest low and highest high, 0 to 100) is
// smoothed exponentially over kPeriod into K, and K over dPeriod into D, both starting from the
// oldest value. A window whose high equals its low (a halted stock) has no RSV: K and D carry
// their previous values forward, and hold the empty mark until the first window that moved.
PyObject* Kd(PyObject*, PyObject* args) {
    int n = 0, kPeriod = 0, dPeriod = 0;
    if (!PyArg_ParseTuple(args, "iii", &n, &kPeriod, &dPeriod) || n < 1 || kPeriod < 1 || dPeriod < 1)
        return BadArgument();
    const ChartDataObj* close = ModuleSeries("c");
    const ChartDataObj* high = close ? ModuleSeries("h") : nullptr;
    const ChartDataObj* low = high ? ModuleSeries("l") : nullptr;
    if (!low) return nullptr;
    const int size = std::min({Size(close), Size(high), Size(low)});
    ChartDataObj* k = NewSeries(static_cast<int64_t>(size) - n + 1, Begin(close));
    if (!k) return nullptr;
    ChartDataObj* d = NewSeries(k->m_nSize, k->m_nBegin);
    if (!d) {
        Py_DECREF(AsObject(k));
        return nullptr;
    }
    const double kAlpha = 2.0 / (kPeriod + 1.0), dAlpha = 2.0 / (dPeriod + 1.0);
    bool started = false;
    double kValue = 0.0, dValue = 0.0;
    for (int i = k->m_nSize - 1; i >= k->m_nBegin; --i) {
        const double* h = high->m_pData + i;
        const double* l = low->m_pData + i;
        const double highest = *std::max_element(h, h + n), lowest = *std::min_element(l, l + n);
        if (highest > lowest) {
            const double rsv = (close->m_pData[i] - lowest) / (highest - lowest) * 100.0;
            kValue = started ? kAlpha * rsv + (1.0 - kAlpha) * kValue : rsv;
            dValue = started ? dAlpha * kValue + (1.0 - dAlpha) * dValue : kValue;
            started = true;
        }
        k->m_pData[i] = started ? kValue : kEmptyMark;
        d->m_pData[i] = started ? dValue : kEmptyMark;
    }
    return Py_BuildValue("(NN)", AsObject(k), AsObject(d));
}

// mfi(n) of h, l, c and v: in each window, the typical price times volume of every bar whose
// typical price rose from its older neighbour's adds to the positive flow, of one that fell to
// the negative flow. 100 where the negative flow is 0. The oldest window has no older neighbour
// for its oldest bar and holds the empty mark.
PyObject* Mfi(PyObject*, PyObject* args) {
    int n = 0;
    if (!PyArg_ParseTuple(args, "i", &n) || n < 1) return BadArgument();
    const ChartDataObj* close = ModuleSeries("c");
    const ChartDataObj* high = close ? ModuleSeries("h") : nullptr;
    const ChartDataObj* low = high ? ModuleSeries("l") : nullptr;
    const ChartDataObj* volume = low ? ModuleSeries("v") : nullptr;
    if (!volume) return nullptr;
    const int size = std::min({Size(close), Size(high), Size(low), Size(volume)});
    ChartDataObj* result = NewSeries(static_cast<int64_t>(size) - n + 1, Begin(close));
    if (!result) return nullptr;
    auto typical = [&](int j) { return (high->m_pData[j] + close->m_pData[j] + low->m_pData[j]) / 3.0; };
    const int oldest = result->m_nSize - 1;
    if (oldest >= result->m_nBegin) result->m_pData[oldest] = kEmptyMark;
    for (int i = oldest - 1; i >= result->m_nBegin; --i) {
        double positive = 0.0, negative = 0.0;
        for (int j = i; j < i + n; ++j) {
            const double price = typical(j);
            const double older = typical(j + 1);
            if (price > older)
                positive += price * volume->m_pData[j];
            else if (price < older)
                negative += price * volume->m_pData[j];
        }
        result->m_pData[i] = negative == 0.0 ? 100.0 : StrengthIndex(positive, negative);
    }
    return AsObject(result);
}

// cppsar(a, hi, lo, step, max): the walk from the oldest bar finds where the first run of two
// moves is followed by a turn; from there toward the newest bar the stop follows the extreme
// point by a factor that grows by step up to max, and the direction turns where the price
// reaches the stop.
PyObject* ParabolicSar(PyObject*, PyObject* args) {
    PyObject *closeObject = nullptr, *highObject = nullptr, *lowObject = nullptr;
    double step = 0.0, most = 0.0;
    const ChartDataObj *a = nullptr, *hiSeries = nullptr, *loSeries = nullptr;
    if (!PyArg_ParseTuple(args, "OOOdd", &closeObject, &highObject, &lowObject, &step, &most) ||
        !(a = AsSeriesArgument(closeObject)) || !(hiSeries = AsSeriesArgument(highObject)) ||
        !(loSeries = AsSeriesArgument(lowObject)) || Size(hiSeries) < Size(a) || Size(loSeries) < Size(a))
        return BadArgument();
    const int size = Size(a);
    const double* x = a->m_pData;
    const double* hi = hiSeries->m_pData;
    const double* lo = loSeries->m_pData;
    if (size == 0) return AsObject(NewSeries(0, 0));

    double high = hi[size - 1], low = lo[size - 1];
    bool up = false;
    int run = 0;
    bool longRun = false;
    int end = -1;
    for (int j = size - 2; j >= 0; --j) {
        bool started = false;
        if (run == 0) {
            up = x[j] > x[j + 1];
            run = 1;
            started = true;
        } else if (x[j] != x[j + 1]) {
            const bool rise = x[j] > x[j + 1];
            if (rise == up) {
                ++run;
            } else {
                up = rise;
                run = 1;
                started = true;
            }
        }
        if (started && longRun) {
            end = j;
            break;
        }
        if (run >= 2) longRun = true;
        high = std::max(high, hi[j]);
        low = std::min(low, lo[j]);
    }
    if (end < 0) return AsObject(NewSeries(0, 0));

    ChartDataObj* result = NewSeries(static_cast<int64_t>(end) + 1, 0);
    if (!result) return nullptr;
    double* out = result->m_pData;
    double stop = up ? low : high;
    double extreme = up ? high : low;
    double factor = step;
    out[end] = std::fabs(stop);
    for (int j = end - 1; j >= 0; --j) {
        stop += factor * (extreme - stop);
        out[j] = stop;
        const bool turns = up ? stop >= lo[j] : hi[j] >= stop;
        if (turns) {
            up = !up;
            out[j] = std::fabs(extreme);
            stop = extreme;
            factor = step;
            high = hi[j];
            low = lo[j];
            extreme = up ? hi[j] : lo[j];
        } else if (up && hi[j] > high) {
            extreme = high = hi[j];
            factor = std::min(factor + step, most);
        } else if (!up && lo[j] < low) {
            extreme = low = lo[j];
            factor = std::min(factor + step, most);
        }
    }
    return AsObject(result);
}

} // namespace zel::anal
