// The quote board in the whole chain, headless, against the demo broker and its bus: the board
// fills with the most traded stocks, the ticks move its cells and only those cells repaint, a
// code chosen above it joins it with live data, an unknown one changes nothing, a double click
// opens the chart and order screens for the row's code, and the column layout is kept.

#include "ScreenChain.h"

#include <fstream>

#include <set>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Values(const std::string& text) {
    std::vector<std::string> values;
    if (text.empty()) return values;
    for (size_t at = 0;;) {
        const size_t tab = text.find('\t', at);
        std::string value = text.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
        value.erase(value.find_last_not_of(' ') + 1);
        values.push_back(value);
        if (tab == std::string::npos) return values;
        at = tab + 1;
    }
}

QRect RectOf(const std::string& text) {
    int x = 0, y = 0, w = 0, h = 0;
    return std::sscanf(text.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4 ? QRect(x, y, w, h) : QRect();
}

class BoardChain : public CScreenChainTest {
protected:
    std::vector<std::string> Var(const char* name) { return Values(m_driver({"var", "1001", name})); }
    // Several variables read in one request, so that they show one moment of the board.
    std::vector<std::vector<std::string>> Together(const char* names) {
        std::vector<std::vector<std::string>> columns;
        const std::string answer = m_driver({"var", "1001", names});
        for (size_t at = 0;;) {
            const size_t end = answer.find('\x1e', at);
            columns.push_back(Values(answer.substr(at, end == std::string::npos ? std::string::npos : end - at)));
            if (end == std::string::npos) return columns;
            at = end + 1;
        }
    }
    // The rows whose value of a variable differs from before.
    int Changed(const char* name, const std::vector<std::string>& before) {
        const std::vector<std::string> now = Var(name);
        int changed = 0;
        for (size_t row = 0; row < std::min(now.size(), before.size()); ++row)
            changed += now[row] != before[row];
        return changed;
    }
};

TEST_F(BoardChain, LiveBoardAddedCodesDoubleClickAndLayout) {
    CScreenDriver& d = m_driver;
    constexpr int kStocks = 30;

    // --- The board fills with the most traded stocks. ---
    d({"open", "1001"});
    std::string status;
    ASSERT_TRUE(d.Until(
        {"prop", "1001", "Status.TEXT"},
        [](const std::string& s) { return s.find("30") != std::string::npos; }, 30000, &status))
        << status << Log();
    std::vector<std::string> codes = Var("190004_1.CODE");
    ASSERT_EQ(codes.size(), size_t(kStocks));
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size()) << "no code twice";
    EXPECT_NE(std::find(codes.begin(), codes.end(), "2330"), codes.end());
    for (const std::string& name : Var("190004_1.NAME"))
        EXPECT_FALSE(name.empty());

    // --- Ticks move the rows: several rows change within a short, bounded wait. ---
    const std::vector<std::string> volumes = Var("190004_1.TOTVOL");
    d({"paints", "1001", "Board"});
    int moved = 0;
    EXPECT_TRUE(WaitFor([&] { return (moved = Changed("190004_1.TOTVOL", volumes)) >= 10; }, 20000))
        << moved << " rows moved";

    // Only changed cells repaint: the code and name columns and the header row never change,
    // so no paint touches them, and no paint covers the whole board. How many rectangles that
    // takes says nothing: on a busy machine the updates of many rows come in one paint, whose
    // region merges the cells of neighbouring rows.
    const std::vector<std::string> widths = Values(d({"prop", "1001", "Board.CELLWIDTH"}));
    ASSERT_EQ(widths.size(), 1u);
    int fixedRight = 0, boardWidth = 0, column = 0;
    for (const QString& width : QString::fromStdString(widths[0]).split(',')) {
        boardWidth += width.toInt();
        if (column++ < 2) fixedRight = boardWidth;
    }
    const int headerBottom = std::atoi(d({"prop", "1001", "Board.CELLHEIGHT"}).c_str());
    ASSERT_GT(fixedRight, 0);
    ASSERT_GT(headerBottom, 0);
    const std::string painted = d({"paints", "1001", "Board"});
    ASSERT_FALSE(painted.empty()) << "the moving cells were not repainted";
    for (const QString& text : QString::fromStdString(painted).split(';')) {
        const QRect r = RectOf(text.toStdString());
        EXPECT_GE(r.left(), fixedRight) << text.toStdString() << ": an unchanged code or name cell repainted";
        EXPECT_GE(r.top(), headerBottom) << text.toStdString() << ": the header repainted";
        EXPECT_LT(r.width(), boardWidth - fixedRight + 1) << text.toStdString();
    }

    // Colours follow each row's last price against its reference, read at one moment.
    const std::vector<std::vector<std::string>> together = Together("190004_1.REF 190004_1.LAST EXFORMVAR.LAST_C1");
    ASSERT_EQ(together.size(), 3u);
    const std::vector<std::string>& ref = together[0];
    const std::vector<std::string>& last = together[1];
    const std::vector<std::string>& colours = together[2];
    ASSERT_EQ(colours.size(), last.size());
    ASSERT_EQ(ref.size(), last.size());
    ASSERT_FALSE(last.empty());
    for (size_t row = 0; row < last.size(); ++row) {
        const long l = std::atol(last[row].c_str()), r = std::atol(ref[row].c_str());
        const long c = std::atol(colours[row].c_str());
        if (c == -35) continue; // at a limit: white text, the limit colour is the second one
        EXPECT_EQ(c, l > r ? -3 : l < r ? -4 : -5) << codes[row] << " " << l << " against " << r;
    }
    const std::vector<std::string> bars = Var("EXFORMVAR.BAR");
    ASSERT_EQ(bars.size(), codes.size());
    for (const std::string& bar : bars)
        EXPECT_TRUE(std::atoi(bar.c_str()) > 0 && std::atoi(bar.c_str()) < 10000) << bar;
    // Every row's bar cell is a percent bar showing that row's element.
    for (int row : {1, 15, kStocks}) {
        const QString cell = QString("Board.CELL[9,%1,9,%1].").arg(row);
        EXPECT_EQ(d({"prop", "1001", cell + "TYPE"}), "12") << row;
        EXPECT_EQ(d({"prop", "1001", cell + "FORMIDX"}), std::to_string(row - 1)) << row;
    }
    d.Picture("1001", "1001_board_live");

    // --- A code the code tables do not know is not taken: the board stays as it is. ---
    d({"set", "1001", "Code", "9999"});
    d({"key", "1001", "Code", "Return"});
    EXPECT_TRUE(WaitFor([&] { return LoggedBox("沒有此代碼"); }, 20000)) << Log();
    EXPECT_NE(Values(d({"var", "1001", "EXFORMVAR.CODE"})).at(0), "9999");
    EXPECT_EQ(Var("190004_1.CODE"), codes);
    d.Picture("1001", "1001_unknown_code");

    // --- A known code joins the board with its data, and its ticks come in too. ---
    ASSERT_TRUE(d.ChooseCode("1001", "0050"));
    d({"click", "1001", "Add"});
    // The screen lists the new code as soon as it asks for the board again; the added row's
    // data is there once the reply is in, which the status tells.
    ASSERT_TRUE(d.Until(
        {"prop", "1001", "Status.TEXT"},
        [](const std::string& s) { return s.find("31") != std::string::npos; }, 60000, &status))
        << status << Log();
    const std::vector<std::vector<std::string>> added = Together("190004_1.CODE 190004_1.LAST 190004_1.TOTVOL");
    ASSERT_EQ(added.size(), 3u);
    codes = added[0];
    ASSERT_EQ(codes.size(), 31u);
    ASSERT_EQ(added[2].size(), 31u);
    EXPECT_EQ(codes.back(), "0050");
    EXPECT_NE(added[1].back(), "0");
    const std::string addedVolume = added[2].back();
    EXPECT_TRUE(WaitFor([&] { return Var("190004_1.TOTVOL").back() != addedVolume; }, 60000))
        << "no tick for the added code";

    // --- A double click on a row opens the chart and the order screen for its code. ---
    const int row = 2;
    d({"dblclick", "1001", "Board",
       QString("%1 %2").arg(fixedRight / 4).arg(headerBottom * (row + 1) + headerBottom / 2)});
    auto isRowCode = [&](const std::string& c) { return Values(c) == std::vector<std::string>{codes[row]}; };
    EXPECT_TRUE(d.Until({"var", "2101", "EXFORMVAR.CODE"}, isRowCode, 20000)) << codes[row];
    // The chart screen opens beside it on the same code.
    EXPECT_TRUE(d.Until({"var", "1201", "EXFORMVAR.CODE"}, isRowCode, 20000)) << codes[row] << Log();
    d.Picture("2101", "1001_order_from_board");

    // --- The column layout is kept for the user when the screen closes. ---
    const std::string layout = d({"prop", "1001", "Board.SETTINGFILENAME"});
    EXPECT_EQ(layout, "\\UserFormSet\\[Board-1001]userset.xml");
    std::string answer;
    d.Ask({"quit"}, answer);
    const fs::path file = fs::path(m_root) / "Data" / "UserFormSet" / "[Board-1001]userset.xml";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(file); }, 30000)) << file;
    const std::string saved = Read(file.string());
    EXPECT_NE(saved.find("<COLS>10</COLS>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<CELLWIDTH>" + widths[0] + "</CELLWIDTH>"), std::string::npos) << saved;
    // The bound row's cells are recorded with their designed places, which a reopened board
    // puts back.
    EXPECT_NE(saved.find("<CELL IDX='2,1,2,1'>"), std::string::npos) << saved;
}

// A user's saved layout with the bid and ask columns hidden and the volume column widened: the
// board opens with it and its rows still bound and live.
TEST_F(BoardChain, TheUsersColumnLayoutIsAppliedWhenTheBoardOpens) {
    CScreenDriver& d = m_driver;
    const fs::path folder = fs::path(m_root) / "Data" / "UserFormSet";
    fs::create_directories(folder);
    std::string cells;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 10; ++col) {
            const std::string idx = std::to_string(col) + "," + std::to_string(row) + "," +
                                    std::to_string(col) + "," + std::to_string(row);
            cells += "\t<CELL IDX='" + idx + "'>\r\n\t\t<ORGROWCOL>" + idx + "</ORGROWCOL>\r\n\t</CELL>\r\n";
        }
    const std::string widths = "52,80,62,56,56,0,0,90,70,72";
    std::ofstream(folder / "[Board-1001]userset.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<COLITEMMDATA>\r\n\t<COLS>10</COLS>\r\n"
           "\t<CHANGEDGRID>1</CHANGEDGRID>\r\n\t<CELLWIDTH>"
        << widths << "</CELLWIDTH>\r\n"
        << cells << "</COLITEMMDATA>\r\n";

    d({"open", "1001"});
    ASSERT_TRUE(d.Until(
        {"var", "1001", "190004_1.LAST"}, [](const std::string& v) { return Values(v).size() == 30; }, 30000))
        << Log();
    EXPECT_EQ(d({"prop", "1001", "Board.SETLOADED"}), "1");
    EXPECT_EQ(d({"prop", "1001", "Board.CELLWIDTH"}), widths);
    // The design of the bound row came back with the layout.
    EXPECT_EQ(d({"prop", "1001", "Board.CELL[2,0,2,0].TEXT"}), "成交");
    EXPECT_EQ(d({"prop", "1001", "Board.CELL[2,15,2,15].FORMIDX"}), "14");
    const std::vector<std::string> volumes = Values(d({"var", "1001", "190004_1.TOTVOL"}));
    EXPECT_TRUE(WaitFor([&] { return Values(d({"var", "1001", "190004_1.TOTVOL"})) != volumes; }, 20000));
    d.Picture("1001", "1001_user_layout");
}

// The menu's mini quote: the main window goes to the notification area (with no tray host here
// it is minimised and a status window stands in for the icon) and the mini quote beside it shows
// its five stocks, live.
TEST_F(BoardChain, TheMenusMiniQuoteShowsItsStocksLive) {
    CScreenDriver& d = m_driver;
    d({"screenbox", "8001"});
    std::string caption;
    ASSERT_TRUE(d.Until({"caption", "mini"}, [](const std::string& c) { return c == "自選"; }, 30000, &caption))
        << caption << Log();
    ASSERT_TRUE(d.Until(
        {"var", "mini", "190004_1.LAST"},
        [](const std::string& v) {
            const std::vector<std::string> prices = Values(v);
            return prices.size() == 5 && std::none_of(prices.begin(), prices.end(),
                                                      [](const std::string& p) { return p.empty() || p == "0"; });
        },
        30000))
        << Log();
    EXPECT_EQ(Values(d({"var", "mini", "190004_1.CODE"})),
              (std::vector<std::string>{"2330", "2317", "2454", "2412", "1301"}));
    const std::vector<std::string> volumes = Values(d({"var", "mini", "190004_1.TOTVOL"}));
    EXPECT_TRUE(WaitFor([&] { return Values(d({"var", "mini", "190004_1.TOTVOL"})) != volumes; }, 30000));
    d.Picture("mini", "mini_quote");
}

} // namespace
