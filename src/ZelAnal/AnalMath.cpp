// Mathematics: of a number a Python float, of a series a series of its size and begin with the
// function applied from begin to the end. The C library answers outside a function's domain.

#include "AnalArgs.h"
#include "ModuleFunctions.h"

#include <cmath>

namespace zel::anal {
namespace {

template <class Function> PyObject* Apply(PyObject* object, Function function) {
    Operand x;
    if (!ReadOperand(object, x)) return nullptr;
    if (!x.series) return PyFloat_FromDouble(function(x.number));
    ChartDataObj* result = NewSeries(Size(x.series), Begin(x.series));
    if (!result) return nullptr;
    for (int i = result->m_nBegin; i < result->m_nSize; ++i)
        result->m_pData[i] = function(x.series->m_pData[i]);
    return AsObject(result);
}

template <double (*Function)(double)> PyObject* OfOne(PyObject* args) {
    PyObject* x = nullptr;
    if (!PyArg_ParseTuple(args, "O", &x)) return BadArgument();
    return Apply(x, [](double value) { return Function(value); });
}

double Sqrt(double x) {
    return std::sqrt(x);
}
double Log(double x) {
    return std::log(x);
}
double Log10(double x) {
    return std::log10(x);
}
double Sin(double x) {
    return std::sin(x);
}
double Cos(double x) {
    return std::cos(x);
}
double Tan(double x) {
    return std::tan(x);
}
double Atan(double x) {
    return std::atan(x);
}

} // namespace

PyObject* SqrtOf(PyObject*, PyObject* args) {
    return OfOne<Sqrt>(args);
}
PyObject* LogOf(PyObject*, PyObject* args) {
    return OfOne<Log>(args);
}
PyObject* Log10Of(PyObject*, PyObject* args) {
    return OfOne<Log10>(args);
}
PyObject* SinOf(PyObject*, PyObject* args) {
    return OfOne<Sin>(args);
}
PyObject* CosOf(PyObject*, PyObject* args) {
    return OfOne<Cos>(args);
}
PyObject* TanOf(PyObject*, PyObject* args) {
    return OfOne<Tan>(args);
}
PyObject* AtanOf(PyObject*, PyObject* args) {
    return OfOne<Atan>(args);
}

// pow(x, e): x raised to the power e.
PyObject* PowOf(PyObject*, PyObject* args) {
    PyObject* x = nullptr;
    double power = 0.0;
    if (!PyArg_ParseTuple(args, "Od", &x, &power)) return BadArgument();
    return Apply(x, [power](double value) { return std::pow(value, power); });
}

// floor(x, n): rounded down to n decimals (n below 0 rounds to tens, hundreds, ...).
PyObject* FloorOf(PyObject*, PyObject* args) {
    PyObject* x = nullptr;
    int decimals = 0;
    if (!PyArg_ParseTuple(args, "Oi", &x, &decimals)) return BadArgument();
    const double scale = std::pow(10.0, decimals);
    return Apply(x, [scale](double value) { return std::floor(value * scale) / scale; });
}

} // namespace zel::anal
