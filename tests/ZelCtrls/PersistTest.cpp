#include "ControlDoubles.h"
#include "PromptRecorder.h"
#include "ZelCommon/UtilLib.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

CXMLNode FirstChild(CXMLParser& parser, const std::string& xml) {
    EXPECT_TRUE(parser.loadXML(xml));
    return parser.GetRoot().GetFirstChild();
}

std::string Written(CZelControl& control, int depth = 1) {
    std::ostringstream out;
    control.WriteData(out, depth);
    return out.str();
}

// Class defaults are process-wide: each test starts and ends without them.
class ControlPersist : public ::testing::Test {
protected:
    void SetUp() override { CTestCtrl::ClassDefaults().clear(); }
    void TearDown() override { CTestCtrl::ClassDefaults().clear(); }
};

TEST_F(ControlPersist, WritesBackExactlyWhatTheFileSetAndKeepsEvents) {
    CXMLParser defaults;
    CTestCtrl prototype;
    prototype.InitControl(FirstChild(defaults, "<CONTROL TYPE='ZelTestCtrl'><TEXT>Default</TEXT>"
                                               "<RATIO>2.5</RATIO><NOSUCH>1</NOSUCH></CONTROL>"));
    EXPECT_EQ(CTestCtrl::ClassDefaults(), (CDefaultMap{{"TEXT", "Default"}, {"RATIO", "2.5"}}));

    CTestCtrl control;
    EXPECT_EQ(control.getRatio("RATIO"), 2.5); // defaulted, so not written back
    CXMLParser form;
    control.ReadData(FirstChild(form, "<CONTROL TYPE='ZelTestCtrl' NAME='btn'>"
                                      "<LEFT>10</LEFT><TOP>20</TOP><!-- note --><TEXT>Default</TEXT>"
                                      "<UNKNOWN>x</UNKNOWN>"
                                      "<EVENT NAME='CLICK'>OnClick</EVENT></CONTROL>"));
    control.SetPropA("NAME", "btn");
    EXPECT_EQ(Written(control),
              "\t<CONTROL TYPE='ZelTestCtrl' NAME='btn'>\r\n"
              "\t\t<NAME>btn</NAME>\r\n"
              "\t\t<LEFT>10</LEFT>\r\n"
              "\t\t<TOP>20</TOP>\r\n"
              "\t\t<TEXT>Default</TEXT>\r\n" // from the file, though equal to the default
              "<!-- extra -->\r\n"
              "\t\t<EVENT NAME='CLICK'>OnClick</EVENT>\r\n"
              "\t</CONTROL>\r\n\r\n");
    EXPECT_EQ(control.extraDepth, 1);
}

TEST_F(ControlPersist, WrittenFileReadsBackUnchanged) {
    const std::string big5 = "\xA4\xA4\xA4\xE5"; // 中文
    const std::string tricky = "a<b & c>d 'q' &amp;lt; " + big5;
    CTestCtrl control;
    control.SetPropA("TEXT", tricky);
    control.SetPropA("RECT", "1,2,30,40");
    control.SetPropA("BGCOLOR", "0,255,0,16");
    control.SetPropA("ITEM[2].FILE", "f.bmp");
    control.SetAttrFlag(PT_EVENT, "SELCHANGE", true);
    CXMLParser events;
    control.ReadData(FirstChild(events, "<C><EVENT NAME='SELCHANGE'>On&lt;Sel</EVENT></C>"));
    control.SetPropA("LOAD", "ignored"); // a method: written as an empty element

    const std::string text = Written(control, 3);
    EXPECT_NE(text.find("\t\t\t\t<LOAD></LOAD>\r\n"), std::string::npos) << text;
    EXPECT_EQ(control.extraDepth, 1); // whatever the depth of CONTROL

    CXMLParser parser;
    ASSERT_TRUE(parser.loadXML(CUtilLib::UTF8toANSI(text)));
    CXMLNode root = parser.GetRoot();
    EXPECT_EQ(root.GetAttr("TYPE"), "ZelTestCtrl");
    CTestCtrl copy;
    copy.ReadData(root.GetFirstChild());
    for (const char* name : {"TEXT", "RECT", "BGCOLOR"}) {
        std::string original, readBack;
        control.GetPropA(name, original);
        copy.GetPropA(name, readBack);
        EXPECT_EQ(readBack, original) << name;
    }
    EXPECT_EQ(copy.getText("TEXT"), tricky);
    EXPECT_EQ(copy.m_file, "got ITEM.FILE"); // read back through the property of that name
    std::vector<std::string> names;
    EXPECT_EQ(copy.GetEventMap(names).at("SELCHANGE")->m_strScript, "On<Sel");
    EXPECT_EQ(Written(copy, 3), text);
}

TEST_F(ControlPersist, ReadingFollowsDocumentOrderAndTheEventRules) {
    PromptRecorder prompts;
    CTestCtrl control;
    CXMLParser parser;
    control.ReadData(FirstChild(parser, "<CONTROL>"
                                        "<TEXT>first</TEXT><TEXT>second</TEXT>"
                                        "<event name='CLICK'>OnClick</event>"
                                        "<EVENT NAME='selchange'>Wrong</EVENT>"
                                        "<EVENT>NoName</EVENT>"
                                        "<TEXT>&amp;lt;</TEXT>"
                                        "</CONTROL>"));
    // Entities are decoded once, by the reader.
    EXPECT_EQ(control.getText("TEXT"), "&lt;");
    std::vector<std::string> names;
    const CEventMap& events = control.GetEventMap(names);
    EXPECT_EQ(events.at("CLICK")->m_strScript, "OnClick");
    EXPECT_EQ(events.at("SELCHANGE")->m_strScript, "");
    const CAttrCheck& flags = *control.GetAttrFlag();
    EXPECT_TRUE(flags.HasAttr(100));
    EXPECT_FALSE(flags.HasAttr(101));
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text, "event must has attribute.");

    // A later value of the same property wins.
    CTestCtrl again;
    CXMLParser twice;
    again.ReadData(FirstChild(twice, "<C><TEXT>first</TEXT><TEXT>second</TEXT></C>"));
    EXPECT_EQ(again.getText("TEXT"), "second");
}

TEST_F(ControlPersist, DefaultsFromTwoListsOfOneTypeAddUp) {
    CXMLParser parser;
    ASSERT_TRUE(parser.loadXML("<DEFAULT>"
                               "<CONTROL TYPE='ZelTestCtrl'><TEXT>one</TEXT><RATIO>1</RATIO></CONTROL>"
                               "<CONTROL TYPE='ZelTestCtrl'><RATIO>2</RATIO><LAYER>3</LAYER></CONTROL>"
                               "</DEFAULT>"));
    for (const CXMLNode& element : parser.GetRoot().GetChildElements()) {
        CTestCtrl prototype;
        prototype.InitControl(element.GetFirstChild());
    }
    EXPECT_EQ(CTestCtrl::ClassDefaults(), (CDefaultMap{{"TEXT", "one"}, {"RATIO", "2"}, {"LAYER", "3"}}));
    CTestCtrl control;
    EXPECT_EQ(control.getLayer("LAYER"), 3);
    // Nothing defaulted is written back.
    EXPECT_EQ(Written(control, 0),
              "<CONTROL TYPE='ZelTestCtrl' NAME=''>\r\n<!-- extra -->\r\n</CONTROL>\r\n\r\n");
}

} // namespace
