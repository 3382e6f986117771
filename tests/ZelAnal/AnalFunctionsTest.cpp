// The analysis functions against straightforward reference versions (data/reference.py) on two
// fixed 30-bar series, one with three leading positions without a value; then the cases formulas
// rely on, the argument errors, and a sweep of small series and periods for the sanitizers.

#include "AnalFixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The same bars in both namespaces: X and Y (Y without values at positions 0 to 2), the highs
// and lows Hi and Lo, and the module's c, h, l and v.
constexpr const char* kBars = R"(
import math
closes = [round(100 + 8 * math.sin(i * 0.7) + 3 * math.cos(i * 1.9) + i * 0.15, 2) for i in range(30)]
others = [round(50 + 5 * math.cos(i * 0.45) + i * 0.1, 2) for i in range(30)]
highs = [x + 1 + (i % 4) * 0.5 for i, x in enumerate(closes)]
lows = [x - 1 - (i % 3) * 0.5 for i, x in enumerate(closes)]
volumes = [1000.0 + (i * 37 % 11) * 100 for i in range(30)]
)";

constexpr const char* kModuleSeries = R"(
def series(values):
    s = array(len(values))
    s.data = values
    return s
X, Hi, Lo = series(closes), series(highs), series(lows)
Y = series(others)[-3]
A.c.data, A.h.data, A.l.data, A.v.data = closes, highs, lows, volumes
)";

constexpr const char* kReferenceSeries = R"(
X, Hi, Lo = S(closes), S(highs), S(lows)
Y = S([MARK] * 3 + others[:27], 3)
c, h, l, v = X, Hi, Lo, S(volumes)
)";

bool Close(double got, double want) {
    if (got == want || (std::isnan(got) && std::isnan(want))) return true;
    return std::fabs(got - want) <= 1e-9 * std::max({1.0, std::fabs(got), std::fabs(want)});
}

} // namespace

class AnalFunctionsTest : public AnalTest {
protected:
    void SetUp() override {
        AnalTest::SetUp();
        Run(std::string(kBars) + kModuleSeries);
        std::ifstream file(std::string(ZEL_TEST_DATA_DIR) + "/reference.py");
        std::stringstream text;
        text << file.rdbuf();
        m_reference.Reset(PyDict_New());
        PyDict_SetItemString(m_reference.Get(), "__builtins__", PyEval_GetBuiltins());
        for (const std::string& code : {text.str(), std::string(kBars) + kReferenceSeries}) {
            CPyRef done(PyRun_String(code.c_str(), Py_file_input, m_reference.Get(), m_reference.Get()));
            ASSERT_TRUE(done) << TakeError();
        }
    }

    // The reference's result of the same call.
    SeriesView Reference(const std::string& call) {
        SeriesView view;
        CPyRef result(PyRun_String(call.c_str(), Py_eval_input, m_reference.Get(), m_reference.Get()));
        if (!result) {
            ADD_FAILURE() << call << " (reference) raised " << TakeError();
            return view;
        }
        CPyRef values(PyObject_GetAttrString(result.Get(), "values"));
        CPyRef begin(PyObject_GetAttrString(result.Get(), "begin"));
        for (Py_ssize_t i = 0; values && i < PyList_Size(values.Get()); ++i)
            view.values.push_back(PyFloat_AsDouble(PyList_GetItem(values.Get(), i)));
        view.begin = begin ? static_cast<int>(PyLong_AsLong(begin.Get())) : -1;
        return view;
    }

    CPyRef m_reference;
};

TEST_F(AnalFunctionsTest, EveryFunctionMatchesItsReference) {
    const char* calls[] = {
        "iff(trend(X), X, Y)",
        "iff(X, 1.5, Y)",
        "iff(2.5, X, Y)",
        "iff(True, X, Y)",
        "iff(0, X, 7)",
        "max(X, Y)",
        "max(X, 101.0)",
        "min(Y, 53)",
        "max3(X, Y, 100.0)",
        "min3(Y, X, 54.0)",
        "lowest(X, 5)",
        "llv(Y)",
        "highest(X)",
        "hhv(Y, 5)",
        "lowest(Y, 28)",
        "sqrt(X)",
        "pow(Y, 1.5)",
        "log(X)",
        "log10(Y)",
        "sin(X)",
        "cos(Y)",
        "tan(X)",
        "atan(Y)",
        "floor(X, 1)",
        "floor(Y, -1)",
        "ma(X, 5)",
        "ma(Y, 5)",
        "ma(Y, 27)",
        "ma(Y, 28)",
        "ema(X, 5)",
        "ema(Y, 1)",
        "wma(X, 4)",
        "wma(Y, 6)",
        "accum(X)",
        "accum(Y, 4)",
        "cum(X, 3)",
        "std(X, 5)",
        "std(Y, 6, 4)",
        "std(Y, 28)",
        "corr(X, Y, 5)",
        "corr(X, Hi)",
        "corr(Y, X, 0)",
        "corr(X, Y, 28)",
        "ref(X, 3)",
        "ref(Y, -2)",
        "ref(X)",
        "barsince(trend(X))",
        "barsince(Y)",
        "highestbars(X)",
        "lowestbars(Y)",
        "hhvbars(X, 5)",
        "llvbars(Y, 0)",
        "mid(X, 4)",
        "mid(Y)",
        "cppsar(X, Hi, Lo, 0.02, 0.2)",
        "cppsar(Y, Hi, Lo, 0.05, 0.1)",
        "zigzag(X, 2)",
        "zigzag(Y, 0)",
        "siggen(X)",
        "siggen(trend(Y))",
        "cross(X, Y)",
        "cross(X, 103.0)",
        "crossover(104, X)",
        "crossunder(X, 103)",
        "crossunder(Y, X)",
        "trend(X)",
        "trend(Y)",
        "reverse(X)",
        "reverse(Y)",
        "mfi(5)",
        "mfi(1)",
        "rsi(6)",
        "rsi(29)",
        "rsi(30)",
        "kd(9, 5, 5)[0]",
        "kd(9, 5, 5)[1]",
        "kd(1, 1, 3)[1]",
        "kd(30, 3, 3)[0]",
        "kd(31, 3, 3)[1]",
    };
    for (const char* call : calls) {
        SeriesView got = Series(call);
        SeriesView want = Reference(call);
        EXPECT_EQ(got.begin, want.begin) << call;
        ASSERT_EQ(got.values.size(), want.values.size()) << call;
        for (size_t i = 0; i < got.values.size(); ++i)
            EXPECT_TRUE(Close(got.values[i], want.values[i]))
                << call << " at " << i << ": " << got.values[i] << " against " << want.values[i];
    }
    // The sar turns at least once over these bars, so both directions are walked.
    EXPECT_EQ(Text("len(cppsar(X, Hi, Lo, 0.02, 0.2)) > 20 and len(set(trend(X[1]).data)) > 1"), "True");
}

TEST_F(AnalFunctionsTest, CasesFormulasRelyOn) {
    Run("def series(*values):\n    s = array(len(values))\n    s.data = [float(x) for x in values]\n    "
        "return s\n");
    const struct {
        const char* call;
        std::vector<double> values;
    } cases[] = {
        {"ma(series(1, 2, 3, 4, 5), 2)", {1.5, 2.5, 3.5, 4.5}},
        {"ma(series(1, 2, 3), 4)", {}},
        {"ema(series(4, 1, 7), 1)", {4, 1, 7}},
        {"highest(series(3, 1, 4, 1, 5), 0)", {5, 5, 5, 5, 5}},
        {"highest(series(3, 1, 4, 1, 5), 2)", {3, 4, 4, 5}},
        {"barsince(series(0, 1, 1, 0))", {2, 1, 0, 1}},
        {"cross(series(13, 11, 9, 8), 10)", {0, 1, 0}},
        {"crossunder(series(7, 9, 11, 12), 10)", {0, 1, 0}},
        {"rsi(3)", {}},
        {"iff(True, series(1, 1), series(2, 2))", {2, 2}},
        {"max(series(1, 5, 2)[-1], 3)", {3, 3, 5}},
        {"cppsar(series(5, 4, 3, 2, 1), series(6, 5, 4, 3, 2), series(4, 3, 2, 1, 0), 0.02, 0.2)", {}},
        {"std(series(2, 4, 4, 4, 5, 5, 7, 9), 8)", {2}},
    };
    Run("A.c.data = [5.0, 4.0, 3.0, 2.0, 1.0]");
    // No losses: the strongest, not 0; the two oldest positions empty.
    EXPECT_EQ(Series("rsi(2)").values, (std::vector<double>{100, 100, 100, kEmpty, kEmpty}));
    Run("A.c.data = [3.0, 2.0, 1.0]");
    for (const auto& c : cases)
        EXPECT_EQ(Series(c.call).values, c.values) << c.call;
    // max of a series and a number: computed at the positions below begin too.
    EXPECT_EQ(Series("max(series(1, 5, 2)[-1], 3)").begin, 1);

    EXPECT_EQ(Text("[floor(12.345, 2), floor(123, -1), sqrt(16), pow(2, 10.0), sqrt(-1) != sqrt(-1)]"),
              "[12.34, 120.0, 4.0, 1024.0, True]");
    EXPECT_EQ(Text("[type(sin(0)).__name__, sqrt('x')]"), "['float', 0.0]");
}

TEST_F(AnalFunctionsTest, BadArgumentsAndPeriodsRaise) {
    const char* bad[] = {
        "ma(X)",
        "ma(3.0, 2)",
        "ma(X, 0)",
        "ma(X, -1)",
        "wma(X, 0)",
        "ema(X, 0)",
        "std(X, 0)",
        "corr(X, Y, -1)",
        "corr(X, 1.0, 3)",
        "highest(X, -1)",
        "accum(X, -2)",
        "mid(X, -1)",
        "hhvbars(X, -1)",
        "rsi(0)",
        "mfi(0)",
        "cross(1, 2)",
        "cppsar(X, Hi[1], Lo, 0.02, 0.2)",
        "cppsar(X, Hi, 3, 0.02, 0.2)",
        "barsince([1.0])",
        "sqrt()",
        "iff(X, Y)",
        "floor(X)",
        "pow(X, 'a')",
        "ref(X, 1.5)",
    };
    for (const char* call : bad)
        EXPECT_EQ(ErrorOf(call), "TypeError: bad argument type for built-in operation") << call;
    EXPECT_EQ(
        Text("[n for n in A.__dict__ if callable(getattr(A, n)) and not n.startswith('_')]"),
        "['array', 'iff', 'setdata', 'loaddatacsv', 'max', 'max3', 'min', 'min3', 'lowest', 'llv', "
        "'highest', 'hhv', 'sqrt', 'pow', 'log', 'log10', 'sin', 'cos', 'tan', 'atan', 'floor', 'ma', "
        "'ema', 'wma', 'accum', 'cum', 'std', 'corr', 'ref', 'barsince', 'highestbars', 'lowestbars', "
        "'hhvbars', 'llvbars', 'mid', 'cppsar', 'zigzag', 'siggen', 'cross', 'crossover', 'crossunder', "
        "'fromfile', 'fromdb', 'trend', 'reverse', 'mfi', 'rsi', 'kd']");
    EXPECT_EQ(Text("[A.crossover.__doc__, A.cum.__doc__, A.hhvbars.__doc__]"),
              "['CrossUp', 'Accum', 'Highest High Value Bars Ago']");
}

// Small and empty series, begins past the values and every period around them: nothing may read
// or write outside a series (the sanitizer build checks), and each call gives a series or a
// TypeError.
TEST_F(AnalFunctionsTest, SmallSeriesAndPeriodsStayInBounds) {
    Run(R"(
import random
rng = random.Random(7)
calls = ['ma(s, n)', 'wma(s, n)', 'ema(s, n)', 'std(s, n)', 'std(s, n, 3)', 'corr(s, t, n)',
         'accum(s, n)', 'highest(s, n)', 'lowest(s, n)', 'mid(s, n)', 'hhvbars(s, n)', 'llvbars(s, n)',
         'ref(s, n)', 'ref(s, -n)', 'zigzag(s, n)', 'barsince(s)', 'highestbars(s)', 'lowestbars(s)',
         'siggen(s)', 'trend(s)', 'reverse(s)', 'cross(s, t)', 'crossunder(t, 1.0)', 'iff(s, t, 1)',
         'max3(s, t, 2)', 'cppsar(s, t, t, 0.02, 0.2)', 'rsi(n)', 'mfi(n)', 'floor(s, n)']
outcomes = set()
for size in range(7):
    for shift in (0, -2, -9):
        s = array(size)
        s.data = [rng.uniform(-5, 5) for _ in range(size)]
        s = s[shift]
        t = array(size + 1)
        t.data = [rng.uniform(-5, 5) for _ in range(size + 1)]
        A.c.data = s.data
        A.h.data = A.l.data = A.v.data = s.data
        for n in range(-1, 9):
            for call in calls:
                try:
                    r = eval(call)
                    outcomes.add(type(r).__name__)
                    r.data
                except TypeError:
                    outcomes.add('TypeError')
)");
    EXPECT_EQ(Text("sorted(outcomes)"), "['ChartData', 'TypeError']");
}
