// The menu tree editor, made by the designer's frame and given the frame as the designer's
// command gives it, on the menu files of an installed-like tree; what it writes is read back by
// the editor itself and by the menu module, as the main client reads it.
#include "FormEditFixture.h"
#include "ModalRun.h"

#include "IZelCmpr.h"
#include "IZelMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Opens the menu tree editor on a small menu file, works its controls and compares both the tree
// it shows and the file it writes. Run makes the dialog through the frame, hands it its values,
// runs it and gives it back; Save adds the press of Ok, and TreeAfterOpening only reads the tree.
// Ok leaves the menu as a compressed twin, which TwinText decodes with the frame's codec and from
// which MenuBar lets the menu module build the client's menu. Each run opens the file anew, so a
// later run shows what an earlier save left on disk.
constexpr int kTree = 6450;
constexpr int kDisplay = 6466;
constexpr int kType = 6463;
constexpr int kCode = 6350;
constexpr int kTabGroup = 6462;
constexpr int kFile = 6464;
constexpr int kName = 6465;
// The 32 grade check boxes have consecutive ids, one for each bit: bit 5 is 7005, bit 31 is 7031.
constexpr int kFirstGrade = 7000;
constexpr int kInsert = 6467;
constexpr int kDelete = 6487;
constexpr int kOk = 6468;

// A parent that also carries a code (only leaves are selected by code), a leaf with attributes
// the editor has no control for, a leaf with MULTI off, a separator, a parent without a type and
// a name that needs escaping.
const char* const kMenu =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ZELMENU>\n"
    "  <NAME>主選單</NAME>\n"
    "  <NODE TYPE=\"FORM\" DISP=\"Y\" GRADE=\"601A0208\" NAME=\"行情\" TRCODE=\"1101\">\n"
    "    <NODE TRCODE=\"1101\" TYPE=\"form\" DISP=\"Y\" GRADE=\"601A0208\" FILE=\"1101.xml\" OPENCNT=\"5\" TABGROUP=\"7\">個股報價</NODE>\n"
    "    <NODE TRCODE=\"1102\" TYPE=\"FORM\" DISP=\"N\" MULTI=\"N\" GRADE=\"80000001\" FILE=\"1102.xml\" HITCOUNT=\"FALSE\">成交明細</NODE>\n"
    "    <NODE TYPE=\"SEP\" DISP=\"Y\" GRADE=\"601A0208\"/>\n"
    "    <NODE TRCODE=\"1103\" TYPE=\"FORM\" DISP=\"Y\" GRADE=\"601A0208\" FILE=\"1103.xml\">技術分析</NODE>\n"
    "  </NODE>\n"
    "  <NODE DISP=\"Y\" GRADE=\"601A0208\" NAME=\"設定\">\n"
    "    <NODE TRCODE=\"9001\" TYPE=\"FUNC\" DISP=\"Y\" GRADE=\"601A0208\" ICON=\"opt.png\">A's &amp; &lt;B&gt;</NODE>\n"
    "  </NODE>\n"
    "</ZELMENU>\n";

// The same menu as the editor writes it.
const char* const kWritten =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<MENU>\r\n"
    "\t<NAME>主選單</NAME>\r\n"
    "\t<NODE DISP='Y' GRADE='601a0208' NAME='行情' TYPE='FORM' TRCODE='1101'>\r\n"
    "\t\t<NODE DISP='Y' GRADE='601a0208' TYPE='FORM' FILE='1101.xml' TRCODE='1101' ICON='' TABGROUP='007' "
    "OPENCNT='5'>個股報價</NODE>\r\n"
    "\t\t<NODE DISP='N' MULTI='N' GRADE='80000001' TYPE='FORM' FILE='1102.xml' TRCODE='1102' ICON='' TABGROUP='' "
    "HITCOUNT='FALSE'>成交明細</NODE>\r\n"
    "\t\t<NODE DISP='Y' GRADE='601a0208' TYPE='SEP' FILE='' TRCODE='' ICON='' TABGROUP=''></NODE>\r\n"
    "\t\t<NODE DISP='Y' GRADE='601a0208' TYPE='FORM' FILE='1103.xml' TRCODE='1103' ICON='' TABGROUP=''>技術分析</NODE>\r\n"
    "\t</NODE>\r\n"
    "\t<NODE DISP='Y' GRADE='601a0208' NAME='設定' TYPE=''>\r\n"
    "\t\t<NODE DISP='Y' GRADE='601a0208' TYPE='FUNC' FILE='' TRCODE='9001' ICON='opt.png' TABGROUP=''>A&apos;s &amp; "
    "&lt;B&gt;</NODE>\r\n"
    "\t</NODE>\r\n"
    "</MENU>\r\n";

class SetLevelTest : public FormEditTest {
protected:
    void SetUp() override {
        FormEditTest::SetUp();
        // A frame with the menu module and the codec: they lie in Bin before it is made.
        for (const char* library : {"libZelMenu.so", "libZelCmpr.so"})
            AddLibrary(std::string(ZEL_BINARY_DIR) + "/Bin/" + library, library);
        // Only the plain file is there at first; a twin appears with the first successful save.
        m_root.Write("Data/ZelMenu.xml", kMenu);
        m_frame = MakeFrame();
        ASSERT_NE(m_frame, nullptr);
        // From here on the prompts counted by the tests are those of the editor.
        m_prompts.prompts.clear();
    }

    // Runs the editor as the designer does: media, frame and the open form's code first.
    ModalRun Run(const std::function<void(QWidget&, QTreeWidget&)>& act, long media = 1, const std::string& code = {},
                 bool withFrame = true) {
        IZelDialog* dialog = m_frame->CreateSetDialog("SetLevel");
        // EXPECT with a return of its own, because ASSERT can only be used in functions that
        // return void.
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return {};
        dialog->SetValueLong("MEDIA", media);
        if (withFrame) dialog->SetValuePtr("ZELMAINFRAME", m_frame.get());
        // All values are set before the run, since the menu file and the entry selected on opening
        // depend on them.
        EXPECT_EQ(dialog->SetValueString("FORMCODE", code), 1);
        const ModalRun run = RunModal(*dialog, [&](QWidget& window) { act(window, Control<QTreeWidget>(window, kTree)); });
        // The dialog is given back once the run is over, so act has to copy out what a test wants
        // to check later; the widgets must not be used after this.
        m_frame->DestroySetDialog("SetLevel", dialog);
        return run;
    }
    // Opens, confirms with Ok and answers whether the dialog closed.
    ModalRun Save(const std::function<void(QWidget&, QTreeWidget&)>& act = {}, long media = 1) {
        return Run(
            [&](QWidget& window, QTreeWidget& tree) {
                // Save may be called without an act, and calling an empty std::function would
                // throw. Ok comes last, so it saves what act left in the tree and the controls.
                if (act) act(window, tree);
                Click(window, kOk);
            },
            media);
    }
    // The tree as labels, two blanks per level.
    static std::string Dump(QTreeWidget& tree) {
        std::string text;
        // A std::function rather than auto, because the lambda calls itself by name for the
        // children.
        const std::function<void(QTreeWidgetItem*, int)> add = [&](QTreeWidgetItem* item, int depth) {
            text += std::string(2 * static_cast<size_t>(depth), ' ') + item->text(0).toStdString() + "\n";
            for (int i = 0; i < item->childCount(); ++i)
                add(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            add(tree.topLevelItem(i), 0);
        return text;
    }
    // The callback presses no button, so the file is only read, and this can be called before and
    // after a save to compare the two.
    std::string TreeAfterOpening(long media = 1) {
        std::string dump;
        Run([&](QWidget&, QTreeWidget& tree) { dump = Dump(tree); }, media);
        return dump;
    }
    // Answers null unless exactly one entry in the whole tree has the label, so a missing or
    // ambiguous label does not lead to the wrong row. _NONE_ can therefore be looked up only while
    // a single entry shows it.
    static QTreeWidgetItem* Find(QTreeWidget& tree, const char* label) {
        const auto found = tree.findItems(QString::fromUtf8(label), Qt::MatchExactly | Qt::MatchRecursive);
        return found.size() == 1 ? found.front() : nullptr;
    }
    static void Click(QWidget& window, int id) { Control<QPushButton>(window, id).click(); }
    static std::string Text(QWidget& window, int id) { return Control<QLineEdit>(window, id).text().toStdString(); }
    static std::string Shown(QWidget& window, int id) { return Control<QComboBox>(window, id).currentText().toStdString(); }
    // Lists the set bits in rising order; a grade of 80000001 gives 0 and 31.
    static std::vector<int> CheckedGrades(QWidget& window) {
        std::vector<int> bits;
        for (int bit = 0; bit < 32; ++bit)
            if (Control<QCheckBox>(window, kFirstGrade + bit).isChecked()) bits.push_back(bit);
        return bits;
    }
    // The text of a compressed twin, through the frame's codec.
    std::string TwinText(const std::string& name) {
        IZelCmpr* codec = m_frame->GetZelCmpr();
        if (!codec) return "no codec";
        // The decoded text is an array the caller has to release, which the unique_ptr does with
        // delete[]. Null counts as unreadable; the failures answer with words, so a failing
        // comparison tells which step went wrong.
        std::unique_ptr<char[]> text(codec->DecodeFile((m_root.path() / "Data" / name).c_str()));
        return text ? text.get() : "unreadable";
    }
    // The main client's menu bar built by the menu module from the Data file (its twin first).
    std::string MenuBar(const std::string& file) {
        QMenuBar bar;
        IZelMenu* menu = m_frame->GetMainMenu();
        if (!menu) return "no menu module";
        // Bits 0 to 29 of the first word are set. The grades in the menu share bits with it:
        // 80000001 has bit 0, 601A0208 has bits 3 and 9 among others.
        const uint32_t rights[4] = {0x3FFFFFFF, 0, 0, 0};
        menu->SetMenu(&bar);
        menu->SetFileName(file);
        menu->SetUserRight(rights, 1);
        // The bar, the file name and the rights have to be in place before the menu is opened into
        // the bar.
        menu->Open();
        std::string text;
        const std::function<void(QWidget*, int)> add = [&](QWidget* owner, int depth) {
            for (QAction* action : owner->actions()) {
                text += std::string(2 * static_cast<size_t>(depth), ' ') +
                        (action->isSeparator() ? "----" : action->text().toStdString()) + "\n";
                if (action->menu()) add(action->menu(), depth + 1);
            }
        };
        add(&bar, 0);
        // The bar ends with this method while the menu module lives on with the frame, so the
        // module must let go of it first.
        menu->SetMenu(nullptr);
        return text;
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(m_root.path() / relative); }
};

TEST_F(SetLevelTest, OpeningSelectsTheScreenOfTheFormAndShowsItsEntry) {
    std::string title, dump;
    std::map<int, std::string> shown;
    std::vector<int> grades;
    Run(
        [&](QWidget& window, QTreeWidget& tree) {
            title = window.windowTitle().toStdString();
            dump = Dump(tree);
            // The parent carries the same code: only entries without children are looked at.
            EXPECT_EQ(tree.currentItem(), Find(tree, "1101 個股報價"));
            // Read before the selection moves on, because the controls show the current entry
            // only.
            for (int id : {kCode, kTabGroup, kFile, kName})
                shown[id] = Text(window, id);
            shown[kDisplay] = Shown(window, kDisplay);
            shown[kType] = Shown(window, kType);
            // Making 1102 current loads its grade, 80000001, into the check boxes.
            tree.setCurrentItem(Find(tree, "1102 成交明細"));
            grades = CheckedGrades(window);
            SaveGalleryWidget("SetLevel", window);
        },
        1, "1101");
    EXPECT_EQ(title, "Dialog");
    // A label is the code and the name, or the name alone without a code. The separator has
    // neither and shows as _NONE_. _ROOT_ stands above the entries though the file has no node for
    // it.
    EXPECT_EQ(dump, "_ROOT_\n"
                    "  1101 行情\n"
                    "    1101 個股報價\n"
                    "    1102 成交明細\n"
                    "    _NONE_\n"
                    "    1103 技術分析\n"
                    "  設定\n"
                    "    9001 A's & <B>\n");
    // The controls show values in the editor's own form: tab group 7 as 007, DISP Y as YES and the
    // type "form" in capitals.
    EXPECT_EQ(shown, (std::map<int, std::string>{{kCode, "1101"},
                                                 {kTabGroup, "007"},
                                                 {kFile, "1101.xml"},
                                                 {kName, "個股報價"},
                                                 {kDisplay, "YES"},
                                                 {kType, "FORM"}}));
    // Bits 0 and 31: "Stock0" and "Reserved".
    EXPECT_EQ(grades, (std::vector<int>{0, 31}));
}

TEST_F(SetLevelTest, WithoutAScreenCodeTheTopItemIsSelectedAndTheControlsAreOff) {
    // No code, an unknown one, and 1101 with a letter behind it: a code has to match as a whole.
    for (const std::string code : {"", "nope", "1101x"}) {
        // Both start with the value that fails, so a callback that does not run cannot let the
        // test pass.
        bool topSelected = false, enabled = true;
        Run(
            [&](QWidget& window, QTreeWidget& tree) {
                topSelected = tree.currentItem() == tree.topLevelItem(0);
                // One enabled control is enough to fail; the text field and the check box of bit 5
                // speak for the two kinds.
                enabled = Control<QLineEdit>(window, kName).isEnabled() || Control<QCheckBox>(window, 7005).isEnabled();
            },
            1, code);
        EXPECT_TRUE(topSelected) << code;
        EXPECT_FALSE(enabled) << code;
    }
}

TEST_F(SetLevelTest, OkWritesTheTwinAndRemovesThePlainFile) {
    // Tree and menu bar are taken from the plain file now, because the save removes it.
    const std::string before = TreeAfterOpening();
    const std::string barBefore = MenuBar("ZelMenu.xml");
    const ModalRun run = Save();
    EXPECT_EQ(run.result, 1);
    EXPECT_FALSE(run.stillOpen);
    EXPECT_TRUE(PromptTexts().empty());
    EXPECT_FALSE(Exists("Data/ZelMenu.xml"));
    // The text is compared as a whole. Some values change their form on the way: the root ZELMENU
    // becomes MENU, grade 601A0208 turns to lower case and tab group 7 becomes 007.
    EXPECT_EQ(TwinText("ZelMenu.fgx"), kWritten);
    // The editor and the menu module read back what they read before.
    EXPECT_EQ(TreeAfterOpening(), before);
    // The plain name is still the one asked for, although only the twin is left on disk.
    EXPECT_EQ(MenuBar("ZelMenu.xml"), barBefore);
    // Without this check two equal failure texts, such as "no menu module" on both sides, would
    // pass the comparison.
    EXPECT_NE(barBefore.find("(1103)"), std::string::npos) << barBefore;
    IZelMenu* menu = m_frame->GetMainMenu();
    ASSERT_TRUE(menu->GetMenuItemByCode("1101") && menu->GetMenuItemByCode("1102"));
    // OPENCNT and HITCOUNT have no control in the editor, so these two values show that such
    // attributes survive a save.
    EXPECT_EQ(menu->GetMenuItemByCode("1101")->m_nOpenCnt, 5);
    EXPECT_EQ(menu->GetMenuItemByCode("1102")->m_bHitCount, 0);
    EXPECT_EQ(menu->GetMenuItemByCode("1101")->m_nTabGrp, 7);
}

TEST_F(SetLevelTest, TheControlsAreStoredIntoTheEntryButItsLabelStaysUntilReadAgain) {
    std::string label;
    Save([&](QWidget& window, QTreeWidget& tree) {
        QTreeWidgetItem* leaf = Find(tree, "1103 技術分析");
        tree.setCurrentItem(leaf);
        // All 32 bits set have to come out as the grade ffffffff, bit 31 included.
        for (int bit = 0; bit < 32; ++bit)
            Control<QCheckBox>(window, kFirstGrade + bit).setChecked(true);
        Control<QLineEdit>(window, kTabGroup).clear();
        Control<QLineEdit>(window, kName).setText(QString::fromUtf8("K線 'A' & B"));
        // Chosen by position: index 5 of the types is written as EXEC, index 2 of the display
        // choices as N.
        Control<QComboBox>(window, kType).setCurrentIndex(5);
        Control<QComboBox>(window, kDisplay).setCurrentIndex(2);
        // Leaving the entry stores the controls into it and coming back loads them again, so the
        // values checked next are the stored ones and not just what was typed.
        tree.setCurrentItem(tree.topLevelItem(0));
        tree.setCurrentItem(leaf);
        label = leaf->text(0).toStdString();
        EXPECT_EQ(Text(window, kName), "K線 'A' & B");
        // The cleared tab group was stored as the number 0, which is shown with three digits.
        EXPECT_EQ(Text(window, kTabGroup), "000");
        EXPECT_EQ(CheckedGrades(window).size(), 32u);
        // A tab group typed is kept as a number.
        Control<QLineEdit>(window, kTabGroup).setText(QStringLiteral("12"));
    });
    EXPECT_EQ(label, "1103 技術分析");
    // The tab group 12 was typed while the entry was still current, so TABGROUP='012' shows that
    // Ok stores the controls too, not only a change of entry.
    EXPECT_NE(TwinText("ZelMenu.fgx")
                  .find("<NODE DISP='N' GRADE='ffffffff' TYPE='EXEC' FILE='1103.xml' TRCODE='1103' ICON='' "
                        "TABGROUP='012'>K線 &apos;A&apos; &amp; B</NODE>"),
              std::string::npos)
        << TwinText("ZelMenu.fgx");
    // A new opening builds the label from the saved name, which the tree did not do while the
    // dialog was open.
    EXPECT_NE(TreeAfterOpening().find("1103 K線 'A' & B\n"), std::string::npos);
}

TEST_F(SetLevelTest, InsertAndDeleteKeysAreTheDialogsInEveryControl) {
    std::string dump;
    Save([&](QWidget& window, QTreeWidget& tree) {
        tree.setCurrentItem(Find(tree, "9001 A's & <B>"));
        auto& name = Control<QLineEdit>(window, kName);
        // Sent to the name field and not to the tree: the dialog has to take the key before the
        // line edit can use it.
        QTest::keyClick(&name, Qt::Key_Insert);
        QTreeWidgetItem* added = tree.currentItem();
        // A failed ASSERT leaves only this lambda; Save then still presses Ok.
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->text(0), QStringLiteral("_NONE_"));
        EXPECT_EQ(added->parent(), Find(tree, "9001 A's & <B>"));
        // A new entry: not displayed, no type, tab group 0, no grade.
        EXPECT_EQ(Shown(window, kDisplay), "NO");
        EXPECT_EQ(Shown(window, kType), "NONE");
        EXPECT_EQ(Text(window, kTabGroup), "000");
        EXPECT_TRUE(CheckedGrades(window).empty());
        EXPECT_EQ(name.text(), QString());
        QTest::keyClick(&name, Qt::Key_Delete); // the entry goes, not a character of the name
        // The separator is labelled _NONE_ as well, so one match means that the new entry is gone
        // and the separator is still there.
        EXPECT_EQ(tree.findItems(QStringLiteral("_NONE_"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
        // After a delete the parent becomes current, and the name field shows the parent's name
        // complete, so the key removed no character from it.
        EXPECT_EQ(tree.currentItem(), Find(tree, "9001 A's & <B>"));
        EXPECT_EQ(name.text(), QStringLiteral("A's & <B>"));
        // Delete on the separator, focus in the tree.
        tree.setCurrentItem(Find(tree, "_NONE_"));
        // The parent tells that this is the separator and not a leftover of the entry inserted
        // before.
        EXPECT_EQ(tree.currentItem()->parent(), Find(tree, "1101 行情"));
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_Delete);
        tree.setCurrentItem(Find(tree, "9001 A's & <B>"));
        Click(window, kInsert);
        // Typed into the new entry without leaving it. The dump still shows _NONE_, while the file
        // already gets Child and 9002.
        Control<QLineEdit>(window, kName).setText(QStringLiteral("Child"));
        Control<QLineEdit>(window, kCode).setText(QStringLiteral("9002"));
        dump = Dump(tree);
    });
    EXPECT_EQ(dump, "_ROOT_\n"
                    "  1101 行情\n"
                    "    1101 個股報價\n"
                    "    1102 成交明細\n"
                    "    1103 技術分析\n"
                    "  設定\n"
                    "    9001 A's & <B>\n"
                    "      _NONE_\n");
    // As a parent the entry is written in another form: its name moves from the element's text
    // into NAME, and FILE and TABGROUP are left out. The child's tab group 0 comes out as an empty
    // TABGROUP.
    const std::string twin = TwinText("ZelMenu.fgx");
    // The leaf that was given a child keeps its code and icon; the child is a new entry.
    EXPECT_NE(twin.find("\t<NODE DISP='Y' GRADE='601a0208' NAME='設定' TYPE=''>\r\n"
                        "\t\t<NODE DISP='Y' GRADE='601a0208' NAME='A&apos;s &amp; &lt;B&gt;' TYPE='FUNC' "
                        "TRCODE='9001' ICON='opt.png'>\r\n"
                        "\t\t\t<NODE DISP='N' GRADE='00000000' TYPE='' FILE='' TRCODE='9002' ICON='' "
                        "TABGROUP=''>Child</NODE>\r\n"
                        "\t\t</NODE>\r\n"),
              std::string::npos)
        << twin;
    // The separator deleted with the focus in the tree was the only one, so the file must not have
    // one left.
    EXPECT_EQ(twin.find("TYPE='SEP'"), std::string::npos);
}

TEST_F(SetLevelTest, DeletingTheTopItemEmptiesTheTree) {
    bool enabled = true;
    Save([&](QWidget& window, QTreeWidget& tree) {
        // The top item is _ROOT_, which holds all entries, so deleting it takes the whole menu
        // with it.
        tree.setCurrentItem(tree.topLevelItem(0));
        Click(window, kDelete);
        EXPECT_EQ(tree.topLevelItemCount(), 0);
        enabled = Control<QLineEdit>(window, kName).isEnabled();
        Click(window, kInsert); // nothing selected: nothing to insert under
        EXPECT_EQ(tree.topLevelItemCount(), 0);
    });
    EXPECT_FALSE(enabled);
    // An emptied tree is still saved. The menu's NAME stays because it belongs to the file and not
    // to an entry.
    EXPECT_EQ(TwinText("ZelMenu.fgx"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MENU>\r\n\t<NAME>主選單</NAME>\r\n</MENU>\r\n");
}

TEST_F(SetLevelTest, MediaTwoReadsAndWritesTheSecondMenuFile) {
    m_root.Write("Data/ZelMenuDKS.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MENU><NAME>DKS</NAME>"
                                        "<NODE TRCODE='2001' TYPE='FORM' DISP='Y' GRADE='1'>DKS screen</NODE></MENU>");
    // Media 2 picks the other file, so none of the entries of the first menu may show up.
    EXPECT_EQ(TreeAfterOpening(2), "_ROOT_\n  2001 DKS screen\n");
    Save({}, 2);
    EXPECT_FALSE(Exists("Data/ZelMenuDKS.xml"));
    EXPECT_NE(TwinText("ZelMenuDKS.fgx").find("<NAME>DKS</NAME>"), std::string::npos);
    // The first menu is untouched: its plain file holds the same text and no twin was made for it.
    EXPECT_EQ(m_root.Read("Data/ZelMenu.xml"), kMenu);
    EXPECT_FALSE(Exists("Data/ZelMenu.fgx"));
}

TEST_F(SetLevelTest, WithoutACodecThePlainFileStaysAndTheUserIsToldWhy) {
    // No frame given.
    ModalRun run = Run([](QWidget& window, QTreeWidget&) { Click(window, kOk); }, 1, {}, false);
    // A save that fails keeps the dialog open, so the edits are still there.
    EXPECT_TRUE(run.stillOpen);
    // Asserted, because the next check reads the first prompt.
    ASSERT_EQ(PromptTexts().size(), 1u);
    EXPECT_NE(PromptTexts()[0].find("ZelCmpr"), std::string::npos);
    // A frame whose codec cannot be loaded.
    RemoveLibrary("libZelCmpr.so");
    // Cleared so that the single prompt expected below can only come from the second run.
    m_prompts.prompts.clear();
    run = Run([](QWidget& window, QTreeWidget&) { Click(window, kOk); });
    EXPECT_TRUE(run.stillOpen);
    EXPECT_EQ(PromptTexts().size(), 1u);
    EXPECT_EQ(m_root.Read("Data/ZelMenu.xml"), kMenu);
    EXPECT_FALSE(Exists("Data/ZelMenu.fgx"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_root.path() / "Data"),
                            std::filesystem::directory_iterator()),
              4); // the three shipped files and the menu: no temporary file left
}

TEST_F(SetLevelTest, AMissingMenuFileLeavesTheTreeEmptyAndOkSavesNothing) {
    std::filesystem::remove(m_root.path() / "Data/ZelMenu.xml");
    // The path is put together as the prompts show it, from the data folder of the environment.
    const std::string path = CEnvMgr::GetDataDir() + "/ZelMenu.xml";
    int items = -1;
    const ModalRun run = Run([&](QWidget& window, QTreeWidget& tree) {
        items = tree.topLevelItemCount();
        // Checked inside the run, where the two prompts come from opening. They are then cleared,
        // so the one counted at the end belongs to Ok.
        EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"file not found : " + path, path + "File open error"}));
        m_prompts.prompts.clear();
        Click(window, kOk);
    });
    EXPECT_EQ(items, 0);
    // Unlike a tree emptied by hand, which is saved, a menu that could not be read is not written:
    // Ok prompts, the dialog stays open and neither file appears.
    EXPECT_TRUE(run.stillOpen);
    EXPECT_EQ(PromptTexts().size(), 1u);
    EXPECT_FALSE(Exists("Data/ZelMenu.fgx"));
    EXPECT_FALSE(Exists("Data/ZelMenu.xml"));
}

} // namespace
