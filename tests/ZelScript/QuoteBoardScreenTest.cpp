// The quote board as shipped, with rows at both limits put into its board request the way a
// reply fills it: a price at a limit is drawn in the palette's limit text colour on its limit-up
// or limit-down colour, every other price in its movement colour on the board's background; the
// picture goes to the gallery. The board and the chart screen tell a query that was never
// answered from a code the broker does not know.
#include "ScriptFixture.h"

#include "IZelControl.h"
#include "IZelForm.h"
#include "IZelFormVar.h"
#include "ZelCommon/paint/FormColor.h"
#include "ZelCommon/paint/QtColor.h"

#include <QImage>

namespace {

struct Row {
    const char* code;
    const char* name;
    long ref, last, bid, ask, up, down;
};

// Prices x 10000: 2330 at its up limit, 2303 at its down limit, 2317 up and 1101 down inside them.
const Row kRows[] = {
    {"2330", "台積電", 14500000, 15950000, 15900000, 15950000, 15950000, 13050000},
    {"2303", "聯電", 468000, 421500, 421500, 422000, 514500, 421500},
    {"2317", "鴻海", 2185000, 2200000, 2195000, 2200000, 2400000, 1970000},
    {"1101", "台泥", 325500, 324000, 324000, 324500, 358000, 293000},
};

class QuoteBoardScreenTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The board's request definitions, as installed (packed).
        std::filesystem::create_directories(Root() / "Request");
        for (const char* code : {"190004", "190001"})
            std::filesystem::copy_file(std::string(ZEL_BINARY_DIR) + "/installation/Request/" + code + ".fgx",
                                       Root() / "Request" / (std::string(code) + ".fgx"),
                                       std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(CFormColor::m_ColorMap.LoadColorTable(std::string(ZEL_SOURCE_DIR) + "/installation/Data/ColorPal.xml"));
    }
    void TearDown() override {
        ScriptTest::TearDown();
        CFormColor::Reset();
    }
    static void Fill(IZelForm* form, const char* name, const std::vector<std::string>& values) {
        IZelFormVar* variable = form->GetFormVar((std::string("190004_1.") + name).c_str());
        ASSERT_NE(variable, nullptr) << name;
        variable->SetSize(static_cast<int>(values.size()));
        for (size_t row = 0; row < values.size(); ++row)
            variable->SetStr(Big5(values[row]), static_cast<int>(row));
    }
    template <class F> static std::vector<std::string> Column(F value) {
        std::vector<std::string> values;
        for (const Row& row : kRows)
            values.push_back(value(row));
        return values;
    }
    // The colours of a cell's pixels: how many are of the colour, and how many are dark (black
    // text) or white.
    struct Pixels {
        int of = 0, dark = 0, white = 0;
    };
    static Pixels Count(const QImage& image, const QRect& cell, QRgb colour) {
        Pixels pixels;
        for (int y = cell.top() + 3; y < cell.bottom() - 2; ++y)
            for (int x = cell.left() + 3; x < cell.right() - 2; ++x) {
                const QRgb pixel = image.pixel(x, y);
                pixels.of += pixel == colour;
                pixels.white += qGray(pixel) > 200;
                pixels.dark += qGray(pixel) < 30;
            }
        return pixels;
    }
};

TEST_F(QuoteBoardScreenTest, PricesAtALimitAreWhiteOnTheLimitColour) {
    m_host->resize(678, 500);
    const Screen screen =
        Open(Big5(ReadFile(std::string(ZEL_SOURCE_DIR) + "/installation/Form/1001.xml")));
    screen.form->RunOnLoad();
    IZelForm* form = screen.form;
    auto text = [](long value) { return std::to_string(value); };
    Fill(form, "CODE", Column([](const Row& r) { return std::string(r.code); }));
    Fill(form, "NAME", Column([](const Row& r) { return std::string(r.name); }));
    Fill(form, "REF", Column([&](const Row& r) { return text(r.ref); }));
    Fill(form, "LAST", Column([&](const Row& r) { return text(r.last); }));
    Fill(form, "CHG", Column([&](const Row& r) { return text(r.last - r.ref); }));
    Fill(form, "RATE", Column([&](const Row& r) { return text((r.last - r.ref) * 10000 / r.ref); }));
    Fill(form, "BID", Column([&](const Row& r) { return text(r.bid); }));
    Fill(form, "ASK", Column([&](const Row& r) { return text(r.ask); }));
    Fill(form, "UPLMT", Column([&](const Row& r) { return text(r.up); }));
    Fill(form, "DNLMT", Column([&](const Row& r) { return text(r.down); }));
    Fill(form, "TOTVOL", Column([](const Row&) { return std::string("12345"); }));
    Fill(form, "TIME", Column([](const Row&) { return std::string("101530"); }));
    // As a reply runs them: the colours before the grid lays the rows out, then the update.
    form->RunScript("ONUPDATEBEFORE", "190004_1,0");
    form->Update();
    form->RunScript("ONUPDATEAFTER", "190004_1,0");
    m_host->show();
    QApplication::processEvents();
    const QImage image = m_host->grab().toImage();
    SaveGalleryImage("Screen_1001_limits", image);

    // The grid's cells: the columns' widths from the left of the board, rows of 20 below a
    // header of 20.
    IZelControl* board = form->GetControl("Board");
    ASSERT_NE(board, nullptr);
    const CRect area = board->getRect("RECT");
    const int widths[] = {52, 80, 62, 56, 56, 62, 62};
    auto cell = [&](int column, int row) {
        int left = area.left;
        for (int c = 0; c < column; ++c)
            left += widths[c];
        return QRect(left, area.top + 20 * (row + 1), widths[column], 20);
    };
    auto palette = [](int id) { return zel::ToQColor(CFormColor::m_ColorMap.GetColor(id)).rgb(); };
    const QRgb up = palette(3), down = palette(4), limitUp = palette(17), limitDown = palette(18);
    // 2330 (row 0) at its up limit: price, change, rate and ask; 2303 (row 1) at its down
    // limit: price, change, rate and bid.
    const std::pair<int, std::vector<int>> limits[] = {{0, {2, 3, 4, 6}}, {1, {2, 3, 4, 5}}};
    for (const auto& [row, columns] : limits)
        for (int column : columns) {
            const Pixels pixels = Count(image, cell(column, row), row == 0 ? limitUp : limitDown);
            const int area = (cell(column, row).width() - 5) * 15;
            EXPECT_GT(pixels.of, area / 2) << "row " << row << " column " << column << ": not on the limit's colour";
            EXPECT_GT(pixels.white, 8) << "row " << row << " column " << column << ": no white text";
            EXPECT_EQ(pixels.dark, 0) << "row " << row << " column " << column << ": dark text";
        }
    // Inside the limits: the movement colour as text, on no limit colour.
    for (int column : {2, 3, 4}) {
        EXPECT_EQ(Count(image, cell(column, 2), down).of, 0) << column;
        EXPECT_GT(Count(image, cell(column, 2), up).of, 8) << "2317 is up: red text, column " << column;
        EXPECT_GT(Count(image, cell(column, 3), down).of, 8) << "1101 is down: green text, column " << column;
        EXPECT_LT(Count(image, cell(column, 3), down).of, (cell(column, 3).width() - 5) * 15 / 4) << "no limit background, column " << column;
    }
}

// A code's query answered with the client's own time-out or no-connection code, or with the
// broker's refusal, as a reply runs the screen's update event; the status line says which.
TEST_F(QuoteBoardScreenTest, AnUnansweredQueryIsNotAnUnknownCode) {
    struct Case {
        const char* code;
        const char* said;
    };
    const Case cases[] = {{"-9992", "查詢逾時"}, {"-9999", "尚未連線"}, {"7001", "查無此代碼"}};
    const struct {
        const char* form;
        const char* probe;
    } screens[] = {{"1001", "190001_1"}, {"1201", "190010_2"}};
    for (const auto& screen : screens) {
        const Screen opened = Open(
            Big5(ReadFile(std::string(ZEL_SOURCE_DIR) + "/installation/Form/" + screen.form + ".xml")));
        IZelForm* form = opened.form;
        IZelControl* status = form->GetControl("Status");
        ASSERT_NE(status, nullptr) << screen.form;
        for (const Case& c : cases) {
            form->RunScript("ONUPDATEAFTER", (std::string(screen.probe) + "," + c.code).c_str());
            std::string text;
            status->GetPropA("TEXT", text);
            EXPECT_NE(text.find(Big5(c.said)), std::string::npos) << screen.form << " " << c.code << ": " << text;
            EXPECT_NE(text.find(c.code), std::string::npos) << screen.form << " " << c.code;
        }
        Close(opened);
    }
}

} // namespace
