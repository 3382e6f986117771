// The two report screens of the trading simulation as shipped: each screen's script reads its
// report from the user folder when the screen loads and fills its list. The reports are those of
// the simulation's 200-bar fixture, made by the independent backtest the simulation is checked
// against; the pictures go to the gallery.
#include "ScriptFixture.h"

#include "IZelForm.h"
#include "IZelFormVar.h"

#include <QImage>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// A final newline adds no empty last element, so "a\nb\n" gives two lines and the vector's size
// can be compared directly with the number of rows on a screen. Blank lines in the middle are
// kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Splits at every comma and knows no quoting. An empty field between two commas is kept, but one
// after the last comma is lost: "a,,c" gives three fields, "a,b," only two.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

class ReportScreensTest : public ScriptTest {
protected:
    // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so no case runs
    // against missing reports.
    void SetUp() override {
        ScriptTest::SetUp();
        // Load casts m_host down to FormHost, so the host made here has to be of that type.
        m_host = std::make_unique<FormHost>();
        // Emptied first so that reports left by an earlier run cannot stand in for ones the script
        // failed to write. A folder that does not exist is no error for remove_all.
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        const std::string script = std::string(ZEL_ST_BACKTEST);
        const fs::path fixture = Root() / "Temp" / "bars.csv";
        ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " fixture " + fixture.string() + " 8").c_str()), 0);
        // Reads the bars written by the command before it, so the two cannot change places. The
        // 2330 and MaCross given here come back as values 25 and 30 of the summary test; change
        // them together.
        ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " reports " + fixture.string() + " " +
                               Folder().string() + " 0 0 0 4 1 2330 " + "MaCross 0.01")
                                  .c_str()),
                  0);
    }
    static fs::path Folder() { return Root() / "Data" / "UserDef" / "SystemTrading"; }
    // The shipped screen, opened and loaded as the main window opens it; the form reader takes
    // engine text, as the file reader hands it over.
    Screen Load(const char* code, int width, int height) {
        m_host->resize(width, height);
        const Screen screen =
            Open(Big5(ReadFile(std::string(ZEL_SOURCE_DIR) + "/installation/Form/" + code + ".xml")));
        static_cast<FormHost*>(m_host.get())->form = screen.form;
        // The report is read during this call, so a test must have the user folder in its intended
        // state before it calls Load.
        screen.form->RunOnLoad();
        m_host->show();
        // Lets the events queued by show() be handled, so that the widget is up before a test
        // saves its picture.
        QApplication::processEvents();
        return screen;
    }
    // Returns the engine's own text; callers pass it through Utf8 before comparing it with
    // literals.
    static std::string Property(IZelForm* form, const std::string& path) {
        std::string value;
        form->GetProperty(path, value);
        return value;
    }
    static std::vector<std::string> Column(IZelForm* form, const char* name) {
        std::vector<std::string> values;
        IZelFormVar* variable = form->GetFormVar(name);
        // ASSERT cannot be used in a function that returns a value, so a missing variable is
        // recorded as a failure and the loop condition skips the reading. An empty result
        // therefore passes only when the variable exists and has no rows.
        EXPECT_NE(variable, nullptr) << name;
        for (int i = 0; variable && i < variable->GetSize(); ++i)
            values.push_back(Utf8(variable->GetStr(i)));
        return values;
    }
};

TEST_F(ReportScreensTest, TradeListShowsEveryFillOfTheReport) {
    const std::vector<std::string> report = Lines(ReadFile(Folder() / "Report.csv"));
    // Keeps the row loop from passing on an empty or cut-off report.
    ASSERT_GT(report.size(), 50u);
    const Screen screen = Load("4303", 800, 360);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{});
    const std::vector<std::string> kinds = Column(screen.form, "KIND"), prices = Column(screen.form, "PRICE"),
                                   results = Column(screen.form, "RESULT"), times = Column(screen.form, "TIME"),
                                   dates = Column(screen.form, "DATE"), colours = Column(screen.form, "RESULTCOLOR");
    // Fatal, because the loop below indexes the columns by report row.
    ASSERT_EQ(kinds.size(), report.size());
    ASSERT_EQ(colours.size(), report.size());
    for (size_t i = 0; i < report.size(); ++i) {
        const std::vector<std::string> fields = Fields(report[i]);
        ASSERT_EQ(fields.size(), 10u);
        // Compared as text, so the screen has to keep the report's exact digits: "1.50" would not
        // match "1.5".
        EXPECT_EQ(prices[i], fields[4]) << i;
        EXPECT_EQ(results[i], fields[5]) << i;
        const double result = std::stod(fields[5]);
        // The colour follows the sign of the result alone: 12.5 expects "200", -12.5 expects
        // "28672", and zero expects "0".
        EXPECT_EQ(colours[i], result > 0 ? "200" : result < 0 ? "28672" : "0") << i;
    }
    // The first fills: a Sell at 09:01 of 2024/03/04, then a Buy and the short's max-loss exit
    // at 09:02, in the screen's own words.
    EXPECT_EQ(kinds[0], "賣出");
    EXPECT_EQ(dates[0], "2024/03/04");
    EXPECT_EQ(times[0], "09:01:00");
    EXPECT_EQ(kinds[1], "買進");
    EXPECT_EQ(kinds[2], "停損：最大損失(賣)");
    EXPECT_EQ(times[2], "09:02:00");
    EXPECT_EQ(Utf8(Property(screen.form, "Status.TEXT")), "共 " + std::to_string(report.size()) + " 筆成交");
    // Failed EXPECTs above do not stop the test, so the picture is still saved when a cell
    // differs; a failed ASSERT returns before it.
    SaveGalleryWidget("Screen_4303_TradeList", *m_host);
}

TEST_F(ReportScreensTest, SummaryShowsTheThirtyTwoValuesUnderTheirCaptions) {
    const std::vector<std::string> report = Lines(ReadFile(Folder() / "Report2.csv"));
    // The report has one value per line, and line i belongs to row i of the screen.
    ASSERT_EQ(report.size(), 32u);
    const Screen screen = Load("4304", 420, 680);
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{});
    const std::vector<std::string> captions = Column(screen.form, "CAPTION"), values = Column(screen.form, "VALUE");
    ASSERT_EQ(captions.size(), 32u);
    ASSERT_EQ(values.size(), 32u);
    EXPECT_EQ(captions[0], "淨損益");
    EXPECT_EQ(values[0], report[0]);
    EXPECT_EQ(captions[5], "勝率(%)");
    EXPECT_EQ(values[5], report[5]);
    // The screen shows a word here, so the check is against a literal, and the report's raw value
    // is printed on failure.
    EXPECT_EQ(values[24], "多單") << report[24];
    EXPECT_EQ(values[25], "2330");
    // The same moment as the first fill in the trade list test.
    EXPECT_EQ(values[26], "2024/03/04 09:01:00");
    EXPECT_EQ(values[28], "分");
    EXPECT_EQ(values[30], "MaCross");
    EXPECT_EQ(values[31], report[31]);
    SaveGalleryWidget("Screen_4304_TradeResult", *m_host);
}

TEST_F(ReportScreensTest, WithoutAReportTheScreensSaySo) {
    // Removes what SetUp generated, folder included, so both screens meet a missing path and not
    // merely an empty report.
    fs::remove_all(Folder());
    const Screen list = Load("4303", 800, 360);
    EXPECT_TRUE(Column(list.form, "KIND").empty());
    EXPECT_NE(Utf8(Property(list.form, "Status.TEXT")).find("成交內容"), std::string::npos);
    const Screen summary = Load("4304", 420, 680);
    EXPECT_TRUE(Column(summary.form, "VALUE").empty());
    EXPECT_NE(Utf8(Property(summary.form, "Status.TEXT")).find("成果分析"), std::string::npos);
    // Checked last so that it covers both loads: a missing report is told in the status text,
    // without a message box.
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{});
}

} // namespace
