// Element-wise selection: iff, max, min, max3, min3. Every position of the result is computed,
// those below its begin too.

#include "AnalArgs.h"
#include "ModuleFunctions.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zel::anal {
namespace {

// The result's shape: the smallest size and the largest begin among the series operands (1 and
// 0 when none is a series).
ChartDataObj* SelectionResult(std::initializer_list<const Operand*> operands) {
    int size = INT_MAX;
    int begin = 0;
    for (const Operand* operand : operands)
        if (operand->series) {
            size = std::min(size, Size(operand->series));
            begin = std::max(begin, Begin(operand->series));
        }
    return NewSeries(size == INT_MAX ? 1 : size, begin);
}

template <class Pick> PyObject* PickOfTwo(PyObject* args, Pick pick) {
    PyObject *a = nullptr, *b = nullptr;
    Operand x, y;
    if (!PyArg_ParseTuple(args, "OO", &a, &b)) return BadArgument();
    if (!ReadOperand(a, x) || !ReadOperand(b, y)) return nullptr;
    ChartDataObj* result = SelectionResult({&x, &y});
    if (!result) return nullptr;
    for (int i = 0; i < result->m_nSize; ++i)
        result->m_pData[i] = pick(x.At(i), y.At(i));
    return AsObject(result);
}

template <class Pick> PyObject* PickOfThree(PyObject* args, Pick pick) {
    PyObject *a = nullptr, *b = nullptr, *c = nullptr;
    Operand x, y, z;
    if (!PyArg_ParseTuple(args, "OOO", &a, &b, &c)) return BadArgument();
    if (!ReadOperand(a, x) || !ReadOperand(b, y) || !ReadOperand(c, z)) return nullptr;
    ChartDataObj* result = SelectionResult({&x, &y, &z});
    if (!result) return nullptr;
    for (int i = 0; i < result->m_nSize; ++i)
        result->m_pData[i] = pick(pick(x.At(i), y.At(i)), z.At(i));
    return AsObject(result);
}

// Function objects rather than functions, so that the pick is inlined into each loop.
constexpr auto Larger = [](double x, double y) { return x > y ? x : y; };
constexpr auto Smaller = [](double x, double y) { return x < y ? x : y; };

} // namespace

PyObject* Max(PyObject*, PyObject* args) {
    return PickOfTwo(args, Larger);
}

PyObject* Min(PyObject*, PyObject* args) {
    return PickOfTwo(args, Smaller);
}

PyObject* Max3(PyObject*, PyObject* args) {
    return PickOfThree(args, Larger);
}

PyObject* Min3(PyObject*, PyObject* args) {
    return PickOfThree(args, Smaller);
}

// iff(cond, t, f): t where cond is true, else f. A float condition is true when its integer part
// is not 0, an int when it is not 0; any other object (a bool too) is false.
PyObject* Iff(PyObject*, PyObject* args) {
    PyObject *condition = nullptr, *a = nullptr, *b = nullptr;
    if (!PyArg_ParseTuple(args, "OOO", &condition, &a, &b)) return BadArgument();
    Operand test, whenTrue, whenFalse;
    test.series = AsSeriesArgument(condition);
    if (!test.series) {
        double number = 0.0;
        if (!ReadNumber(condition, number)) return nullptr;
        test.number = std::trunc(number) != 0.0 ? 1.0 : 0.0;
    }
    if (!ReadOperand(a, whenTrue) || !ReadOperand(b, whenFalse)) return nullptr;
    ChartDataObj* result = SelectionResult({&test, &whenTrue, &whenFalse});
    if (!result) return nullptr;
    for (int i = 0; i < result->m_nSize; ++i)
        result->m_pData[i] = IsTrue(test.At(i)) ? whenTrue.At(i) : whenFalse.At(i);
    return AsObject(result);
}

} // namespace zel::anal
