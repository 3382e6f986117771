// Indicator lines computed by Python formulas, driven as a pane drives its graphs: placeholders,
// results against pandas and TTR, failures reported once, and no data set left lent to scripts.

#include "MorrChart/analysis/AnalPython.h"
#include "MorrChart/analysis/FormulaText.h"
#include "../PythonFixtures.h"

#include "IZelScript.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

const auto* const kTree = ::testing::AddGlobalTestEnvironment(new PythonTree(ShippedZelAnalPy()));

constexpr double E = CHART_EMPTY_VALUE;

TEST(FormulaText, PlaceholdersTakeOnlyData) {
    CChartPropData d;
    d.m_nArgType = 0; // both forms are replaced whatever the mask says
    d.m_nArg[0] = 20;
    d.m_dArg[0] = 0.5;
    d.m_nArg[4] = -3;
    d.m_dArg[4] = 2.25;
    d.m_arrMATypeList = {"Simple", "Exp", "Bad"};
    d.m_arrMATypeValue = {"ma", "ZelAnal.ema", "ma(c,1);import os"};
    d.m_arrPriceTypeList = {"Close", "Open"};
    d.m_arrPriceTypeValue = {"c", "o"};
    d.m_strPriceType = "Open";
    morr::FormulaContext context{"/inst/Data/Offline", true, "2330"};
    struct Case {
        std::string maType;
        std::string file;
        std::string code;
        bool hasRequest;
        std::string formula;
        std::string text; // expected, without the "_ret_val_ = " prefix
        bool fails;
    } cases[] = {
        {"", "", "2330", true, "ma(c, __nArg1) * __dArg1", "ma(c, 20) * 0.5000", false},
        {"", "", "2330", true, "__nArg5 + __dArg5 + __nArg2", "-3 + 2.2500 + 0", false},
        {"Exp", "", "2330", true, "__matype(__pricetype, 3)", "ZelAnal.ema(o, 3)", false},
        {"Bad", "", "2330", true, "__matype(c, 3)", "", true},
        {"Missing", "", "2330", true, "__matype(c, 3)", "", true},
        {"Missing", "", "2330", true, "ma(c, 3)", "ma(c, 3)", false}, // unused choices do not matter
        {"", "A.csv", "2330", true, "fromfile(__file)", "fromfile('/inst/Data/Offline/A.csv')", false},
        {"", "it's\\x.csv", "2330", true, "fromfile(__file)", "", true},
        {"", "../x.csv", "2330", true, "fromfile(__file)", "", true},
        {"", "", "2330", true, "__file", "__file", false}, // no FILE: left alone
        {"", "", "TXF1-2.TW", true, "'__code'", "'TXF1-2.TW'", false},
        {"", "", "1'\nmarker = 1\n'", true, "'__code'", "''", false},
        {"", "", "2330", false, "'__code'", "'__code'", false},
    };
    for (const Case& c : cases) {
        d.m_strMAType = c.maType;
        d.m_strFile = c.file;
        context.code = c.code;
        context.hasRequest = c.hasRequest;
        const morr::FormulaText made = morr::MakeFormula(d, c.formula, context);
        EXPECT_EQ(!made.error.empty(), c.fails) << c.formula << " / " << c.file << ": " << made.error;
        if (!c.fails) {
            EXPECT_EQ(made.text, "_ret_val_ = " + c.text) << c.formula;
        }
    }
}

TEST(FormulaText, LiteralsEscapeLikeRepr) {
    EXPECT_EQ(morr::PythonLiteral("a'b\\c\nd\te\x01"), "'a\\'b\\\\c\\nd\\te\\x01'");
    EXPECT_EQ(morr::PythonLiteral("資料.csv"), "'資料.csv'");
    EXPECT_TRUE(morr::IsPlainFileName("it's.csv"));
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\nb"})
        EXPECT_FALSE(morr::IsPlainFileName(bad)) << bad;
}

TEST_F(PythonGraphTest, LinesRunOverTheBarsWithTheirArguments) {
    Closes({1, 2, 3, 4});
    CChartPropData& d = Define("P", {"c * __dArg1 + __nArg1", "ma(c, __nArg2)", "d"});
    d.m_nArgCount = 2;
    d.m_nArg[0] = 20;
    d.m_dArg[0] = 0.5;
    d.m_nArg[1] = 2;
    PromptRecorder prompts;
    CGraphBase& graph = Bind("P");
    EXPECT_EQ(graph.GetGraphData(0), (std::vector<double>{22, 21.5, 21, 20.5}));
    EXPECT_EQ(graph.GetGraphData(1), (std::vector<double>{3.5, 2.5, 1.5}));
    EXPECT_TRUE(graph.GetGraphData(2).empty()) << "a series the data set lacks is empty";
    EXPECT_TRUE(prompts.prompts.empty());
    // The code is a str in __main__ and in ZelAnal.
    EXPECT_EQ(MainText("repr(_code_)"), "'2330'");
    EXPECT_EQ(MainText("repr(__import__('ZelAnal')._code_)"), "'2330'");
    // Bin is on the module path once, as the script engine put it there.
    EXPECT_EQ(MainText("__import__('sys').path.count(" + morr::PythonLiteral(CEnvMgr::GetBinDir()) + ")"),
              "1");

    // ZelAnal's positions without a value come as the chart's empty value.
    graph.GetPropData().m_arrGraphLine[0].m_strPython = "c[-1]";
    graph.ReCalc();
    EXPECT_EQ(graph.GetGraphData(0), (std::vector<double>{E, 4, 3, 2}));
}

TEST_F(PythonGraphTest, ARaisingFormulaClearsEveryLineAndIsReportedOnce) {
    Closes({1, 2, 3});
    Define("R", {"c + 1", "c * 2"});
    PromptRecorder prompts;
    CGraphBase& graph = Bind("R");
    ASSERT_EQ(graph.GetGraphData(1).size(), 3u);

    graph.GetPropData().m_arrGraphLine[1].m_strPython = "c / undefined_name";
    graph.ReCalc();
    EXPECT_TRUE(graph.GetGraphData(0).empty()) << "no lines from two runs";
    EXPECT_TRUE(graph.GetGraphData(1).empty());
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text, Big5("_ret_val_ = c / undefined_name 執行錯誤"));
    for (int i = 0; i < 10; ++i)
        graph.RTUpdate(0);
    EXPECT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(Anal_Python(&graph, nullptr), 0);
    // An explicit recalculation runs again, still without a second box for the same definition.
    graph.ReCalc();
    EXPECT_EQ(prompts.prompts.size(), 1u);

    graph.GetPropData().m_arrGraphLine[1].m_strPython = "c - 1";
    graph.RTUpdate(0);
    EXPECT_EQ(graph.GetGraphData(0), (std::vector<double>{4, 3, 2}));
    EXPECT_EQ(graph.GetGraphData(1), (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(prompts.prompts.size(), 1u);
}

TEST_F(PythonGraphTest, AResultOtherThanASeriesClearsItsLineOnly) {
    Closes({5, 6});
    std::vector<std::string> formulas = {"c", "[1, 2]"};
    for (int i = 2; i < 20; ++i)
        formulas.push_back("c + " + std::to_string(i));
    formulas.push_back("(globals().__setitem__('ran21', 1), c)[1]");
    Define("L", formulas);
    PromptRecorder prompts;
    CGraphBase& graph = Bind("L");
    EXPECT_EQ(graph.GetGraphData(0), (std::vector<double>{6, 5}));
    EXPECT_TRUE(graph.GetGraphData(1).empty());
    EXPECT_EQ(graph.GetGraphData(19), (std::vector<double>{25, 24})) << "the twentieth line runs";
    EXPECT_EQ(Anal_Python(&graph, nullptr), 0) << "not every line gave a series";
    EXPECT_EQ(MainText("'ran21' in globals()"), "False") << "only twenty lines run";
    for (int i = 0; i < 10; ++i)
        graph.RTUpdate(0);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text, Big5("執行錯誤."));
}

TEST_F(PythonGraphTest, ACodeThatIsNoPlainSymbolRunsNoCode) {
    Closes({1, 2});
    form.code.SetStr("1'\nmarker = 1\n'", 0);
    RunMain("marker = None");
    Define("C", {"c if '__code' == '' else None"});
    PromptRecorder prompts;
    CGraphBase& graph = Bind("C");
    EXPECT_EQ(MainText("marker"), "None");
    EXPECT_EQ(graph.GetGraphData(0), (std::vector<double>{2, 1})) << "the code became nothing";
    EXPECT_EQ(MainText("_code_ == \"1'\\nmarker = 1\\n'\""), "True") << "_code_ holds the text itself";
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST_F(PythonGraphTest, TheFileIsAQuotedPathInTheOfflineFolder) {
    Closes({1});
    Define("F", {"(globals().__setitem__('seen', __file), c)[1]"});
    // FILE is the graph's own, never taken from the registry.
    CGraphBase& graph = Bind("F");
    graph.GetPropData().m_strFile = Big5("it's 資料.csv");
    graph.ReCalc();
    EXPECT_EQ(MainText("seen"), CEnvMgr::GetOfflineDataDir() + "/it's 資料.csv");
}

TEST_F(PythonGraphTest, ScriptsFindNoLentSeriesAfterARun) {
    Closes({1, 2, 3});
    second.GetDataSet()->m_arOpen = {3, 2, 1};
    Define("S", {"(globals().__setitem__('during', len(c) + len(o)), c)[1]"});
    Bind("S");
    EXPECT_EQ(MainText("during"), "6");
    // The data set goes; a script that reads the series now reads nothing of it.
    second.GetDataSet()->RemoveAll();
    second.GetDataSet()->m_arClose.shrink_to_fit();
    EXPECT_EQ(MainText("(len(c), len(o), len(c + 1), len(__import__('ZelAnal').c))"), "(0, 0, 0, 0)");
}

// A script call that loads a chart: the load itself (C++) outlasts the script deadline, then the
// chart computes its lines in Python inside the same call.
CGraphBase* g_loadedGraph = nullptr;
PyObject* LoadChart(PyObject*, PyObject*) {
    // The limit and a few of the watchdog's rounds pass while no Python runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
    }
    g_loadedGraph->ReCalc();
    Py_RETURN_NONE;
}
PyMethodDef kLoadChart = {"load_chart", LoadChart, METH_NOARGS, nullptr};

TEST_F(PythonGraphTest, ALoadThatOutlastsTheScriptDeadlineStillComputesItsLines) {
    struct Case {
        const char* what;
        const char* after;    // what the script does once the load returned
        bool timedOut;        // the call itself is then ended at the deadline
    } cases[] = {
        {"the call ends after the load", "    global done\n    done = 1\n", false},
        {"the call loops after the load", "    while True:\n        pass\n", true},
    };
    zel::script::SetRunTimeLimit(std::chrono::milliseconds(300));
    Closes({1, 2, 3});
    Define("D", {"c + 1"});
    CGraphBase& graph = Bind("D");
    g_loadedGraph = &graph;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IZelScript* script = CreateZelScript();
        script->LoadScript(std::string("def f():\n    load_chart()\n") + c.after, nullptr, 0);
        CPyRef hook(PyCFunction_New(&kLoadChart, nullptr));
        ASSERT_EQ(PyObject_SetAttrString(script->GetModule(), "load_chart", hook.Get()), 0);
        graph.SetGraphData(0, {});
        PromptRecorder prompts;
        script->RunFunction("f", "");
        EXPECT_EQ(graph.GetGraphData(0), (std::vector<double>{4, 3, 2})) << "the lines of the loaded data";
        std::vector<std::string> texts;
        for (const auto& prompt : prompts.prompts)
            texts.push_back(prompt.text);
        EXPECT_EQ(texts.size(), c.timedOut ? 1u : 0u) << ::testing::PrintToString(texts);
        if (c.timedOut && !texts.empty()) EXPECT_NE(texts[0].find(Big5(" 的 f 執行逾時, 已中止")), std::string::npos);
        DestroyZelScript(script);
    }
    zel::script::SetRunTimeLimit(std::chrono::seconds(5));
}

// ---- the shipped definitions against pandas and TTR ----

struct OhlcBars {
    std::vector<double> open, high, low, close; // oldest first
};

OhlcBars Fixture(int count) {
    OhlcBars bars;
    unsigned state = 12345;
    auto noise = [&state] {
        state = state * 1103515245u + 12345u;
        return ((state >> 8) % 1000) / 1000.0;
    };
    double close = 100.0;
    for (int i = 0; i < count; ++i) {
        const double open = close;
        close = 100.0 + 12.0 * std::sin(i / 17.0) + 3.0 * std::sin(i / 5.0) + 4.0 * (noise() - 0.5);
        bars.open.push_back(open);
        bars.close.push_back(close);
        bars.high.push_back(std::max(open, close) + 2.0 * noise());
        bars.low.push_back(std::min(open, close) - 2.0 * noise());
    }
    return bars;
}

// Columns of a reference output, oldest first; NaN where the reference has no value.
std::map<std::string, std::vector<double>> ReadColumns(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    std::stringstream header(line);
    for (std::string name; std::getline(header, name, ',');)
        names.push_back(name.size() > 1 && name.front() == '"' ? name.substr(1, name.size() - 2) : name);
    std::map<std::string, std::vector<double>> columns;
    while (std::getline(in, line)) {
        std::stringstream row(line);
        std::string cell;
        for (size_t k = 0; k < names.size() && std::getline(row, cell, ','); ++k)
            columns[names[k]].push_back(cell == "nan" || cell == "NA"
                                            ? std::numeric_limits<double>::quiet_NaN()
                                            : std::strtod(cell.c_str(), nullptr));
    }
    return columns;
}

// Compares an output series (newest first) with a reference column (oldest first) on the bars
// from `from` on, wherever both have a value; the counts compared must reach `least`.
void ExpectNear(const std::vector<double>& newestFirst, const std::vector<double>& reference, size_t from,
                double tolerance, size_t least, const std::string& what) {
    size_t compared = 0;
    const size_t bars = reference.size();
    for (size_t i = from; i < bars; ++i) {
        const size_t row = bars - 1 - i;
        if (row >= newestFirst.size() || std::isnan(reference[i]) || newestFirst[row] == E) continue;
        EXPECT_NEAR(newestFirst[row], reference[i], tolerance) << what << " at bar " << i;
        ++compared;
    }
    EXPECT_GE(compared, least) << what;
}

TEST_F(PythonGraphTest, ShippedIndicatorsMatchPandasAndTtr) {
    constexpr int kBars = 500;
    const OhlcBars bars = Fixture(kBars);
    TempDir work;
    {
        std::ofstream csv(work.path() / "bars.csv");
        csv.precision(17);
        csv << "open,high,low,close\n";
        for (int i = 0; i < kBars; ++i)
            csv << bars.open[i] << "," << bars.high[i] << "," << bars.low[i] << "," << bars.close[i] << "\n";
    }
    const std::string data = std::string(ZEL_TEST_DATA_DIR) + "/";
    const std::string in = (work.path() / "bars.csv").string();
    ASSERT_EQ(std::system(("/usr/bin/python3 " + data + "indicator_reference.py " + in + " " +
                           (work.path() / "pandas.csv").string())
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("Rscript " + data + "indicator_reference.R " + in + " " +
                           (work.path() / "ttr.csv").string())
                              .c_str()),
              0)
        << "Rscript with r-cran-ttr (scripts/bootstrap)";
    auto pandas = ReadColumns(work.path() / "pandas.csv");
    auto ttr = ReadColumns(work.path() / "ttr.csv");
    ASSERT_EQ(pandas["sma20"].size(), size_t(kBars));
    ASSERT_EQ(ttr["macd"].size(), size_t(kBars));

    CZelChartData::Exit(); // the shipped definitions, read from the tree's Data folder
    CDataSet& set = *second.GetDataSet();
    set.m_arOpen.assign(bars.open.rbegin(), bars.open.rend());
    set.m_arHigh.assign(bars.high.rbegin(), bars.high.rend());
    set.m_arLow.assign(bars.low.rbegin(), bars.low.rend());
    set.m_arClose.assign(bars.close.rbegin(), bars.close.rend());
    PromptRecorder prompts;

    // Ma: the third line is the 20-bar average; ZelAnal's result ends at the oldest full window.
    CGraphBase& ma = Bind("Ma");
    const std::vector<double>& ma20 = ma.GetGraphData(2);
    EXPECT_EQ(ma20.size(), size_t(kBars - 20 + 1));
    ExpectNear(ma20, pandas["sma20"], 0, 1e-9, kBars - 19, "ma 20 / pandas");
    ExpectNear(ma20, ttr["sma20"], 0, 1e-9, kBars - 19, "ma 20 / SMA");

    // ZelAnal's ema starts from the oldest value where TTR starts from an average, so the lines
    // agree after ten periods of warm-up.
    CGraphBase& ema = Bind("EMA");
    ExpectNear(ema.GetGraphData(0), ttr["ema12"], 120, 1e-6, kBars - 120, "ema 12");
    ExpectNear(ema.GetGraphData(1), ttr["ema26"], 260, 1e-6, kBars - 260, "ema 26");

    CGraphBase& macd = Bind("MACD");
    ExpectNear(macd.GetGraphData(0), ttr["macd"], 260, 1e-6, kBars - 260, "MACD DIF");
    ExpectNear(macd.GetGraphData(1), ttr["signal"], 260, 1e-6, kBars - 260, "MACD signal");

    // Wilder's smoothing from a plain mean of the first 14 changes, as TTR's RSI.
    CGraphBase& rsi = Bind("RSI");
    ExpectNear(rsi.GetGraphData(0), ttr["rsi14"], 0, 1e-9, kBars - 14, "RSI");

    CGraphBase& kd = Bind("KD");
    ExpectNear(kd.GetGraphData(0), ttr["k"], 90, 1e-6, kBars - 90, "K");
    ExpectNear(kd.GetGraphData(1), ttr["d"], 90, 1e-6, kBars - 90, "D");

    // Bollinger: ZelAnal's std is the population deviation, as TTR's bands use.
    CGraphBase& bb = Bind("BBand");
    ExpectNear(bb.GetGraphData(0), ttr["up"], 0, 1e-9, kBars - 19, "upper band");
    ExpectNear(bb.GetGraphData(1), ttr["mavg"], 0, 1e-9, kBars - 19, "middle band");
    ExpectNear(bb.GetGraphData(2), ttr["dn"], 0, 1e-9, kBars - 19, "lower band");
    // Base lines: one value each, its real argument.
    CGraphBase& base = Bind("BaseLine");
    EXPECT_EQ(base.GetGraphData(0), (std::vector<double>{80}));
    EXPECT_EQ(base.GetGraphData(1), (std::vector<double>{20}));
    EXPECT_TRUE(prompts.prompts.empty());
}

// The shipped RSI (14) and KD (9, 3, 3: K and D smoothed by 1/3) on series whose values follow
// from the formulas by hand. Each bar's high and low are its close, so a window's range is that
// of its closes. RSI: 100 without losses, 0 without gains, 50 when nothing moved, the 14 oldest
// positions empty and nothing at all below 15 closes. KD: RSV is 100 at the top of a rising
// window and 0 at the bottom of a falling one; a window without a range leaves K and D as they
// were, and with no earlier value holds the empty mark.
TEST_F(PythonGraphTest, RsiAndKdOnEdgeSeries) {
    auto rising = [](int from, int count) {
        std::vector<double> closes;
        for (int i = 0; i < count; ++i)
            closes.push_back(from + i);
        return closes;
    };
    auto repeat = [](double value, size_t count) { return std::vector<double>(count, value); };
    auto join = [](std::vector<double> a, const std::vector<double>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<double> falling = rising(1, 30);
    std::reverse(falling.begin(), falling.end());
    // 30 closes leave 16 RSI values and 22 KD windows.
    const struct {
        const char* name;
        std::vector<double> closes; // oldest first
        std::vector<double> rsi, k, d;
    } cases[] = {
        {"all rising", rising(1, 30), join(repeat(100, 16), repeat(E, 14)), repeat(100, 22), repeat(100, 22)},
        {"all falling", falling, join(repeat(0, 16), repeat(E, 14)), repeat(0, 22), repeat(0, 22)},
        {"flat", repeat(10, 30), join(repeat(50, 16), repeat(E, 14)), repeat(E, 22), repeat(E, 22)},
        {"one bar", {10}, {}, {}, {}},
        {"n bars exactly: one KD window, no RSI change count", rising(1, 9), {}, {100}, {100}},
        {"n + 1 closes: one RSI value", rising(1, 15), join({100}, repeat(E, 14)), repeat(100, 7),
         repeat(100, 7)},
        // Rising, a ten-bar halt at the last close (three windows without a range), rising again.
        {"a halt inside a trend", join(join(rising(1, 12), repeat(12, 10)), rising(13, 8)),
         join(repeat(100, 16), repeat(E, 14)), repeat(100, 22), repeat(100, 22)},
    };
    CZelChartData::Exit(); // the shipped definitions, read from the tree's Data folder
    PromptRecorder prompts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDataSet& set = *second.GetDataSet();
        set.m_arClose.assign(c.closes.rbegin(), c.closes.rend());
        set.m_arOpen = set.m_arHigh = set.m_arLow = set.m_arClose;
        EXPECT_EQ(Bind("RSI").GetGraphData(0), c.rsi);
        CGraphBase& kd = Bind("KD");
        EXPECT_EQ(kd.GetGraphData(0), c.k);
        EXPECT_EQ(kd.GetGraphData(1), c.d);
    }
    EXPECT_TRUE(prompts.prompts.empty());
}

} // namespace
