// A legend entry whose text holds line breaks (the tower graph's "(type\nO:..\nC:..)") is drawn
// on one line inside the place the legend measured for it; a legend in its line's colour reads on
// the graph's background.
#include "../GraphPaintFixtures.h"

#include "ZelCommon/paint/ColorMap.h"
#include "ZelCommon/paint/Contrast.h"

#include <QPainter>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

struct RemarkLinesTest : GraphPaintTest {
    CGraphBase& Graph(const std::string& remark) { return Made("TW", remark, {}); }
    // A graph with one line of the colour, its legend the line's.
    CGraphBase& LineGraph(COLORREF colour) {
        CGraphLineProp line;
        line.m_bColor1Visible = 1;
        line.m_clrColor1 = CFormColor(colour);
        CGraphBase& graph = Made("MA", Ansi("簡單移動平均(5) MA5 K線圖(開:12.00)"), {line});
        graph.SetPropUserRemark("");
        return graph;
    }
    // A closing-price line graph of three bars with the remark and lines given, laid out and its
    // remark made.
    CGraphBase& Made(const std::string& name, const std::string& remark, std::vector<CGraphLineProp> lines) {
        CChartPropData d;
        d.m_strName = name;
        d.m_strAnalType = "Anal_SimpleCopy";
        d.m_strGrpType = "GraphLine";
        d.m_strWhichData = "CLOSE";
        d.m_arrGraphLine = std::move(lines);
        CRemarkProp prop;
        prop.m_strRemark = remark;
        d.m_arrRemark.push_back(prop);
        File(d);
        Data().m_arClose = {12, 11, 10};
        Data().m_arDate = {20240105, 20240104, 20240103};
        CGraphBase& graph = AddGraph(name);
        Layout(0, 0, 3, 9, 13, CRect{0, 20, 400, 220}, CRect{0, 0, 400, 240});
        graph.MakeRemark();
        return graph;
    }
    // Columns of the band that hold anything but the white page.
    static std::pair<int, int> InkColumns(const QImage& image, int top, int bottom) {
        int first = image.width(), last = -1;
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
};

} // namespace

TEST_F(RemarkLinesTest, ALegendWithLineBreaksStaysInsideItsMeasuredPlace) {
    for (const char* remark : {"TW(A\nO:12.00\nC:10.00)", "TW(A O:12.00 C:10.00)"}) {
        CGraphBase& graph = Graph(remark);
        graph.SetPropUserRemark("");
        QImage image(400, 240, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter dc(&image);
            dc.setFont(font);
            int x = 60, y = 0, column = 0;
            graph.DrawRemark(&dc, x, y, column, 1);
        }
        ASSERT_EQ(graph.GetRemarks().size(), 1u);
        const CRect place = graph.GetRemarks()[0]->m_rect;
        EXPECT_EQ(place.left, 60);
        const auto [first, last] = InkColumns(image, place.top, place.bottom);
        ASSERT_LE(first, last) << "the legend was drawn";
        EXPECT_GE(first, place.left) << remark;
        EXPECT_LT(last, place.right) << remark;
        pane->RemoveGraphAt(0);
    }
}

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The drawn pixel that stands out most from the background: the legend's full colour.
QRgb Strongest(const QImage& image, const CRect& place, COLORREF background) {
    QRgb best = zel::ToQColor(background).rgb();
    double most = 1.0;
    for (int y = std::max(place.top, 0); y < std::min(place.bottom, image.height()); ++y)
        for (int x = std::max(place.left, 0); x < std::min(place.right + 2, image.width()); ++x) {
            const QRgb p = image.pixel(x, y);
            const double ratio = zel::ContrastRatio(zel::RGB(qRed(p), qGreen(p), qBlue(p)), background);
            if (ratio > most) {
                most = ratio;
                best = p;
            }
        }
    return best;
}

// True when the pixel is the colour mixed towards black or white: every channel moved the same
// share of its way.
bool ShadeOf(QRgb pixel, COLORREF colour) {
    const int got[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int from[] = {zel::GetRValue(colour), zel::GetGValue(colour), zel::GetBValue(colour)};
    for (int target : {0, 255}) {
        std::vector<double> shares;
        for (int i = 0; i < 3; ++i)
            if (std::abs(from[i] - target) > 24) shares.push_back(double(got[i] - target) / (from[i] - target));
            else if (std::abs(got[i] - target) > 24) shares.push_back(-1);
        if (!shares.empty() && *std::min_element(shares.begin(), shares.end()) >= 0 &&
            *std::max_element(shares.begin(), shares.end()) - *std::min_element(shares.begin(), shares.end()) < 0.08)
            return true;
    }
    return false;
}

} // namespace

// Every line colour of the shipped indicator definitions and of the chart screen's template, under
// every shipped palette, on every graph background they use: its legend reads at 4.5:1 and is the
// line's colour or a shade of it.
TEST_F(RemarkLinesTest, ALegendInItsLinesColourReadsOnTheGraphBackground) {
    const std::string data = std::string(ZEL_SOURCE_DIR) + "/installation/Data/";
    const std::regex colourText("<(COLOR\\d*|GRAPHBGCOLOR)\\b[^>]*>(\\d+,\\d+,\\d+,\\d+)<");
    std::set<std::string> lines, backgrounds;
    for (const char* file : {"ZelAnal.xml", "CHTMPL1201.xml"}) {
        const std::string text = ReadText(data + file);
        for (std::sregex_iterator m(text.begin(), text.end(), colourText), end; m != end; ++m)
            ((*m)[1] == "GRAPHBGCOLOR" ? backgrounds : lines).insert((*m)[2]);
    }
    ASSERT_GT(lines.size(), 10u);
    ASSERT_FALSE(backgrounds.empty());
    for (const char* file : {"ColorPal.xml", "ColorPal1.xml", "ColorPal2.xml", "ColorPal3.xml"}) {
        CColorMap palette;
        ASSERT_TRUE(palette.LoadColorTable(data + file)) << file;
        const auto resolve = [&palette](const std::string& text) {
            CFormColor colour;
            colour.fromString(text);
            return colour.GetPaletteID() > 0
                       ? palette.GetColor(static_cast<std::uint16_t>(colour.GetPaletteID()))
                       : colour.GetDirectColor();
        };
        std::set<COLORREF> backs{palette.GetColor(27)};
        for (const std::string& back : backgrounds)
            backs.insert(resolve(back));
        for (COLORREF back : backs) {
            pane->SetGraphBgColor(CFormColor(back));
            for (const std::string& text : lines) {
                const COLORREF colour = resolve(text);
                CGraphBase& graph = LineGraph(colour);
                QImage image(400, 240, QImage::Format_RGB32);
                image.fill(zel::ToQColor(back));
                {
                    QPainter dc(&image);
                    dc.setFont(font);
                    int x = 10, y = 0, column = 0;
                    graph.DrawRemark(&dc, x, y, column, 1);
                }
                ASSERT_EQ(graph.GetRemarks().size(), 1u);
                const QRgb ink = Strongest(image, graph.GetRemarks()[0]->m_rect, back);
                const COLORREF drawn = zel::RGB(qRed(ink), qGreen(ink), qBlue(ink));
                const std::string where = std::string(file) + " line " + text + " on " +
                                          zel::ToQColor(back).name().toStdString() + ": drawn " +
                                          QColor(ink).name().toStdString();
                EXPECT_GE(zel::ContrastRatio(drawn, back), zel::kReadableContrast) << where;
                EXPECT_TRUE(ShadeOf(ink, colour)) << where;
                pane->RemoveGraphAt(0);
            }
        }
    }
}
