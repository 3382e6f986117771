#include "CtrlHarness.h"
#include "TempDir.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCtrls/basic/ZelText.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace {

const QRgb kWhite = Rgb(255, 255, 255);

class TextTest : public ::testing::Test {
protected:
    void SetUp() override { form.AddVar("QUOTE.PRICE", {"1234.5"}); }
    CLoadedCtrl<CZelText> Load(const std::string& properties) {
        return LoadControl<CZelText>("ZelText",
                                     "<CONTROL TYPE='ZelText' NAME='txtPrice'><RECT>10,10,110,40</RECT>" +
                                         properties + "</CONTROL>",
                                     &form);
    }
    CVarFormDouble form;
};

TEST_F(TextTest, BoundValuePassesThroughTheDisplayFormat) {
    auto text = Load("<FORMVAR>QUOTE.PRICE</FORMVAR><FORMAT>FVAL(%.2f),COMMA(T)</FORMAT>"
                     "<FORECOLOR>0,0,0,255</FORECOLOR>");
    EXPECT_EQ(text->GetShownText(), "1,234.50");
    std::string name;
    ASSERT_TRUE(text->GetPropA("FORMVAR", name));
    EXPECT_EQ(name, "QUOTE.PRICE");
    // Transparent by default: only the text is painted, inside the rectangle.
    QImage image = Paint(*text.control);
    EXPECT_GT(CountInk(image, kWhite, QRect(10, 10, 100, 30)), 0);
    EXPECT_EQ(CountInk(image, kWhite), CountInk(image, kWhite, QRect(10, 10, 100, 30)));
    EXPECT_GT(CountColour(image, Rgb(0, 0, 255)), 0);

    // A variable without elements shows TEXT; a deleted variable is let go.
    form.vars["QUOTE.PRICE"].SetSize(0);
    ASSERT_TRUE(text->SetPropA("TEXT", "n/a"));
    EXPECT_EQ(text->GetShownText(), "n/a");
    text->DeleteFormVar("QUOTE.OTHER");
    ASSERT_TRUE(text->GetPropA("FORMVAR", name));
    EXPECT_EQ(name, "QUOTE.PRICE");
    text->DeleteFormVar("QUOTE.PRICE");
    ASSERT_TRUE(text->GetPropA("FORMVAR", name));
    EXPECT_EQ(name, "");
}

TEST_F(TextTest, OpaqueTextWithoutTextStillShowsBorderAndValue) {
    auto text = Load("<FORMVAR>QUOTE.PRICE</FORMVAR><TRANSPARENT>0</TRANSPARENT><BORDER>1</BORDER>"
                     "<BACKCOLOR>0,0,128,0</BACKCOLOR><BORDERCOLOR>0,255,0,0</BORDERCOLOR>"
                     "<FORECOLOR>0,255,255,0</FORECOLOR>");
    QImage image = Paint(*text.control);
    const QRgb back = Rgb(0, 128, 0), border = Rgb(255, 0, 0), fore = Rgb(255, 255, 0);
    EXPECT_EQ(image.pixel(10, 10), border);
    EXPECT_EQ(image.pixel(109, 39), border);
    EXPECT_EQ(image.pixel(11, 11), back);
    EXPECT_EQ(image.pixel(9, 9), kWhite);
    EXPECT_EQ(image.pixel(110, 40), kWhite);
    EXPECT_GT(CountColour(image, fore), 0);
}

TEST_F(TextTest, TextKeepsClearOfItsBorderAtEitherSide) {
    const QRgb border = Rgb(255, 0, 0), fore = Rgb(0, 0, 255);
    for (const char* align : {"0", "2"}) {
        form.vars["QUOTE.PRICE"].SetStr(align[0] == '0' ? "%0.34" : "0.34%", 0);
        auto text = Load(std::string("<FORMVAR>QUOTE.PRICE</FORMVAR><TRANSPARENT>0</TRANSPARENT><BORDER>1</BORDER>"
                                     "<BACKCOLOR>0,255,255,255</BACKCOLOR><BORDERCOLOR>0,255,0,0</BORDERCOLOR>"
                                     "<FORECOLOR>0,0,0,255</FORECOLOR><ALIGN>") +
                         align + "</ALIGN>");
        const QImage image = Paint(*text.control);
        EXPECT_GT(CountColour(image, fore), 0) << align;
        // The border's columns stay whole and the column inside each stays ink-free.
        for (int y = 11; y < 39; ++y) {
            EXPECT_EQ(image.pixel(10, y), border) << align << " " << y;
            EXPECT_EQ(image.pixel(109, y), border) << align << " " << y;
            EXPECT_EQ(image.pixel(11, y), kWhite) << align << " " << y;
            EXPECT_EQ(image.pixel(108, y), kWhite) << align << " " << y;
        }
    }
}

TEST_F(TextTest, HiddenOrOffLayerDrawsNothing) {
    auto text = Load("<TEXT>Hello</TEXT><TRANSPARENT>0</TRANSPARENT>");
    EXPECT_GT(CountInk(Paint(*text.control), kWhite), 0);
    form.view.formLayer = 2;
    ASSERT_TRUE(text->SetPropA("LAYER", "3"));
    EXPECT_EQ(CountInk(Paint(*text.control), kWhite), 0);
    ASSERT_TRUE(text->SetPropA("LAYER", "2"));
    ASSERT_TRUE(text->SetPropA("SHOW", "0"));
    EXPECT_EQ(CountInk(Paint(*text.control), kWhite), 0);
}

TEST_F(TextTest, AlignmentPlacesTheText) {
    struct Case {
        const char* properties;
        QRect inkInside;
    };
    // 100 x 60 rectangle: the text's ink stays in the named third or half.
    const Case cases[] = {
        {"<ALIGN>0</ALIGN><VALIGN>0</VALIGN>", QRect(10, 10, 40, 25)},
        {"<ALIGN>2</ALIGN><VALIGN>2</VALIGN>", QRect(70, 45, 40, 25)},
        {"<ALIGN>1</ALIGN><VALIGN>1</VALIGN>", QRect(30, 25, 60, 30)},
        // Several lines always start at the top.
        {"<ALIGN>0</ALIGN><VALIGN>1</VALIGN><MULTILINE>1</MULTILINE>", QRect(10, 10, 40, 25)},
    };
    for (const Case& c : cases) {
        auto text = LoadControl<CZelText>("ZelText",
                                          std::string("<CONTROL><RECT>10,10,110,70</RECT><TEXT>Ab</TEXT>") +
                                              c.properties + "</CONTROL>",
                                          &form);
        QImage image = Paint(*text.control, 130, 90);
        const int ink = CountInk(image, kWhite);
        EXPECT_GT(ink, 0) << c.properties;
        EXPECT_EQ(CountInk(image, kWhite, c.inkInside), ink) << c.properties;
    }
}

// An installation whose image folder holds one green picture.
class TextImageTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        std::filesystem::create_directories(root.path() / "Bin");
        std::filesystem::create_directories(root.path() / "Image");
        CEnvMgr::Reset((root.path() / "Bin" / "ZelMain").string());
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        ASSERT_TRUE(image.save(QString::fromStdString((root.path() / "Image" / "back.bmp").string()), "BMP"));
    }
    void TearDown() override { CEnvMgr::Reset(); }
    TempDir root;
};

TEST_F(TextImageTest, BackImageStretchesOverTheRectangleAndAnEmptyNameKeepsIt) {
    auto text = Load("<TRANSPARENT>0</TRANSPARENT><BACKIMAGE>back.bmp</BACKIMAGE>");
    ASSERT_TRUE(text->SetPropA("BACKIMAGE", ""));
    std::string name;
    ASSERT_TRUE(text->GetPropA("BACKIMAGE", name));
    EXPECT_EQ(name, "back.bmp");
    const QImage image = Paint(*text.control);
    EXPECT_EQ(CountColour(image, Rgb(0, 255, 0)), 100 * 30);
    EXPECT_EQ(image.pixel(109, 39), Rgb(0, 255, 0));
}

TEST_F(TextTest, UpdateRepaintsItsRectangleOnTheFormWindow) {
    // A form window that records what it was asked to repaint.
    class CPaintRecorder : public QWidget {
    public:
        QRegion painted;

    protected:
        void paintEvent(QPaintEvent* event) override { painted += event->region(); }
    };
    CPaintRecorder window;
    window.resize(200, 100);
    window.show();
    QCoreApplication::processEvents();
    window.painted = QRegion();
    form.window = &window;
    auto text = Load("<TEXT>x</TEXT>");
    text->Update();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.painted.contains(QRect(10, 10, 100, 30)));
    EXPECT_FALSE(window.painted.contains(QPoint(150, 80)));
}

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST_F(TextTest, LongTextCostsOnlyWhatItsRectangleShows) {
    // 60 MB of text in a 100 x 30 rectangle: drawn whole it took seconds and gigabytes a paint.
    const std::string words = [] {
        std::string text;
        for (int i = 0; i < 20; ++i)
            text += "\xA4\xA4word ";
        return text;
    }();
    std::string huge;
    huge.reserve(60u << 20);
    while (huge.size() + words.size() <= (60u << 20))
        huge += words;
    for (const char* multiLine : {"0", "1"}) {
        auto text = Load(std::string("<MULTILINE>") + multiLine + "</MULTILINE><FORECOLOR>0,0,0,255</FORECOLOR>");
        ASSERT_TRUE(text->SetPropA("TEXT", words + words));
        const QImage shortImage = Paint(*text.control);
        ASSERT_TRUE(text->SetPropA("TEXT", huge));
        const auto start = ThreadCpuTime();
        const QImage hugeImage = Paint(*text.control);
        // A generous bound on the work itself, this thread's processor time, which a busy machine
        // does not stretch as it stretches the wall clock: the fault took seconds of it.
        EXPECT_LT(ThreadCpuTime() - start, std::chrono::milliseconds(3000)) << multiLine;
        // What shows is the same as for any text that overflows the rectangle alike.
        EXPECT_EQ(hugeImage, shortImage) << multiLine;
        EXPECT_EQ(CountInk(hugeImage, kWhite), CountInk(hugeImage, kWhite, QRect(10, 10, 100, 30))) << multiLine;
    }
}

TEST(TextWide, WideOutputIsCutToOneHundredUnits) {
    EXPECT_EQ(CZelText::GetWideText(std::string(150, 'a')).size(), 100u);
    // Big5 "中" repeated: one unit each.
    std::string big5;
    for (int i = 0; i < 120; ++i)
        big5 += "\xA4\xA4";
    const std::u16string wide = CZelText::GetWideText(big5);
    ASSERT_EQ(wide.size(), 100u);
    EXPECT_EQ(wide[99], u'\u4E2D');
    EXPECT_EQ(CZelText::GetWideText("abc"), u"abc");
}

} // namespace
