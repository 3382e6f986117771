// The indicator tree file as the dialog and the tree control read it: groups and bare groups,
// icons, the remembered selection, the search walk and its rules, ANAL lists, and the
// dialog's write-back of open groups and selection.
#include "MorrChart/indextree/ChartIndexTreeFile.h"

#include "IndexTreeFixtures.h"

#include <QImage>

namespace {

// A 16 x 16 bitmap of one colour.
void WriteBitmap(const std::filesystem::path& file, QColor colour) {
    std::filesystem::create_directories(file.parent_path());
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
}

const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<CHARTINDEXTREE>
	<IMG CX="16" CY="16" BASEDIR="Tree">
		<ITEM TYPE="G">group.bmp</ITEM>
		<ITEM TYPE="MISSING">missing.bmp</ITEM>
		<ITEM TYPE="I">index.bmp</ITEM>
	</IMG>
	<GROUP TEXT="價格" EXPAND="Y" TYPE="G">
		<INDEX ANAL="k線圖" TYPE="I">K線圖</INDEX>
		<INDEX ANAL="Ma" TYPE="I">Ma</INDEX>
	</GROUP>
	<GROUP TEXT="擺盪" EXPAND="y" TYPE="G">
		<GROUP>
			<INDEX ANAL="RSI" TYPE="I">RSI</INDEX>
			<INDEX ANAL="Unknown">Ma</INDEX>
		</GROUP>
		<INDEX>no name</INDEX>
		<INDEX ANAL="MACD" TYPE="NONE">macd</INDEX>
	</GROUP>
	<GROUP TEXT="其他" EXPAND="N" TYPE="MISSING">
		<INDEX ANAL="Ma">Ma</INDEX>
	</GROUP>
	<SELECT>
		<NODE>Ma</NODE>
		<SEQ>2</SEQ>
	</SELECT>
</CHARTINDEXTREE>
)";

struct TreeFile : InstallationTest {
    TreeFile() {
        WriteBitmap(root.path() / "Image/Tree/group.bmp", Qt::yellow);
        WriteBitmap(root.path() / "Image/Tree/index.bmp", Qt::blue);
    }
    bool Read(const std::string& text, bool split = false) {
        WriteData("ChartIndexTree.xml", text);
        file = std::make_unique<CChartIndexTreeFile>(split);
        return file->Read(Data("ChartIndexTree.xml"), &tree);
    }
    QTreeWidgetItem* Item(const char* label, int occurrence = 0) {
        return Find(tree, QString::fromUtf8(label), occurrence);
    }
    RegistryOf registry{{"Ma", "RSI", "MACD"}};
    QTreeWidget tree;
    std::unique_ptr<CChartIndexTreeFile> file;
};

TEST_F(TreeFile, GroupsIndicatorsIconsAndTheRememberedSelection) {
    // Registry names are engine text; the file's are converted from UTF-8.
    registry.Add(Ansi("K線圖"));
    ASSERT_TRUE(Read(kTree));
    // The bare GROUP makes no item: its indicators stand in its parent; an INDEX without ANAL
    // makes nothing.
    EXPECT_EQ(Outline(tree), (std::vector<std::string>{"價格", "  K線圖", "  Ma", "擺盪", "  RSI", "  Ma",
                                                        "  macd", "其他", "  Ma"}));
    EXPECT_TRUE(Item("價格")->isExpanded());
    EXPECT_FALSE(Item("擺盪")->isExpanded()) << "a lower-case y is closed";

    // ANAL is looked up upper-cased; an unknown name leaves the item without a definition.
    EXPECT_EQ(CChartIndexTreeFile::Definitions(Item("K線圖")), CIndexList{RegistryOf::Get(Ansi("K線圖"))});
    EXPECT_EQ(CChartIndexTreeFile::Definitions(Item("Ma")), CIndexList{RegistryOf::Get("MA")});
    EXPECT_EQ(CChartIndexTreeFile::Definitions(Item("Ma", 1)), CIndexList{nullptr});
    EXPECT_TRUE(CChartIndexTreeFile::Definitions(Item("價格")).empty());
    EXPECT_TRUE(CChartIndexTreeFile::IsIndex(Item("Ma")));
    EXPECT_FALSE(CChartIndexTreeFile::IsIndex(Item("價格")));

    // The missing bitmap holds its place: the type after it keeps image 2; unknown types get 0.
    EXPECT_EQ(file->GetImageCount(), 3);
    EXPECT_EQ(CChartIndexTreeFile::Image(Item("價格")), 0);
    EXPECT_EQ(CChartIndexTreeFile::Image(Item("RSI")), 2);
    EXPECT_EQ(CChartIndexTreeFile::Image(Item("macd")), 0);
    EXPECT_EQ(CChartIndexTreeFile::Image(Item("其他")), 1);
    EXPECT_EQ(Item("RSI")->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(Item("其他")->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8).alpha(), 0);

    // NODE Ma, SEQ 2: the third Ma of the walk, inside a closed group (which opens for it).
    EXPECT_EQ(tree.currentItem(), Item("Ma", 2));
    EXPECT_TRUE(Item("其他")->isExpanded());
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST_F(TreeFile, SelectionNeedsBothNodeAndSeqAndIconsNeedTheirTableFirst) {
    const struct {
        const char* name;
        const char* select;
    } cases[] = {
        {"no SEQ", "<SELECT><NODE>Ma</NODE></SELECT>"},
        {"no NODE", "<SELECT><SEQ>0</SEQ></SELECT>"},
        {"no match", "<SELECT><NODE>KD</NODE><SEQ>0</SEQ></SELECT>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.clear();
        ASSERT_TRUE(Read(std::string("<CHARTINDEXTREE><GROUP TEXT=\"A\" TYPE=\"I\"><INDEX ANAL=\"Ma\" TYPE=\"I\">Ma"
                                     "</INDEX></GROUP><IMG CX=\"16\" CY=\"16\" BASEDIR=\"Tree\"><ITEM TYPE=\"G\">"
                                     "group.bmp</ITEM><ITEM TYPE=\"I\">index.bmp</ITEM></IMG>") +
                         c.select + "</CHARTINDEXTREE>"));
        EXPECT_EQ(tree.currentItem(), nullptr);
        // The icon table came after the items: every item shows image 0.
        EXPECT_EQ(CChartIndexTreeFile::Image(Item("Ma")), 0);
        EXPECT_EQ(Item("Ma")->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::yellow));
    }
}

TEST_F(TreeFile, RootNamesAndUnreadableFiles) {
    ASSERT_TRUE(Read("<chartindextree><INDEX ANAL=\"Ma\">Ma</INDEX></chartindextree>"));
    EXPECT_EQ(Outline(tree), std::vector<std::string>{"Ma"}) << "a top-level INDEX and a lower-case root";

    tree.clear();
    ASSERT_TRUE(Read("<INDEXTREE><INDEX ANAL=\"Ma\">Ma</INDEX></INDEXTREE>"));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_TRUE(prompts.prompts.empty()) << "another root is quietly empty";

    EXPECT_FALSE(Read("<CHARTINDEXTREE><GROUP>"));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(prompts.prompts.size(), 1u) << "a broken file is reported";
    EXPECT_FALSE(file->UpdateXML(Data("ChartIndexTree.xml"))) << "and never written";
    EXPECT_EQ(ReadFile(Data("ChartIndexTree.xml")), "<CHARTINDEXTREE><GROUP>");
}

TEST_F(TreeFile, SearchRulesWalkInPreOrderAcrossClosedGroups) {
    ASSERT_TRUE(Read(kTree));
    const struct {
        const char* text;
        int occurrence;
        int rule;
        const char* label; // null: no match, the selection stays
        int which;
    } cases[] = {
        {"Ma", 0, CChartIndexTreeFile::kExact, "Ma", 0},
        {"Ma", 2, CChartIndexTreeFile::kExact, "Ma", 2},
        {"Ma", 3, CChartIndexTreeFile::kExact, nullptr, 0},
        {"ma", 0, CChartIndexTreeFile::kExact, nullptr, 0},
        {"m", 0, CChartIndexTreeFile::kPrefix, "macd", 0},
        {"M", 1, CChartIndexTreeFile::kPrefix, "Ma", 1},
        {"MACD", 0, CChartIndexTreeFile::kNoCase, "macd", 0},
        {"MA", 0, CChartIndexTreeFile::kNoCase, "Ma", 0},
        {"ma", 2, CChartIndexTreeFile::kNoCasePrefix, "macd", 0},
        {"ma", -4, CChartIndexTreeFile::kNoCasePrefix, "Ma", 0},
        {"Ma", 0, 4, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.occurrence) + " rule " + std::to_string(c.rule));
        tree.setCurrentItem(Item("價格"));
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            tree.topLevelItem(i)->setExpanded(false);
        const bool found = file->Search(c.text, c.occurrence, c.rule);
        EXPECT_EQ(found, c.label != nullptr);
        EXPECT_EQ(tree.currentItem(), c.label ? Item(c.label, c.which) : Item("價格"));
        if (c.label) {
            EXPECT_TRUE(tree.currentItem()->parent()->isExpanded()) << "a found item is shown";
        }
    }
}

TEST_F(TreeFile, NamesListsOfTheTreeControlLeaveTheRegistryAsItWas) {
    const size_t filed = CZelChartData::m_mapAnalProp.size();
    ASSERT_TRUE(Read("<CHARTINDEXTREE><INDEX ANAL=\"MA,RSI&#10;KD&#9;macd\">A</INDEX>"
                     "<INDEX ANAL=\"MA, RSI\">B</INDEX><INDEX ANAL=\",,\">C</INDEX></CHARTINDEXTREE>",
                     true));
    // KD is not filed: left out. A blank after a comma belongs to the next name, which is unknown.
    EXPECT_EQ(CChartIndexTreeFile::Definitions(Item("A")),
              (CIndexList{RegistryOf::Get("MA"), RegistryOf::Get("RSI"), RegistryOf::Get("MACD")}));
    EXPECT_EQ(CChartIndexTreeFile::Definitions(Item("B")), CIndexList{RegistryOf::Get("MA")});
    EXPECT_TRUE(CChartIndexTreeFile::Definitions(Item("C")).empty());
    EXPECT_EQ(CZelChartData::m_mapAnalProp.size(), filed);
}

TEST_F(TreeFile, WriteBackKeepsEachGroupsOwnStateAndTheSelectionsOccurrence) {
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- kept -->
<CHARTINDEXTREE>
	<INDEX ANAL="Ma">Ma</INDEX>
	<GROUP>
		<GROUP TEXT="A" EXPAND="y">
			<INDEX ANAL="Ma">Ma</INDEX>
		</GROUP>
	</GROUP>
	<GROUP TEXT="B" EXPAND="N">
		<INDEX ANAL="RSI">RSI</INDEX>
	</GROUP>
	<GROUP TEXT="C">
		<INDEX ANAL="Ma">Ma</INDEX>
	</GROUP>
	<SELECT>
		<NODE>RSI</NODE>
		<SEQ>0</SEQ>
	</SELECT>
	<SELECT>
		<NODE>RSI</NODE>
	</SELECT>
</CHARTINDEXTREE>
)";
    ASSERT_TRUE(Read(text));
    EXPECT_TRUE(Item("B")->isExpanded()) << "opened by the remembered selection";
    Item("B")->setExpanded(false);
    Item("C")->setExpanded(true);
    tree.setCurrentItem(Item("Ma", 2));
    ASSERT_TRUE(file->UpdateXML(Data("ChartIndexTree.xml")));
    EXPECT_EQ(file->GetSelNode(), "Ma");
    EXPECT_EQ(file->GetSelSeq(), 2);
    // The top-level INDEX and the bare GROUP do not shift the groups' states; a GROUP without
    // EXPAND gets none; a SELECT without SEQ takes only the NODE.
    // (The XML layer writes without the layout white space.)
    EXPECT_EQ(ReadFile(Data("ChartIndexTree.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- kept --><CHARTINDEXTREE><INDEX ANAL=\"Ma\">Ma</INDEX>"
              "<GROUP><GROUP TEXT=\"A\" EXPAND=\"N\"><INDEX ANAL=\"Ma\">Ma</INDEX></GROUP></GROUP>"
              "<GROUP TEXT=\"B\" EXPAND=\"N\"><INDEX ANAL=\"RSI\">RSI</INDEX></GROUP>"
              "<GROUP TEXT=\"C\"><INDEX ANAL=\"Ma\">Ma</INDEX></GROUP>"
              "<SELECT><NODE>Ma</NODE><SEQ>2</SEQ></SELECT><SELECT><NODE>Ma</NODE></SELECT></CHARTINDEXTREE>");

    // Nothing selected: the node is emptied and the occurrence kept.
    tree.setCurrentItem(nullptr);
    ASSERT_TRUE(file->UpdateXML(Data("ChartIndexTree.xml")));
    EXPECT_EQ(file->GetSelNode(), "");
    EXPECT_EQ(file->GetSelSeq(), 2);
}

} // namespace
