#include "HeldPipe.h"
#include "PromptRecorder.h"
#include "TempDir.h"
#include "IZelCmpr.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/system/ModuleLoader.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/xml/XMLParser.h"

#include <gtest/gtest.h>

namespace {

const std::string kBig5Name = "\xA5\x78\xBF\x6E\xB9\x71";  // 台積電

// One document in every encoding a file may have; each reads to NAME 台積電 and that text.
std::vector<std::string> CodeDocuments() {
    const std::string utf8Doc = "<?xml version='1.0' encoding='UTF-8'?>\n<CODE NAME='台積電'>台積電 2330</CODE>";
    std::string big5Doc = "<?xml version=\"1.0\" encoding=\"big5\"?>\n<CODE NAME='" + kBig5Name + "'>" + kBig5Name +
                          " 2330</CODE>";
    std::string utf16Doc = "\xFF\xFE", utf16BeDoc = "\xFE\xFF";
    for (char16_t c : std::u16string(u"<CODE NAME='台積電'>台積電 2330</CODE>")) {
        utf16Doc += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        utf16BeDoc += std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    }
    // A declaration too long to be judged from the first bytes of the file.
    std::string longBig5Doc = "<?xml version=\"1.0\"" + std::string(600, ' ') + big5Doc.substr(19);
    return {utf8Doc, big5Doc, utf16Doc, utf16BeDoc, "\xEF\xBB\xBF" + utf8Doc, longBig5Doc};
}

class XMLParserTest : public ::testing::Test {
protected:
    void TearDown() override {
        CXMLParser::ClearZelCmpr();
        CEnvMgr::Reset();
    }
    std::string Write(const std::string& name, const std::string& bytes) { return m_dir.Write(name, bytes).string(); }
    std::string Path(const std::string& name) const { return m_dir.str() + "/" + name; }
    // Points Bin at a folder holding the stand-in codec, or at an empty tree.
    void UseFakeCodec() { CEnvMgr::Reset(std::string(ZEL_BINARY_DIR) + "/tests/fakeroot/Bin/test"); }
    void UseNoCodec() { CEnvMgr::Reset(m_dir.str() + "/Bin/test"); }
    // The codec module of this build, in its Bin folder.
    void UseRealCodec() { CEnvMgr::Reset(std::string(ZEL_BINARY_DIR) + "/Bin/test"); }

    TempDir m_dir;
    PromptRecorder m_prompts;
};

TEST_F(XMLParserTest, OpenPrefersTheFgxTwinOfALowerCaseXmlName) {
    UseNoCodec();
    std::string xml = Write("menu.xml", "<MENU/>");
    Write("menu.fgx", "<MENU FROM='fgx'/>");
    CXMLParser parser;
    EXPECT_FALSE(parser.Open(xml));  // the twin needs the codec, which is missing here
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text, CEnvMgr::GetBinDir() + "/libZelCmpr.sonot found");
    EXPECT_EQ(parser.GetFileName(), m_dir.str() + "/menu.fgx");

    UseFakeCodec();
    ASSERT_TRUE(parser.Open(xml));
    EXPECT_EQ(parser.GetRoot().GetAttr("FROM"), "fgx");

    Write("menu2.XML", "<MENU FROM='xml'/>");
    Write("menu2.fgx", "<MENU FROM='fgx'/>");
    ASSERT_TRUE(parser.Open(m_dir.str() + "/menu2.XML"));
    EXPECT_EQ(parser.GetRoot().GetAttr("FROM"), "xml");
    // An .fgx name always goes through the codec, even beside a .xml of the same stem.
    ASSERT_TRUE(parser.OpenNoPrefer(m_dir.str() + "/menu2.fgx"));
    EXPECT_EQ(parser.GetRoot().GetAttr("FROM"), "fgx");
}

TEST_F(XMLParserTest, TheMissingCodecBoxMayOpenAnotherFgxWhileItIsShown) {
    // A message box runs an event loop, in which anything may open another .fgx file.
    UseNoCodec();
    std::string fgx = Write("menu.fgx", "<MENU FROM='fgx'/>");
    std::string opened;
    CPrompt::Handler recorder = CPrompt::SetHandler([&](const std::string&, const std::string&, uint32_t) {
        UseFakeCodec();
        CXMLParser other;
        if (other.OpenFGX(fgx))
            opened = other.GetRoot().GetAttr("FROM");
        return zel::IDOK;
    });
    CXMLParser parser;
    EXPECT_FALSE(parser.OpenFGX(fgx));
    CPrompt::SetHandler(recorder);
    EXPECT_EQ(opened, "fgx");
}

TEST_F(XMLParserTest, CodecTextMayBeUtf16AfterAByteOrderMark) {
    UseFakeCodec();
    std::u16string text = u"<R N='台積電'/>";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text)
        bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    Write("u16.fgx", bytes);
    Write("u8.fgx", "<R N='台積電'/>");
    CXMLParser parser;
    ASSERT_TRUE(parser.OpenFGX(m_dir.str() + "/u16.fgx"));
    EXPECT_EQ(parser.GetRoot().GetAttr("N"), kBig5Name);
    ASSERT_TRUE(parser.OpenFGX(m_dir.str() + "/u8.fgx"));
    EXPECT_EQ(parser.GetRoot().GetAttr("N"), kBig5Name);
    EXPECT_FALSE(parser.OpenFGX(m_dir.str() + "/missing.fgx"));
}

TEST_F(XMLParserTest, RealFgxTwinsOfEveryEncodingReadToTheSameValues) {
    UseRealCodec();
    CModuleObject<IZelCmpr> codec;
    ASSERT_TRUE(codec.Create("ZelCmpr"));
    std::string xml = m_dir.str() + "/code.xml", fgx = m_dir.str() + "/code.fgx";
    for (const std::string& doc : CodeDocuments()) {
        Write("code.xml", doc);
        ASSERT_NE(codec->EncodeFile(fgx.c_str(), xml.c_str(), 7, 0), 0);
        Write("code.xml", "<CODE NAME='plain'/>");  // the twin is what gets read
        CXMLParser parser;
        ASSERT_TRUE(parser.Open(xml));
        EXPECT_EQ(parser.GetFileName(), fgx);
        EXPECT_EQ(parser.GetRoot().GetAttr("NAME"), kBig5Name);
        EXPECT_EQ(parser.GetRoot().GetText(), kBig5Name + " 2330");
    }
    EXPECT_TRUE(m_prompts.prompts.empty());

    // A damaged twin fails with a box that names it (outside a Form folder, by its path) and
    // keeps the earlier root.
    CXMLParser parser;
    ASSERT_TRUE(parser.Open(fgx));
    std::string good = m_dir.Read("code.fgx");
    for (const std::string& bad : {good.substr(0, good.size() - 1), good.substr(0, 8), good.substr(0, good.size() / 2) +
                                   good.substr(good.size() / 2 + 1)}) {
        m_prompts.prompts.clear();
        Write("code.fgx", bad);
        EXPECT_FALSE(parser.Open(xml));
        EXPECT_EQ(parser.GetRoot().GetAttr("NAME"), kBig5Name);
        ASSERT_EQ(m_prompts.prompts.size(), 1u);
        EXPECT_EQ(m_prompts.prompts[0].text,
                  CUtilLib::UTF8toANSI("檔案 ") + fgx + CUtilLib::UTF8toANSI(" 過大或已損毀"));
    }
}

TEST_F(XMLParserTest, MissingFilesAndParseErrors) {
    CXMLParser parser;
    EXPECT_FALSE(parser.Open(m_dir.str() + "/none.xml", false));
    EXPECT_TRUE(m_prompts.prompts.empty());
    EXPECT_FALSE(parser.Open(m_dir.str() + "/none.xml", true));
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text, "file not found : " + m_dir.str() + "/none.xml");

    ASSERT_TRUE(parser.Open(Write("good.xml", "<A><B/></A>")));
    std::string bad = Write("bad.xml", "<A>\n  <B>\n    <C></B>\n</A>\n");
    EXPECT_FALSE(parser.Open(bad, false));  // a parse error is always shown
    ASSERT_EQ(m_prompts.prompts.size(), 2u);
    const std::string& report = m_prompts.prompts[1].text;
    EXPECT_EQ(report.rfind("file    \t:  " + bad + "\npos     \t:  ", 0), 0u) << report;
    EXPECT_NE(report.find("\ntext    \t:  <C></B>\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nline    \t:  3\nlinpos  \t:  5\nerrcode \t: 0x000000"), std::string::npos) << report;
    EXPECT_EQ(parser.GetRoot().GetName(), "A");  // the earlier root stays
    // Nothing of a file that failed half-way can be found.
    EXPECT_FALSE(parser.Open(Write("half.xml", "<A N='x'/><B>"), false));
    EXPECT_FALSE(parser.FindNodeByTagAttr("A.N.x"));
    std::filesystem::create_directories(m_dir.path() / "folder.xml");
    EXPECT_FALSE(parser.Open(m_dir.str() + "/folder.xml", true));
    EXPECT_EQ(m_prompts.prompts.back().text, "file not found : " + m_dir.str() + "/folder.xml");

    EXPECT_FALSE(parser.loadXML("<A>"));
    EXPECT_EQ(m_prompts.prompts.back().text.rfind("file    \t:  memory\n", 0), 0u);

    size_t shown = m_prompts.prompts.size();
    EXPECT_FALSE(parser.FindXMLFile(bad));
    EXPECT_FALSE(parser.FindXMLFile(m_dir.str() + "/none.xml"));
    EXPECT_EQ(m_prompts.prompts.size(), shown);
    EXPECT_TRUE(parser.FindXMLFile(Write("other.xml", "<OTHER/>")));
    EXPECT_EQ(parser.GetRoot().GetName(), "A");
}

// A file past the cap is one that cannot be read, refused before it is read: the same box as a
// damaged file's where boxes are shown, none where they are not. A file at the cap is read.
TEST_F(XMLParserTest, AFilePastTheCapIsRefusedAsUnreadable) {
    const std::string big = Write("big.xml", "");
    std::filesystem::resize_file(big, CFileBytes::kFormLimit + 1);  // sparse: takes no disk
    CXMLParser parser;
    ASSERT_TRUE(parser.Open(Write("good.xml", "<A/>")));
    EXPECT_FALSE(parser.FindXMLFile(big));
    EXPECT_TRUE(m_prompts.prompts.empty());
    EXPECT_FALSE(parser.Open(big, true));
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text, CUtilLib::UTF8toANSI("檔案 ") + big + CUtilLib::UTF8toANSI(" 過大或已損毀"));

    std::string atCap = "<A>" + std::string(CFileBytes::kFormLimit - 7, 'x') + "</A>";
    ASSERT_EQ(atCap.size(), CFileBytes::kFormLimit);
    ASSERT_TRUE(parser.Open(Write("cap.xml", atCap)));
    EXPECT_EQ(parser.GetRoot().GetText().size(), CFileBytes::kFormLimit - 7);
}

// A pipe is no file: refused at once, not waited on for a writer, also where the codec would
// open it.
TEST_F(XMLParserTest, APipeIsRefusedWithoutWaitingForAWriter) {
    UseFakeCodec();
    HeldPipe xml(m_dir.path() / "a.xml", false);
    HeldPipe fgx(m_dir.path() / "b.fgx", false);
    ASSERT_TRUE(xml.Ready() && fgx.Ready());
    CXMLParser parser;
    EXPECT_FALSE(parser.Open(m_dir.str() + "/a.xml", true));
    EXPECT_FALSE(parser.Open(m_dir.str() + "/b.fgx", true));
    xml.Done();
    fgx.Done();
    EXPECT_FALSE(xml.ReaderWaited());
    EXPECT_FALSE(fgx.ReaderWaited());
    ASSERT_EQ(m_prompts.prompts.size(), 1u);
    EXPECT_EQ(m_prompts.prompts[0].text, "file not found : " + m_dir.str() + "/a.xml");
}

TEST_F(XMLParserTest, NothingButMarkupMayStandOutsideTheRootElement) {
    CXMLParser parser;
    for (const char* bad : {"<a/>x</b>", "<a/></b>", "<a/></b><c/>", "<a/>x", "x<a/>", "<a></a></a>", "<a/>&amp;"}) {
        size_t shown = m_prompts.prompts.size();
        EXPECT_FALSE(parser.loadXML(bad)) << bad;
        EXPECT_EQ(m_prompts.prompts.size(), shown + 1) << bad;  // a parse error is always shown
    }
    EXPECT_NE(m_prompts.prompts[0].text.find("outside the root element"), std::string::npos) << m_prompts.prompts[0].text;
    std::string file = Write("stray.xml", "<A>\n</A>\nx</B>\n");
    EXPECT_FALSE(parser.Open(file, false));
    EXPECT_NE(m_prompts.prompts.back().text.find("\nline    \t:  3\n"), std::string::npos) << m_prompts.prompts.back().text;
    EXPECT_FALSE(parser.FindXMLFile(file));

    for (const char* good : {"<?xml version='1.0'?>\r\n<!-- </c> -->\n<!DOCTYPE a>\n<a x='>' y=\"/\"><![CDATA[</b>]]><b>t</b></a>\n\n",
                             "\t<a/><!-- after -->\n"}) {
        EXPECT_TRUE(parser.loadXML(good)) << good;
        EXPECT_EQ(parser.GetRoot().GetName(), "a");
    }
}

// A bare '&' is read as itself wherever it stands, also after a line end or an entity (where the
// parser underneath would drop it), and a document with one saves and reads back the same.
TEST_F(XMLParserTest, BareAmpersandsReadAsThemselves) {
    CXMLParser parser;
    ASSERT_TRUE(parser.loadXML("<F>\r\n&<C A='x\r\n&y&amp;&z'/>&lt;&#65;&q;<![CDATA[&]]></F>"));
    CXMLNode root = parser.GetRoot();
    EXPECT_EQ(root.GetText(), "\n&<A&q;&");
    EXPECT_EQ(CXMLParser::FindNodeByTag(root, "C").GetAttr("A"), "x\n&y&&z");
    ASSERT_TRUE(parser.save(Path("amp.xml")));
    CXMLParser again;
    ASSERT_TRUE(again.Open(Path("amp.xml")));
    EXPECT_EQ(again.GetRoot().GetText(), "\n&<A&q;&");
    EXPECT_EQ(CXMLParser::FindNodeByTag(again.GetRoot(), "C").GetAttr("A"), "x\n&y&&z");
}

TEST_F(XMLParserTest, SaveRefusesADocumentThatDidNotLoad) {
    const std::string good = Write("good.xml", "<A V='1'/>"), damaged = Write("damaged.xml", "<A><B></A>");
    CXMLParser parser;
    EXPECT_FALSE(parser.save(Path("new.xml")));  // nothing loaded yet
    ASSERT_TRUE(parser.Open(good));
    EXPECT_FALSE(parser.Open(damaged, false));
    EXPECT_FALSE(parser.save());  // would have truncated the damaged file
    EXPECT_EQ(m_dir.Read("damaged.xml"), "<A><B></A>");
    EXPECT_FALSE(parser.Open(Path("none.xml"), false));
    EXPECT_FALSE(parser.save());
    EXPECT_FALSE(std::filesystem::exists(Path("none.xml")));
    UseNoCodec();
    EXPECT_FALSE(parser.Open(Write("codec.fgx", "ZFGX0000")));
    EXPECT_FALSE(parser.save());  // the document held is good.xml's, not this file's
    EXPECT_EQ(m_dir.Read("codec.fgx"), "ZFGX0000");

    // Checking another file keeps the document that save writes.
    ASSERT_TRUE(parser.Open(good));
    ASSERT_TRUE(parser.FindXMLFile(Write("other.xml", "<OTHER/>")));
    parser.GetRoot().SetAttr("V", "2");
    ASSERT_TRUE(parser.save());
    EXPECT_EQ(m_dir.Read("good.xml"), "<A V=\"2\"/>");
}

TEST_F(XMLParserTest, Big5Utf8AndUtf16FilesReadToTheSameValues) {
    for (const std::string& doc : CodeDocuments()) {
        CXMLParser parser;
        ASSERT_TRUE(parser.Open(Write("code.xml", doc)));
        EXPECT_EQ(parser.GetRoot().GetAttr("NAME"), kBig5Name);
        EXPECT_EQ(parser.GetRoot().GetText(), kBig5Name + " 2330");
    }
    CXMLParser memory;
    ASSERT_TRUE(memory.loadXML("<X V='" + kBig5Name + "'/>"));
    EXPECT_EQ(memory.GetRoot().GetAttr("V"), kBig5Name);
}

TEST_F(XMLParserTest, DomKeepsOrderDropsBlankTextAndJoinsDescendantText) {
    CXMLParser parser;
    ASSERT_TRUE(parser.loadXML("<R z='1' a='2' m='3'>\n  <Item>one<b>two</b></Item>\n  <ITEM>x &amp; y</ITEM>\n</R>"));
    CXMLNode root = parser.GetRoot();
    EXPECT_EQ(root.GetAttrs(), (CXMLNode::Attributes{{"z", "1"}, {"a", "2"}, {"m", "3"}}));
    auto children = root.GetChildren();
    ASSERT_EQ(children.size(), 2u);  // no whitespace-only text nodes
    EXPECT_EQ(children[0].GetText(), "onetwo");
    EXPECT_EQ(children[1].GetText(), "x & y");
    EXPECT_EQ(root.GetText(), "onetwox & y");
    // Reads of what is not there give empty results.
    CXMLNode none = CXMLParser::FindNodeByTag(root, "missing");
    EXPECT_FALSE(none);
    EXPECT_EQ(none.GetText(), "");
    EXPECT_EQ(none.GetAttr("x"), "");
    EXPECT_TRUE(none.GetChildren().empty());
    EXPECT_FALSE(CXMLParser().GetRoot());
}

TEST_F(XMLParserTest, ChildWalksGiveTheNodesOfTheLists) {
    CXMLNode root, keep;
    {
        CXMLParser parser;
        ASSERT_TRUE(parser.loadXML("<R>a<!--c--><E1/>b<E2><X/></E2></R>"));
        root = parser.GetRoot();
    }
    std::vector<std::string> names;
    for (const CXMLNode& child : root.Children())
        names.push_back(child.GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"#text", "#comment", "E1", "#text", "E2"}));
    names.clear();
    for (const CXMLNode& child : root.ChildElements()) {
        names.push_back(child.GetName());
        keep = child;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"E1", "E2"}));
    EXPECT_EQ(std::vector<CXMLNode>(root.Children().begin(), root.Children().end()), root.GetChildren());
    EXPECT_EQ(std::vector<CXMLNode>(root.ChildElements().begin(), root.ChildElements().end()), root.GetChildElements());
    // A handle taken during a walk outlives the walk and the parser.
    root = CXMLNode();
    EXPECT_EQ(keep.GetFirstChild().GetName(), "X");
    for (const CXMLNode& none : {CXMLNode(), keep.GetFirstChild()})
        EXPECT_EQ(none.Children().begin(), none.Children().end());
}

TEST_F(XMLParserTest, SearchByTagAndByDottedPath) {
    CXMLParser parser;
    ASSERT_TRUE(parser.loadXML("<ROOT><Item id='1'><item id='g'/></Item><ITEM id='2'/>"
                               "<FORM><ITEM NAME='x' id='3'/><ITEM name='ABC' id='4'/></FORM>"
                               "<G><FORM><ITEM NAME='abc' id='5'/></FORM></G></ROOT>"));
    CXMLNode root = parser.GetRoot();
    EXPECT_EQ(CXMLParser::FindNodeByTag(root, "item").GetAttr("id"), "1");
    EXPECT_FALSE(CXMLParser::FindNodeByTag(root, ""));
    EXPECT_FALSE(CXMLParser::FindNodeByTag(CXMLNode(), "item"));
    EXPECT_FALSE(CXMLParser::FindNodeByTag(CXMLParser::FindNodeByTag(root, "G"), "ITEM"));  // no grandchildren

    EXPECT_EQ(parser.FindNodeByTagAttr("FORM.ITEM.NAME.abc").GetAttr("id"), "4");
    EXPECT_EQ(parser.FindNodeByTagAttr("G.FORM.ITEM.name.ABC").GetAttr("id"), "5");
    EXPECT_FALSE(parser.FindNodeByTagAttr("form.ITEM.NAME.abc"));  // element names keep their case
    EXPECT_FALSE(parser.FindNodeByTagAttr("NAME.abc"));
    CXMLNode form = CXMLParser::FindNodeByTag(root, "FORM");
    EXPECT_EQ(parser.FindNodeByTagAttr(form, "ITEM.NAME.X").GetAttr("id"), "3");
    EXPECT_EQ(parser.FindNodeByTagAttr(root.GetChildElements()[0], "id.1").GetAttr("id"), "1");
    EXPECT_FALSE(parser.FindNodeByTagAttr(form, "abc"));
    EXPECT_FALSE(parser.FindNodeByTagAttr(CXMLNode(), "ITEM.NAME.x"));
}

TEST_F(XMLParserTest, CreatedNodesAreIndentedAndSaved) {
    CXMLParser parser;
    ASSERT_TRUE(parser.loadXML("<ROOT><SUB/></ROOT>"));
    CXMLNode root = parser.GetRoot();
    CXMLNode sub = root.GetChildElements()[0];
    CXMLNode added = parser.AddToChild(root, "ITEM", "v & w", {{"NAME", kBig5Name}, {"Q", "it's"}});
    EXPECT_EQ(added.GetNextSibling().GetText(), "\n\t");
    parser.AddToChild(sub, "LEAF", "");
    EXPECT_EQ(sub.GetChildren().back().GetText(), "\n\t\t");

    CXMLNode loose;
    ASSERT_TRUE(parser.Add(loose, "LOOSE", "t", {{"A", "1"}}));
    EXPECT_EQ(loose.GetAttr("A"), "1");
    EXPECT_FALSE(CXMLParser::FindNodeByTag(root, "LOOSE"));

    std::string file = m_dir.str() + "/saved.xml";
    ASSERT_TRUE(parser.save(file));
    EXPECT_EQ(m_dir.Read("saved.xml"), "<ROOT><SUB><LEAF/>\n\t\t</SUB><ITEM NAME=\"台積電\" Q=\"it&apos;s\">v &amp; w</ITEM>\n\t</ROOT>");
    CXMLParser again;
    ASSERT_TRUE(again.Open(file));
    CXMLNode item = CXMLParser::FindNodeByTag(again.GetRoot(), "ITEM");
    EXPECT_EQ(item.GetAttr("NAME"), kBig5Name);
    EXPECT_EQ(item.GetAttr("Q"), "it's");
    EXPECT_EQ(item.GetText(), "v & w");

    parser.Del(added);
    EXPECT_FALSE(CXMLParser::FindNodeByTag(root, "ITEM"));
    EXPECT_EQ(added.GetAttr("Q"), "it's");  // a handle to a removed node stays usable
    EXPECT_FALSE(added.GetParent());
}

TEST_F(XMLParserTest, AFailedSaveReportsAndKeepsTheOldFile) {
    CXMLParser parser;
    ASSERT_TRUE(parser.loadXML("<NEW/>"));
    EXPECT_FALSE(parser.save(m_dir.str() + "/missing/folder/a.xml"));
    std::filesystem::create_directories(m_dir.path() / "taken.xml" / "inside");
    EXPECT_FALSE(parser.save(m_dir.str() + "/taken.xml"));  // a folder of that name stays
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.path() / "taken.xml" / "inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 1);  // no temporary left
}

TEST_F(XMLParserTest, SavingABig5FileDeclaresUtf8) {
    CXMLParser parser;
    std::string file = Write("b.xml", "<?xml version=\"1.0\" encoding=\"Big5\"?>\n<A N='" + kBig5Name + "'/>");
    ASSERT_TRUE(parser.Open(file));
    ASSERT_TRUE(parser.save());
    EXPECT_EQ(m_dir.Read("b.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><A N=\"台積電\"/>");
    ASSERT_TRUE(parser.Open(file));
    EXPECT_EQ(parser.GetRoot().GetAttr("N"), kBig5Name);
    // A UTF-8 file's byte-order mark is read over and not written back.
    ASSERT_TRUE(parser.Open(Write("m.xml", "\xEF\xBB\xBF<A N='台積電'/>")));
    ASSERT_TRUE(parser.save());
    EXPECT_EQ(m_dir.Read("m.xml"), "<A N=\"台積電\"/>");
}

}  // namespace
