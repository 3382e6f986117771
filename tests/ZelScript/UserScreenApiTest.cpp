// The VM methods on user composite screens: a screen written from the shipped template, listed,
// read back, and the preview text of its four sub-forms.

#include "EmbedFrame.h"
#include "Gallery.h"
#include "IZelCmpr.h"
#include "IZelControl.h"
#include "UserApiFixture.h"
#include "ZelCommon/xml/XMLParser.h"

#include <QPainter>

#include <set>

// Writes composite screens by calling script methods on an open form, then checks what those calls
// leave behind. The variables V1 to V4 carry the code lists of sub-forms 1 to 4 into
// SetUserCompScreen, which packs a form into Form and a definition into
// Data/UserDef/UserCompScreen. The other methods read that definition back or fill the same
// variables from preview text. SetUp must first encode a template, since a screen is built from
// its template's .fgx file, and it clears old definitions so that listings start empty.
class UserScreenApiTest : public UserApiTest {
protected:
    void SetUp() override {
        UserApiTest::SetUp();
        std::filesystem::create_directories(Root() / "Form");
        IZelCmpr* codec = s_frame->GetZelCmpr();
        ASSERT_NE(codec, nullptr);
        // Encodes template 1 alone, from the source tree into the test's own Data folder. A failed
        // assertion here ends SetUp, and the test body is then skipped.
        ASSERT_TRUE(codec->EncodeFile(
            (Root() / "Data" / "UserTemp1.fgx").c_str(),
            (std::string(ZEL_SOURCE_DIR) + "/installation/Data/UserTemp1.xml").c_str(), 0, 0));
        // Removes the folder itself, not just its files, so a test that later finds the folder
        // knows that a script call made it.
        std::filesystem::remove_all(Root() / "Data" / "UserDef" / "UserCompScreen");
    }
    Screen OpenScreenVars() { return OpenVars({"V1", "V2", "V3", "V4"}); }
    static std::filesystem::path Definitions() { return Root() / "Data" / "UserDef" / "UserCompScreen"; }
};

TEST_F(UserScreenApiTest, ScreenRoundTripsThroughItsDefinition) {
    Screen screen = OpenScreenVars();
    Fill(screen, "V1", {"1101", "1102"});
    Fill(screen, "V2", {"走勢"});
    // V3 and V4 stay empty, which is allowed. The last argument is the template number.
    EXPECT_EQ(Probe(screen, "SetUserCompScreen('V1,V2,V3,V4', '我的畫面', '9001', 1)"), "1");
    EXPECT_TRUE(std::filesystem::exists(Root() / "Form" / "9001.fgx"));
    EXPECT_EQ(Probe(screen, "GetUserCompScreen()"), "['我的畫面']");
    // The controls come before the added elements: the lists first, then number and code.
    EXPECT_EQ(Probe(screen, "GetUserCompInfo('我的畫面')"),
              "['1,0,1101^1,1102', '2,0,走勢', '3,', '4,', '1', '9001']");

    // The packed form opens as a form file with the sub-form lists in its controls.
    CXMLParser form;
    ASSERT_TRUE(form.OpenFGX((Root() / "Form" / "9001.fgx").string()));
    // The caption is converted before the comparison because the literal in this source is UTF-8.
    EXPECT_EQ(Utf8(CXMLParser::FindNodeByTag(form.GetRoot(), "USERCAPTION").GetText()), "我的畫面");
    EXPECT_EQ(CXMLParser::FindNodeByTag(form.GetRoot(), "FORMNUM").GetText(), "1");

    // An unknown name and a name with a path in it both give the number 0 instead of raising.
    EXPECT_EQ(Probe(screen, "[GetUserCompInfo('none'), GetUserCompInfo('../x')]"), "[0, 0]");
}

// The main program opens the written screen from its file: each sub-form shows the first screen
// of its list that the menu knows, made by the frame and given back when the screen closes.
TEST_F(UserScreenApiTest, WrittenScreenOpensTheScreensOfItsSubForms) {
    CRecordingFrame frame(*s_frame);
    for (const std::string code : {"7101", "7102"})
        ASSERT_TRUE(frame.AddScreen(Root() / "Form", code, "S" + code,
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORM NAME=\"S\" CODE=\"" + code +
                                        "\"><RECT>0,0,100,80</RECT></FORM>\n"));
    Screen screen = OpenScreenVars();
    Fill(screen, "V1", {"7101", "7102"});
    Fill(screen, "V2", {"7102"});
    Fill(screen, "V3", {"7999"}); // no menu item: dropped when the screen runs
    ASSERT_EQ(Probe(screen, "SetUserCompScreen('V1,V2,V3,V4', 'Mine', '9001', 1)"), "1");

    // The composite's own form and script come from s_frame, while Init receives the recording
    // frame. The live counts below therefore cover just what the sub-forms asked for.
    Screen composite{s_frame->CreateForm(), s_frame->CreateZelScript()};
    composite.form->Init(&frame, composite.script, nullptr, &s_frame->GetControlInfo());
    composite.form->SetFormWindow(m_host.get());
    // Open takes no path, so the file name has to be set before it.
    composite.form->SetFileName((Root() / "Form" / "9001.xml").string());
    ASSERT_EQ(composite.form->Open(1), 1);
    m_screens.push_back(composite);
    // Sub-form 1 shows the first of its two codes and sub-form 2 its single one. Sub-form 3 listed
    // just the unknown 7999 and sub-form 4 had no list, so neither embeds a form.
    const char* shown[] = {"7101", "7102", "", ""};
    for (int i = 0; i < 4; ++i) {
        IZelControl* sub = composite.form->GetControl(("ZelFormCtrl" + std::to_string(i + 1)).c_str());
        ASSERT_NE(sub, nullptr);
        IZelForm* embedded = sub->GetControlsForm();
        EXPECT_EQ(embedded ? embedded->GetFormCode() : "", shown[i]) << i + 1;
    }
    std::string list;
    composite.form->GetControl("ZelFormCtrl3")->GetPropA("FORMTRLIST", list);
    EXPECT_EQ(list, "");
    // One form each for 7101 and 7102. After Close both forms and their scripts must have been
    // given back, or the counts stay above zero.
    EXPECT_EQ(frame.LiveForms(), 2);
    Close(composite);
    EXPECT_EQ(frame.LiveForms(), 0);
    EXPECT_EQ(frame.LiveScripts(), 0);
}

TEST_F(UserScreenApiTest, RefusedScreensWriteNothing) {
    Screen screen = OpenScreenVars();
    // The overlong list sits in V1. The other cases pass V2 twice instead, so that the length of
    // V1 cannot be what refuses them.
    Fill(screen, "V1", {std::string(300, 'x')});
    const struct {
        std::string call;
        std::string result;
    } cases[] = {
        {"SetUserCompScreen('V2,V3,V4,V2', 'x', '9002', 12)", "0"}, // no such template
        {"SetUserCompScreen('V2,V3,V4,V2', 'x', '9002', 0)", "0"},
        {"SetUserCompScreen('V2,V3,V4,V2', '../x', '9002', 1)", "0"},
        {"SetUserCompScreen('V2,V3,V4,V2', 'x', '../../9002', 1)", "0"},
        {"SetUserCompScreen('V2,V3,V4', 'x', '9002', 1)", "0"},
        {"SetUserCompScreen('V1,V2,V3,V4', 'x', '9002', 1)", "0"}, // a list past 255 characters
        {"SetUserCompScreen('V1,V2,V3,X', 'x', '9002', 1)", "RuntimeError: [X] Formvar not found"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(screen, c.call), c.result) << c.call;
    EXPECT_FALSE(std::filesystem::exists(Root() / "Form" / "9002.fgx"));
    EXPECT_FALSE(std::filesystem::exists(Root() / "9002.fgx"));
    // This is where the name '../x' would lead when taken from the definitions folder.
    EXPECT_FALSE(std::filesystem::exists(Root() / "Data" / "UserDef" / "x.xml"));
    // The folder was made for the screen of template 12; no definition went into it.
    EXPECT_TRUE(std::filesystem::is_directory(Definitions()));
    EXPECT_EQ(Probe(screen, "GetUserCompScreen()"), "[]");
}

TEST_F(UserScreenApiTest, PreviewTextFillsTheFourVariables) {
    Screen screen = OpenScreenVars();
    // Old items are put in first, so the empty variables below show that the call clears those
    // whose sub-form is not in the text.
    for (const char* name : {"V1", "V2", "V3", "V4"})
        Fill(screen, name, {"old"});
    // A ^ parts the sub-forms, a colon ends the name and commas part the codes. The entry for
    // Other matches no sub-form and is passed over.
    EXPECT_EQ(Probe(screen, "ParsePreviewData('ZelFormCtrl2:x,y^Other:z', 'V1', 'V2', 'V3', 'V4')"), "None");
    EXPECT_EQ(Items(screen, "V2"), (std::vector<std::string>{"x", "y"}));
    for (const char* name : {"V1", "V3", "V4"})
        EXPECT_TRUE(Items(screen, name).empty()) << name;
    // Names match in any letter case, and the entries need not follow the order of the variables.
    EXPECT_EQ(Probe(screen, "ParsePreviewData('zelformctrl4:a^ZelFormCtrl1:b,c', 'V1', 'V2', 'V3', 'V4')"),
              "None");
    EXPECT_EQ(Items(screen, "V4"), std::vector<std::string>{"a"});
    EXPECT_EQ(Items(screen, "V1"), (std::vector<std::string>{"b", "c"}));
    // Even with an empty text the variable names are looked up, so a missing one still raises.
    EXPECT_EQ(Probe(screen, "ParsePreviewData('', 'V1', 'V2', 'V3', 'X')"),
              "RuntimeError: [X] Formvar not found");
    // A list longer than a variable may grow is refused before the variable grows.
    const LiftedDeadline lifted;
    // The text holds 1000000 times 'x,' and a final 'x', which makes 1000001 items, one above the
    // limit.
    EXPECT_EQ(Probe(screen, "ParsePreviewData('ZelFormCtrl3:' + 'x,' * 1000000 + 'x', 'V1', 'V2', 'V3', 'V4')"),
              "IndexError: V3 : Size[1000001] > 1000000");
    EXPECT_TRUE(Items(screen, "V3").empty());
}

// Every template number gives a screen whose four sub-forms lie inside the form, side by side
// without overlapping, and each arrangement differs from the others.
TEST_F(UserScreenApiTest, EveryTemplateGivesFourSubFormsWithoutOverlap) {
    Screen screen = OpenScreenVars();
    IZelCmpr* codec = s_frame->GetZelCmpr();
    // Holds the sixteen edge coordinates of each template's four sub-forms, so an equal
    // arrangement is refused by insert.
    std::set<std::vector<int>> arrangements;
    // The eleven arrangements side by side at a fifth of their size, for the gallery.
    QImage sheet(4 * 170, 3 * 140, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int number = 1; number <= 11; ++number) {
        SCOPED_TRACE("template " + std::to_string(number));
        const std::string name = "UserTemp" + std::to_string(number);
        // SetUp encoded just the first template, so each number is encoded here before it is used.
        ASSERT_TRUE(codec->EncodeFile((Root() / "Data" / (name + ".fgx")).c_str(),
                                      (std::string(ZEL_SOURCE_DIR) + "/installation/Data/" + name + ".xml").c_str(),
                                      0, 0));
        const std::string code = std::to_string(9100 + number);
        ASSERT_EQ(Probe(screen, "SetUserCompScreen('V1,V2,V3,V4', 'T" + code + "', '" + code + "', " +
                                    std::to_string(number) + ")"),
                  "1");
        // Opens the definition, which is named after the screen's caption, and not the packed form
        // named after its code.
        const Screen composite = Open(ReadFile(Definitions() / ("T" + code + ".xml")));
        const CRect whole = composite.form->AsIZelControl()->getRect("RECT");
        std::vector<CRect> parts;
        std::vector<int> corners;
        for (int i = 1; i <= 4; ++i) {
            IZelControl* sub = composite.form->GetControl(("ZelFormCtrl" + std::to_string(i)).c_str());
            ASSERT_NE(sub, nullptr) << i;
            const CRect rect = sub->getRect("RECT");
            EXPECT_GT(rect.Width(), 0);
            EXPECT_GT(rect.Height(), 0);
            EXPECT_TRUE(rect.left >= whole.left && rect.top >= whole.top && rect.right <= whole.right &&
                        rect.bottom <= whole.bottom)
                << i;
            parts.push_back(rect);
            // Four cells to a row: template 6 gives column 1 and row 1, so its cell starts at
            // 175,145.
            const QPoint at(5 + (number - 1) % 4 * 170, 5 + (number - 1) / 4 * 140);
            painter.fillRect(QRect(at.x() + rect.left / 5, at.y() + rect.top / 5, rect.Width() / 5, rect.Height() / 5),
                             QColor::fromHsv(i * 70, 90, 230));
            // An outline drawn by drawRect reaches one pixel past the given width and height,
            // hence the 1 taken off each.
            painter.drawRect(QRect(at.x() + rect.left / 5, at.y() + rect.top / 5, rect.Width() / 5 - 1,
                                   rect.Height() / 5 - 1));
            painter.drawText(QRect(at.x() + rect.left / 5, at.y() + rect.top / 5, rect.Width() / 5, rect.Height() / 5),
                             Qt::AlignCenter, QString::number(i));
            corners.insert(corners.end(), {rect.left, rect.top, rect.right, rect.bottom});
        }
        int area = 0;
        for (size_t a = 0; a < parts.size(); ++a) {
            area += parts[a].Width() * parts[a].Height();
            for (size_t b = a + 1; b < parts.size(); ++b) {
                // Two rectangles are apart when one ends, on either axis, at or before the start
                // of the other. Shared edges count as apart.
                const bool apart = parts[a].right <= parts[b].left || parts[b].right <= parts[a].left ||
                                   parts[a].bottom <= parts[b].top || parts[b].bottom <= parts[a].top;
                EXPECT_TRUE(apart) << a + 1 << " and " << b + 1;
            }
        }
        // The four fill the form.
        EXPECT_EQ(area, whole.Width() * whole.Height());
        EXPECT_TRUE(arrangements.insert(corners).second) << "same arrangement as an earlier template";
        Close(composite);
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    SaveGalleryImage("UserCompScreenTemplates", sheet);
}
