// The strategy editor on a data tree with a shipped (packed) and a user strategy: the tree, the
// files it saves, renames and deletes, the label edit's gate, the check of the formulas, the
// function catalogue, the grids, its keys, help, and putting the strategy on a real chart pane.
#include "ZelMiscDlg/strategy/SysTradeSetDlg.h"

#include "ChartDialogFixture.h"

#include "FgxFormat.h"
#include "MorrChart/analysis/StrategyCheck.h"
#include "MorrChart/core/MoObjectType.h"
#include "MorrChart/graphs/indicators/GraphSysTrade.h"
#include "MorrChart/tools/orders/ChartOrderInfo.h"
#include "ZelAnalData/SysTradeProp.h"
#include "ZelCommon/system/ShellOpen.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelMiscDlg/base/ColListBox.h"
#include "ZelMiscDlg/base/ColorRichEdit.h"
#include "ZelMiscDlg/strategy/FuncCatalog.h"

#include <Python.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <sstream>

namespace fs = std::filesystem;

namespace {

const auto* const kInstallation = ::testing::AddGlobalTestEnvironment(new ChartDialogTree);

enum : int {
    kTree = 21192, kFunctions = 21193, kFormula = 21194, kTabs = 21191, kResult = 21200, kArgs = 21196,
    kStops = 21195, kName = 21199, kSave = 21190, kDelete = 21276, kCompile = 21197, kHelp = 21280,
    kConfirm = 32769, kCancel = 2,
};

std::string Strategy(const std::string& arg1, const std::string& buy, const std::string& sell = "c > o") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SYSTEM><ARG>"
           "<NODE TEXT='" + arg1 + "' ARG='5' MIN='3' MAX='20' STEP='1'/>"
           "<NODE TEXT='Long' ARG='20' MIN='10' MAX='60' STEP='5'/>"
           "<NODE TEXT='Arg3' ARG='0' MIN='0' MAX='0' STEP='0'/><NODE TEXT='Arg4' ARG='0' MIN='0' MAX='0' STEP='0'/>"
           "<NODE TEXT='Arg5' ARG='0' MIN='0' MAX='0' STEP='0'/></ARG>"
           "<PYTHONBUY><![CDATA[" + buy + "]]></PYTHONBUY><PYTHONBUYSETT><![CDATA[c < o]]></PYTHONBUYSETT>"
           "<PYTHONSELL><![CDATA[" + sell + "]]></PYTHONSELL><PYTHONSELLSETT><![CDATA[c < o]]></PYTHONSELLSETT>"
           "<NOTE><![CDATA[a note]]></NOTE><STOPLOSS>"
           "<NODE USE='1' DVALUE='0.50' NVALUE='0' PERIOD='5'/><NODE USE='0' DVALUE='3.00' NVALUE='1' PERIOD='0'/>"
           "<NODE USE='0' DVALUE='0.00' NVALUE='0' PERIOD='0'/><NODE USE='0' DVALUE='0.00' NVALUE='0' PERIOD='0'/>"
           "</STOPLOSS></SYSTEM>\n";
}

CSysTradeProp ReadStrategy(const fs::path& file) {
    CSysTradeProp strategy;
    CXMLParser parser;
    EXPECT_TRUE(parser.OpenNoPrefer(file.string(), false)) << file;
    strategy.ReadXML(parser.GetRoot());
    return strategy;
}

// What the editor shows and holds, found by control number.
struct Editor {
    QWidget& window;
    QTreeWidget* Tree() const { return window.findChild<QTreeWidget*>(QString::number(kTree)); }
    QTreeWidget* Functions() const { return window.findChild<QTreeWidget*>(QString::number(kFunctions)); }
    CColorRichEdit* Formula() const { return window.findChild<CColorRichEdit*>(QString::number(kFormula)); }
    QTabBar* Tabs() const { return window.findChild<QTabBar*>(QString::number(kTabs)); }
    QString Result() const { return window.findChild<QPlainTextEdit*>(QString::number(kResult))->toPlainText(); }
    CColListBox* Grid(int id) const { return window.findChild<CColListBox*>(QString::number(id)); }
    QLineEdit* Name() const { return window.findChild<QLineEdit*>(QString::number(kName)); }
    void Click(int id) const { window.findChild<QPushButton*>(QString::number(id))->click(); }
    // The items under a branch, as shown.
    QStringList Branch(int top) const {
        QStringList names;
        QTreeWidgetItem* branch = Tree()->topLevelItem(top);
        for (int i = 0; branch && i < branch->childCount(); ++i) names << branch->child(i)->text(0);
        return names;
    }
    QTreeWidgetItem* Item(int top, const QString& text) const {
        QTreeWidgetItem* branch = Tree()->topLevelItem(top);
        for (int i = 0; branch && i < branch->childCount(); ++i)
            if (branch->child(i)->text(0) == text) return branch->child(i);
        return nullptr;
    }
    // The label edit field, while one is open.
    QLineEdit* LabelEdit() const {
        for (QLineEdit* edit : Tree()->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }
};

struct StrategyEditor : ChartDialogTest {
    StrategyEditor() {
        fs::remove_all(Root() / "Data/SystemTrading");
        fs::remove_all(Root() / "Data/UserDef");
        fs::create_directories(Root() / "Data/SystemTrading/Strategy");
        fs::create_directories(UserDir());
        // The shipped strategies are read through the codec, from Bin as in an installation.
        const fs::path codec = Root() / "Bin/libZelCmpr.so";
        if (!fs::exists(codec)) fs::create_symlink(fs::path(ZEL_BINARY_DIR) / "Bin/libZelCmpr.so", codec);
        std::string packed;
        EXPECT_TRUE(CFgxFormat::Pack(Strategy("Short", "crossover(ma(c, Short), ma(c, Long))"), 0, packed));
        ChartDialogTree::root->Write("Data/SystemTrading/Strategy/MaCross.fgx", packed);
        WriteUser("Mine", Strategy("Fast", "c > ma(c, Fast)"));
        for (const char* file : {"Indicator", "CandlePattern1", "CandlePattern2", "CandlePattern3", "CandlePattern4",
                                 "dataop"})
            WriteData(std::string("SystemTrading/") + file + ".xml", "<LIST><NODE NAME='x'/></LIST>");
        WriteUser("Alpha", Strategy("Fast", "c > o"));
        ChartDialogTree::root->Write("Image/Chart/SystemTrading/SysTrade.bmp",
                                     Installed("Image/Chart/SystemTrading/SysTrade.bmp"));
    }
    ~StrategyEditor() override { fs::remove_all(Root() / "Data/UserDef"); }

    static std::string Installed(const std::string& file) {
        return ReadFile(fs::path(ZEL_SOURCE_DIR) / "installation" / file);
    }

    static fs::path Root() { return ChartDialogTree::root->path(); }
    static fs::path UserDir() { return Root() / "Data/UserDef/SystemTrading/Strategy"; }
    static void WriteUser(const std::string& name, const std::string& text) {
        ChartDialogTree::root->Write("Data/UserDef/SystemTrading/Strategy/" + name + ".xml", text);
    }

    // Runs the editor as its callers do (the pane, the strategy and the order info, each when
    // given); inside runs in its loop and must end it.
    int Run(std::function<void(Editor&)> inside, CSubFrame* pane = nullptr, CSysTradeProp* strategy = nullptr,
            CChartOrderInfo* order = nullptr, int limitMs = 2000) {
        IZelDialog* dialog = form.frame.CreateRunDialog("SysTradeSetDlg");
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return 0;
        dynamic_cast<CSysTradeSetDlg&>(*dialog).SetCompileLimit(limitMs);
        if (pane) dialog->SetValuePtr("SUBFRAME", pane);
        if (strategy) dialog->SetValuePtr("SYSTRADEPROP", strategy);
        if (order) dialog->SetValuePtr("ORDERINFO", order);
        const int result = RunModal(*dialog, [&](QWidget& window) {
            Editor editor{window};
            inside(editor);
            if (window.isVisible()) editor.Click(kCancel);
        });
        form.frame.DestroyRunDialog("SysTradeSetDlg", dialog);
        return result;
    }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> texts;
        for (const auto& entry : prompts.prompts) texts.push_back(CUtilLib::ANSItoUTF8(entry.text));
        return texts;
    }
    static void RunEvents() { Wait(0); }
    static void Wait(int ms) {
        QElapsedTimer timer;
        timer.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (timer.elapsed() < ms);
    }
    CGraphSysTrade* SysTradeGraph() const {
        for (int f = 0; f < sheet->GetFrameCnt(); ++f)
            for (int g = 0; g < sheet->GetFrame(f)->GetGraphCnt(); ++g)
                if (CGraphBase* graph = sheet->GetFrame(f)->GetGraphByInsertOrder(g);
                    graph->GetType() == MO_TYPE_GRAPH_SYSTRADE)
                    return dynamic_cast<CGraphSysTrade*>(graph);
        return nullptr;
    }
};

TEST_F(StrategyEditor, TreeListsBothBranchesAndSaveWritesWhatReadsBackEqual) {
    Run([&](Editor& editor) {
        ASSERT_EQ(editor.Tree()->topLevelItemCount(), 2);
        EXPECT_EQ(editor.Tree()->topLevelItem(0)->text(0), "Brelmont");
        EXPECT_EQ(editor.Branch(0), QStringList{"MaCross"});
        EXPECT_EQ(editor.Branch(1), (QStringList{"Alpha", "Mine"}));

        // A shipped strategy is read from its packed file and cannot be edited.
        editor.Tree()->setCurrentItem(editor.Item(0, "MaCross"));
        EXPECT_EQ(editor.Formula()->toPlainText(), "crossover(ma(c, Short), ma(c, Long))");
        EXPECT_TRUE(editor.Formula()->isReadOnly());

        editor.Tree()->setCurrentItem(editor.Item(1, "Mine"));
        EXPECT_FALSE(editor.Formula()->isReadOnly());
        EXPECT_EQ(editor.Name()->text(), "Mine");
        editor.Formula()->setPlainText("c > ma(c, Fast) + 1");
        editor.Grid(kArgs)->SetTextEdit(1, 2, "8");
        editor.Grid(kStops)->SetTextCombo(2, 1, "Y");
        editor.Name()->setText("Saved");
        editor.Click(kSave);
        // The shipped strategy left by the selection was saved as the user's own copy.
        EXPECT_EQ(editor.Branch(1), (QStringList{"Alpha", "MaCross", "Mine", "Saved"}));
        EXPECT_EQ(editor.Tree()->currentItem()->text(0), "Saved");
    });
    ASSERT_TRUE(fs::exists(UserDir() / "Saved.xml"));
    const CSysTradeProp saved = ReadStrategy(UserDir() / "Saved.xml");
    EXPECT_EQ(saved.m_strBuy, "c > ma(c, Fast) + 1");
    EXPECT_EQ(saved.m_strSell, "c > o");
    EXPECT_EQ(saved.m_strNote, "a note");
    EXPECT_EQ(saved.m_strArgName[0], "Fast");
    EXPECT_EQ(saved.m_nArgValue[0], 8);
    EXPECT_EQ(saved.m_nArgMax[1], 60);
    EXPECT_EQ(saved.m_nStopUse[1], 1);
    EXPECT_DOUBLE_EQ(saved.m_dStopValue[0], 0.5);
    EXPECT_EQ(saved.m_nStopPeriod[0], 5);
    EXPECT_EQ(saved.m_nStopNValue[1], 1);
    // "Mine" was saved unchanged when the selection left it, and the shipped file is untouched.
    EXPECT_EQ(ReadStrategy(UserDir() / "Mine.xml").m_strBuy, "c > ma(c, Fast)");
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(StrategyEditor, NamesThatLeaveTheFolderAreRefusedAndNothingIsWritten) {
    for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string("a\\b"), std::string(".."),
                                    std::string("a\tb"), std::string(101, 'a')}) {
        SCOPED_TRACE(name);
        prompts.prompts.clear();
        Run([&](Editor& editor) {
            editor.Formula()->setPlainText("c > o");
            editor.Name()->setText(QString::fromStdString(name));
            editor.Click(kSave);
        });
        ASSERT_EQ(Prompts().size(), 1u) << testing::PrintToString(Prompts());
        EXPECT_NE(Prompts()[0].find("100"), std::string::npos) << Prompts()[0];
    }
    EXPECT_FALSE(fs::exists(Root() / "Data/UserDef/SystemTrading/x.xml"));
    EXPECT_FALSE(fs::exists(UserDir() / "a"));
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Root() / "Data/UserDef")) files.push_back(entry.path().filename());
    EXPECT_EQ(files.size(), 4u) << "SystemTrading, Strategy, Alpha.xml and Mine.xml only";
}

TEST_F(StrategyEditor, RenameMovesTheFileAndTheLoadedNameOrFailsOntoAnExistingName) {
    Run([&](Editor& editor) {
        editor.Tree()->setCurrentItem(editor.Item(1, "Mine"));
        editor.Tree()->setFocus();
        QTest::keyClick(editor.Tree(), Qt::Key_Return);
        QLineEdit* label = editor.LabelEdit();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Mine");
        label->setText("Alpha");
        QTest::keyClick(label, Qt::Key_Return);
        RunEvents();
        EXPECT_EQ(Prompts(), std::vector<std::string>{"Cannot change system name.!!"});
        EXPECT_EQ(editor.Branch(1), (QStringList{"Alpha", "Mine"}));
        EXPECT_TRUE(editor.window.isVisible()) << "Enter in the label edit closes nothing";

        QTest::keyClick(editor.Tree(), Qt::Key_Return);
        ASSERT_NE(editor.LabelEdit(), nullptr);
        editor.LabelEdit()->setText("Zeta");
        QTest::keyClick(editor.LabelEdit(), Qt::Key_Return);
        RunEvents();
        EXPECT_EQ(editor.Branch(1), (QStringList{"Alpha", "Zeta"}));
        EXPECT_EQ(editor.Name()->text(), "Zeta");
        // Leaving the renamed strategy saves it under its new name only.
        editor.Tree()->setCurrentItem(editor.Item(1, "Alpha"));
    });
    EXPECT_TRUE(fs::exists(UserDir() / "Zeta.xml"));
    EXPECT_FALSE(fs::exists(UserDir() / "Mine.xml"));
    EXPECT_TRUE(fs::exists(UserDir() / "Alpha.xml"));
}

TEST_F(StrategyEditor, LabelEditStartsOnlyOnAStillPressOnTheSelectedUserStrategy) {
    Run([&](Editor& editor) {
        QWidget* viewport = editor.Tree()->viewport();
        const auto centre = [&](QTreeWidgetItem* item) { return editor.Tree()->visualItemRect(item).center(); };
        const int settle = QApplication::doubleClickInterval() + 100;

        // Shipped: neither Enter nor a press on the selected item opens an edit.
        QTreeWidgetItem* shipped = editor.Item(0, "MaCross");
        editor.Tree()->setCurrentItem(shipped);
        QTest::keyClick(editor.Tree(), Qt::Key_Return);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(shipped));
        Wait(settle);
        EXPECT_EQ(editor.LabelEdit(), nullptr);

        // The first press only selects; a press then a move on the selected item starts nothing.
        QTreeWidgetItem* mine = editor.Item(1, "Mine");
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(mine));
        Wait(settle);
        EXPECT_EQ(editor.Tree()->currentItem(), mine);
        EXPECT_EQ(editor.LabelEdit(), nullptr);
        QTest::mousePress(viewport, Qt::LeftButton, {}, centre(mine));
        QTest::mouseMove(viewport, centre(mine) + QPoint(4, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(mine));
        Wait(settle);
        EXPECT_EQ(editor.LabelEdit(), nullptr);

        // A still press on it does.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(mine));
        Wait(settle);
        ASSERT_NE(editor.LabelEdit(), nullptr);
        QTest::keyClick(editor.LabelEdit(), Qt::Key_Escape);
        EXPECT_TRUE(editor.window.isVisible()) << "Esc ends the edit only";
        EXPECT_EQ(editor.Branch(1), (QStringList{"Alpha", "Mine"}));
    });
    EXPECT_TRUE(Prompts().empty());
}

// What other modules reach through the exported operations: the strategy written and read
// back, the tree's drag calls that move nothing, and the posted label edit.
TEST_F(StrategyEditor, ExportedCallsWriteAndReadTheStrategyAndLeaveTheTreeAsItWas) {
    Run([&](Editor& editor) {
        auto& dialog = dynamic_cast<CSysTradeSetDlg&>(editor.window);
        editor.Tree()->setCurrentItem(editor.Item(1, "Mine"));
        std::ostringstream written;
        dialog.WriteXML(written);
        // Read over another strategy, it shows and writes as it was written.
        editor.Tree()->setCurrentItem(editor.Item(1, "Alpha"));
        ASSERT_EQ(editor.Formula()->toPlainText(), "c > o");
        CXMLParser parser;
        ASSERT_TRUE(parser.loadXML(written.str()));
        dialog.ReadXML(parser.GetRoot());
        EXPECT_EQ(editor.Formula()->toPlainText(), "c > ma(c, Fast)");
        std::ostringstream again;
        dialog.WriteXML(again);
        EXPECT_EQ(again.str(), written.str());

        QTreeWidgetItem* current = editor.Tree()->currentItem();
        const QStringList shipped = editor.Branch(0);
        const QStringList user = editor.Branch(1);
        EXPECT_EQ(dialog.DragStartTree(), 1);
        EXPECT_EQ(dialog.DragTree(), 1);
        EXPECT_EQ(dialog.DragEndTree(), 1);
        EXPECT_EQ(editor.Tree()->currentItem(), current);
        EXPECT_EQ(editor.Branch(0), shipped);
        EXPECT_EQ(editor.Branch(1), user);

        // The label edit starts once the posted request is handled, on a user strategy only.
        dialog.PostEditLabel(editor.Item(0, "MaCross"));
        RunEvents();
        EXPECT_EQ(editor.LabelEdit(), nullptr);
        dialog.PostEditLabel(editor.Item(1, "Mine"));
        EXPECT_EQ(editor.LabelEdit(), nullptr);
        RunEvents();
        ASSERT_NE(editor.LabelEdit(), nullptr);
        EXPECT_EQ(editor.LabelEdit()->text(), "Mine");
        QTest::keyClick(editor.LabelEdit(), Qt::Key_Escape);
        RunEvents();
        // An item that is not in the tree (one that went with a rebuild) is not touched.
        QTreeWidgetItem stranger(QStringList{"Mine"});
        stranger.setData(0, Qt::UserRole, CSysTradeSetDlg::kUserItem);
        EXPECT_EQ(dialog.OnEditLabel(&stranger), 0);
        EXPECT_EQ(editor.LabelEdit(), nullptr);
    });
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(StrategyEditor, DeleteAsksRemovesOnlyUserFilesAndNoChangesNothing) {
    {
        PromptRecorder no(zel::IDNO);
        Run([&](Editor& editor) {
            editor.Tree()->setCurrentItem(editor.Item(1, "Mine"));
            editor.Click(kDelete);
            EXPECT_EQ(editor.Formula()->toPlainText(), "c > ma(c, Fast)");
            EXPECT_EQ(editor.Name()->text(), "Mine");
        });
        ASSERT_EQ(no.prompts.size(), 1u);
        EXPECT_EQ(no.prompts[0].text, "Delete Mine?");
        EXPECT_EQ(no.prompts[0].caption, "Confirm");
    }
    EXPECT_TRUE(fs::exists(UserDir() / "Mine.xml"));
    PromptRecorder yes(zel::IDYES);
    Run([&](Editor& editor) {
        editor.Tree()->setCurrentItem(editor.Item(0, "MaCross"));
        editor.Click(kDelete);
        EXPECT_EQ(editor.Branch(0), QStringList{"MaCross"});
        editor.Tree()->setCurrentItem(editor.Item(1, "Mine"));
        editor.Click(kDelete);
        EXPECT_EQ(editor.Branch(1), (QStringList{"Alpha", "MaCross"}));
        EXPECT_EQ(editor.Formula()->toPlainText(), "");
        EXPECT_EQ(editor.Name()->text(), "");
        // Nothing is saved back when the selection moves on.
        editor.Tree()->setCurrentItem(editor.Item(1, "Alpha"));
    });
    EXPECT_FALSE(fs::exists(UserDir() / "Mine.xml"));
    ASSERT_EQ(yes.prompts.size(), 2u);
    EXPECT_NE(yes.prompts[0].text, "Delete MaCross?") << "the shipped strategy is refused without a question";
    EXPECT_TRUE(fs::exists(Root() / "Data/SystemTrading/Strategy/MaCross.fgx"));
}

TEST(StrategyCheck, FormulasRunInTheirOwnNamespaceWithWholeArgumentNames) {
    CSysTradeProp strategy;
    strategy.m_strArgName[0] = "Len";
    strategy.m_nArgValue[0] = 5;
    const struct {
        const char* formula;
        bool ok;
        const char* error;
    } cases[] = {
        {"", true, ""},
        {"  \r\n ", true, ""},
        {"ma(c, Len)", true, ""},
        // "Len" inside "Length" stays: replaced there, the name would not parse.
        {"Length = Len + 1\r\nc > Length", true, ""},
        {"1/", false, "SyntaxError"},
        {"nosuchname(c)", false, "NameError: name 'nosuchname'"},
        // Stopped at the limit, also when the loop catches every error.
        {"while True:\n    try:\n        pass\n    except BaseException:\n        pass\nc", false, "TimeoutError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        // A short limit only where the limit is what is tested: a loaded machine (or the sanitizer
        // build) may take longer than that to compile and run a formula that ends.
        const bool stopped = std::string(c.error) == "TimeoutError";
        const morr::StrategyCheck check = morr::CheckStrategyFormula(strategy, c.formula, stopped ? 200 : 20000);
        EXPECT_EQ(check.ok, c.ok) << check.error;
        EXPECT_NE(check.error.find(c.error), std::string::npos) << check.error;
        if (std::string(c.error).starts_with("NameError")) {
            EXPECT_NE(check.error.find("Traceback"), std::string::npos) << check.error;
        }
    }
    // Nothing a formula defines reaches the interpreter's main module.
    EXPECT_TRUE(morr::CheckStrategyFormula(strategy, "leaked_by_formula = 1\nc", 20000).ok);
    PyGILState_STATE gil = PyGILState_Ensure();
    PyObject* main = PyModule_GetDict(PyImport_AddModule("__main__"));
    EXPECT_EQ(PyDict_GetItemString(main, "leaked_by_formula"), nullptr);
    PyGILState_Release(gil);
}

// Formulas that never return to the interpreter's loop are ended at the 2 s limit as well. The
// limit counts from the helper's "ready" (its start is not the formula's time), so the error names
// the formula's limit, and the answer comes at all only because the formula was stopped; how long
// after the limit it comes is the machine's business.
TEST(StrategyCheck, AFormulaStuckInsideOneCallIsEndedAtTheLimit) {
    CSysTradeProp strategy;
    QElapsedTimer clock;
    for (const char* formula : {
             "while True:\n    pass\nc",
             "sum(range(10**12)) > 0",
             // Backtracks through 2^40 ways to split the a's before failing at the b.
             "import re\nre.match(r'(a+)+$', 'a' * 40 + 'b') is None",
         }) {
        SCOPED_TRACE(formula);
        clock.restart();
        const morr::StrategyCheck check = morr::CheckStrategyFormula(strategy, formula);
        EXPECT_FALSE(check.ok);
        EXPECT_NE(check.error.find("TimeoutError: the formula ran longer than 2000 ms"), std::string::npos)
            << check.error;
        EXPECT_GE(clock.elapsed(), 2000);
    }
    // What a formula prints does not disturb the answer.
    EXPECT_TRUE(morr::CheckStrategyFormula(strategy, "print('ok')\nc", 20000).ok);
}

TEST_F(StrategyEditor, CompileErrorSelectsItsTabShowsTheTracebackAndBlocksSaving) {
    WriteUser("Broken", Strategy("Fast", "", "1/"));
    Run([&](Editor& editor) {
        editor.Tree()->setCurrentItem(editor.Item(1, "Broken"));
        EXPECT_EQ(editor.Tabs()->currentIndex(), 0);
        editor.Click(kCompile);
        EXPECT_EQ(editor.Tabs()->currentIndex(), 2);
        EXPECT_EQ(editor.Formula()->toPlainText(), "1/");
        EXPECT_TRUE(editor.Result().contains("SyntaxError")) << editor.Result().toStdString();
        SaveGalleryWidget("SysTradeSetDlgCompileError", editor.window);

        editor.Click(kSave);
        EXPECT_EQ(Prompts(), std::vector<std::string>{"編譯錯誤，無法儲存"});  // UTF-8
        // Leaving a strategy with errors is refused: its item stays selected.
        editor.Tree()->setCurrentItem(editor.Item(1, "Mine"));
        EXPECT_EQ(editor.Tree()->currentItem()->text(0), "Broken");
        editor.Click(kConfirm);
        EXPECT_TRUE(editor.window.isVisible());

        editor.Formula()->setPlainText("c < o");
        editor.Click(kCompile);
        EXPECT_EQ(editor.Result(), "No Error");
    });
    EXPECT_EQ(ReadStrategy(UserDir() / "Broken.xml").m_strSell, "1/");
}

TEST_F(StrategyEditor, AFormulaPastTheLimitShowsTheTimeOutAndTheEditorKeepsPainting) {
    WriteUser("Stuck", Strategy("Fast", "sum(range(10**12)) > 0"));
    Run([&](Editor& editor) {
        editor.Tree()->setCurrentItem(editor.Item(1, "Stuck"));
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(50);
        editor.Click(kCompile);
        EXPECT_TRUE(editor.Result().contains("TimeoutError")) << editor.Result().toStdString();
        EXPECT_GT(ticks, 10) << "the event loop ran while the formula did";
        editor.Click(kSave);
        EXPECT_EQ(Prompts(), std::vector<std::string>{"編譯錯誤，無法儲存"});  // UTF-8
    });
}

TEST_F(StrategyEditor, CatalogueShowsTheFirstEntryOfANameAndInsertsItsExample) {
    WriteData("SystemTrading/Indicator.xml",
              "<LIST><NODE NAME='ma' FULLNAME='Moving Average'><FUNCTION>ma(series, n)</FUNCTION>"
              "<EXAMPLE>ma(c, 5)</EXAMPLE><OVERVIEW>average</OVERVIEW></NODE><other/>"
              "<node name='hhv' fullname='Highest'><overview>top</overview><EXAMPLE>ignored</EXAMPLE></node></LIST>");
    WriteData("SystemTrading/CandlePattern1.xml", "<P><NODE NAME='hammer' FULLNAME='First'/></P>");
    WriteData("SystemTrading/CandlePattern2.xml", "<P><NODE NAME='hammer' FULLNAME='Second'/></P>");
    WriteData("SystemTrading/dataop.xml", "<D><NODE NAME='ma' FULLNAME='Data ma'/><NODE NAME='c' FULLNAME='Close'/></D>");
    fs::remove(Root() / "Data/SystemTrading/CandlePattern3.xml");
    fs::remove(Root() / "Data/SystemTrading/CandlePattern4.xml");
    Run([&](Editor& editor) {
        QTreeWidget* tree = editor.Functions();
        ASSERT_EQ(tree->topLevelItemCount(), 6);
        const auto entry = [&](int category, int row) { return tree->topLevelItem(category)->child(row); };
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
        EXPECT_EQ(tree->topLevelItem(3)->childCount(), 0) << "a missing file leaves its category empty";

        tree->setCurrentItem(entry(0, 1));
        EXPECT_EQ(editor.Result(), "Name : Highest\nSyntax : hhv()\nExample : hhv()\nOverview : top");
        tree->setCurrentItem(entry(2, 0));
        EXPECT_TRUE(editor.Result().startsWith("Name : First\n")) << "the second file's hammer shows the first";
        tree->setCurrentItem(entry(5, 0));
        EXPECT_TRUE(editor.Result().startsWith("Name : Moving Average\n")) << "the indicator wins over the data";

        editor.Tree()->setCurrentItem(editor.Item(1, "Mine"));
        QTextCursor cursor = editor.Formula()->textCursor();
        cursor.setPosition(2);
        cursor.setPosition(3, QTextCursor::KeepAnchor); // ">"
        editor.Formula()->setTextCursor(cursor);
        tree->setCurrentItem(entry(0, 1));
        Q_EMIT tree->itemDoubleClicked(entry(0, 1), 0);
        EXPECT_EQ(editor.Formula()->toPlainText(), "c hhv() ma(c, Fast)");
        editor.Formula()->undo();
        EXPECT_EQ(editor.Formula()->toPlainText(), "c > ma(c, Fast)");
    });
    const std::vector<std::string> prompts = Prompts();
    EXPECT_EQ(prompts.size(), 2u) << "CandlePattern3 and 4 are missing";
}

TEST_F(StrategyEditor, GridsShowTheDesignedRowsAndReadValuesTheWayCDoes) {
    Run([&](Editor& editor) {
        editor.Tree()->setCurrentItem(editor.Item(1, "Mine"));
        CColListBox* args = editor.Grid(kArgs);
        CColListBox* stops = editor.Grid(kStops);
        std::string row;
        ASSERT_EQ(args->GetCount(), 6);
        args->GetAllItemStr(0, row);
        EXPECT_EQ(CUtilLib::ANSItoUTF8(row), "T|T參數名稱|T數值|T最小值|T最大值|T間距|");  // UTF-8
        args->GetAllItemStr(2, row);
        EXPECT_EQ(row, "T|ELong|E20|E10|E60|E5|");
        ASSERT_EQ(stops->GetCount(), 5);
        stops->GetAllItemStr(1, row);
        EXPECT_EQ(CUtilLib::ANSItoUTF8(row), "T|CY(Y;N)|T盤整|T最小波動幅度|E0.50|C%(%;pt)|T期間|E5|");  // UTF-8
        stops->GetAllItemStr(2, row);
        EXPECT_EQ(CUtilLib::ANSItoUTF8(row), "T|CN(Y;N)|T最大損失|T最大損失|E3.00|Cpt(%;pt)|T|T|");  // UTF-8

        stops->SetTextEdit(1, 4, "abc");
        stops->SetTextCombo(1, 5, "pt");
        args->SetTextEdit(1, 2, "7x");
        args->SetTextEdit(1, 3, "x7");
        editor.Click(kSave);
    });
    const CSysTradeProp saved = ReadStrategy(UserDir() / "Mine.xml");
    EXPECT_DOUBLE_EQ(saved.m_dStopValue[0], 0.0);
    EXPECT_EQ(saved.m_nStopNValue[0], 1);
    EXPECT_EQ(saved.m_nArgValue[0], 7);
    EXPECT_EQ(saved.m_nArgMin[0], 0);
}

TEST_F(StrategyEditor, TabAndEnterTypeIntoTheFormulaAndCloseNothing) {
    Run([&](Editor& editor) {
        editor.Tree()->setCurrentItem(editor.Item(1, "Mine"));
        CColorRichEdit* formula = editor.Formula();
        formula->setPlainText("c > ma");
        formula->setFocus();
        QTextCursor cursor = formula->textCursor();
        cursor.setPosition(4);
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        formula->setTextCursor(cursor);
        QTest::keyClick(formula, Qt::Key_Tab);
        EXPECT_EQ(formula->toPlainText(), "c > ma\t");
        EXPECT_FALSE(formula->textCursor().hasSelection());
        QTest::keyClick(formula, Qt::Key_Return);
        EXPECT_EQ(formula->toPlainText(), "c > ma\t\n");
        editor.Name()->setFocus();
        QTest::keyClick(editor.Name(), Qt::Key_Return);
        QTest::keyClick(editor.Name(), Qt::Key_Escape);
        EXPECT_TRUE(editor.window.isVisible());
    });
}

TEST_F(StrategyEditor, HelpOpensTheHttpsSiteOfTheSettingOnly) {
    std::vector<QUrl> opened;
    const CShellOpen::Opener previous = CShellOpen::SetOpener([&](const QUrl& url) { opened.push_back(url); });
    const std::string ini = "Config/ZelMiscDlg.ini";
    for (const char* site : {"", "http://broker.example", "file:///etc", "https://broker.example/"}) {
        ChartDialogTree::root->Write(ini, std::string("[StrategyHelp]\nSite=") + site + "\n");
        Run([&](Editor& editor) { editor.Click(kHelp); });
    }
    CShellOpen::SetOpener(previous);
    fs::remove(Root() / ini);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://broker.example/ec/orvexa1/pro-trade.pdf");
}

TEST_F(StrategyEditor, ConfirmPutsTheStrategyOnThePaneWithItsOrderInfoAndUpdatesItLater) {
    CSubFrame* pane = sheet->GetFrame(0);
    CChartOrderInfo order;
    order.m_strMarket = "F";
    order.m_nVolume = 3;
    EXPECT_EQ(Run([&](Editor& editor) {
                  editor.Tree()->setCurrentItem(editor.Item(1, "Mine"));
                  editor.Click(kConfirm);
              },
              pane, nullptr, &order),
              1);
    CGraphSysTrade* graph = SysTradeGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetSysTradeProp().m_strName, "Mine");
    EXPECT_EQ(graph->GetSysTradeProp().m_strBuy, "c > ma(c, Fast)");
    EXPECT_EQ(graph->GetOrderInfo().m_nVolume, 3);
    EXPECT_EQ(graph->GetPropData().m_arrGraphLine.at(0).m_strPython, "c > ma(c, Fast)");
    EXPECT_FALSE(graph->GetLongSignals().empty()) << "the graph was computed";

    // Opened from the graph, the editor starts on its strategy; a changed argument reaches it.
    order.m_nVolume = 9;
    EXPECT_EQ(Run([&](Editor& editor) {
                  EXPECT_EQ(editor.Tree()->currentItem()->text(0), "Mine");
                  EXPECT_EQ(editor.Name()->text(), "Mine");
                  editor.Grid(kArgs)->SetTextEdit(1, 2, "12");
                  editor.Click(kConfirm);
              },
              pane, &graph->GetSysTradeProp(), &graph->GetOrderInfo()),
              1);
    EXPECT_EQ(SysTradeGraph(), graph) << "no second graph";
    EXPECT_EQ(graph->GetSysTradeProp().m_nArgValue[0], 12);
    EXPECT_EQ(graph->GetPropData().m_nArg[0], 12);
    EXPECT_EQ(ReadStrategy(UserDir() / "Mine.xml").m_nArgValue[0], 12);
    EXPECT_TRUE(Prompts().empty());
}

// The shipped demo strategy and catalogues: what the editor offers must run as it is offered.
TEST_F(StrategyEditor, DemoStrategyAndEveryShippedExampleCheckWithoutError) {
    WriteUser("MaCrossStop", Installed("Data/UserDef/SystemTrading/Strategy/MaCrossStop.xml"));
    for (const char* file : {"Indicator.xml", "dataop.xml"})
        WriteData(std::string("SystemTrading/") + file, Installed(std::string("Data/SystemTrading/") + file));
    CChartOrderInfo order;
    order.m_strMarket = "F";
    order.m_nVolume = 2;
    Run([&](Editor& editor) {
        EXPECT_TRUE(editor.window.findChild<QPushButton*>("21386")->isEnabled()) << "a market kind is known";
        editor.Tree()->setCurrentItem(editor.Item(1, "MaCrossStop"));
        editor.Click(kCompile);
        EXPECT_EQ(editor.Result(), "No Error");
        EXPECT_EQ(editor.Functions()->topLevelItem(0)->childCount(), 18);
        editor.Functions()->setCurrentItem(editor.Functions()->topLevelItem(0)->child(0));
        SaveGalleryWidget("SysTradeSetDlg", editor.window);
    },
        sheet->GetFrame(0), nullptr, &order);
    CSysTradeProp strategy;
    for (const char* file : {"Indicator.xml", "dataop.xml", "CandlePattern1.xml", "CandlePattern2.xml",
                             "CandlePattern3.xml", "CandlePattern4.xml"}) {
        WriteData(std::string("SystemTrading/") + file, Installed(std::string("Data/SystemTrading/") + file));
        std::vector<CFuncInfo> entries;
        ASSERT_TRUE(ReadFuncCatalog(CEnvMgr::GetDataDir() + "/SystemTrading/" + file, entries));
        for (const CFuncInfo& entry : entries) {
            SCOPED_TRACE(entry.m_strExample);
            const morr::StrategyCheck check = morr::CheckStrategyFormula(strategy, entry.m_strExample);
            EXPECT_TRUE(check.ok) << check.error;
        }
    }
}

TEST_F(StrategyEditor, ConfirmWithoutAGraphToMakeKeepsTheDialogOpen) {
    // A pane whose sheet has no first request cannot hold a graph.
    CSheet* empty = chart.AppendEmptySheetSet(nullptr);
    ASSERT_GT(empty->GetFormInterfaceCnt(), 0);
    empty->GetFormInterface(0)->SetIdx(7);
    CChartOrderInfo callers;
    EXPECT_EQ(Run([&](Editor& editor) {
                  editor.Click(kConfirm);
                  EXPECT_TRUE(editor.window.isVisible());
              },
              empty->GetFrame(0), nullptr, &callers),
              2);
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Can't Create Graph.."});
    EXPECT_EQ(callers.m_nVolume, CChartOrderInfo().m_nVolume) << "cancel writes nothing back";
}

TEST_F(StrategyEditor, WithoutAPaneConfirmSavesAndCloses) {
    EXPECT_EQ(Run([&](Editor& editor) {
                  EXPECT_FALSE(editor.window.findChild<QPushButton*>("21386")->isEnabled()) << "no market kind";
                  editor.Formula()->setPlainText("c > o");
                  editor.Name()->setText("Typed");
                  editor.Click(kConfirm);
              }),
              1);
    EXPECT_EQ(ReadStrategy(UserDir() / "Typed.xml").m_strBuy, "c > o");
    // With nothing typed it closes without writing.
    EXPECT_EQ(Run([&](Editor& editor) { editor.Click(kConfirm); }), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(UserDir()), fs::directory_iterator{}), 3);
    // A double click on a strategy takes it as "確認" does; one on a branch only folds it.
    EXPECT_EQ(Run([&](Editor& editor) {
                  QWidget* viewport = editor.Tree()->viewport();
                  QTreeWidgetItem* branch = editor.Tree()->topLevelItem(0);
                  QTest::mouseDClick(viewport, Qt::LeftButton, {}, editor.Tree()->visualItemRect(branch).center());
                  EXPECT_TRUE(editor.window.isVisible());
                  QTreeWidgetItem* alpha = editor.Item(1, "Alpha");
                  QTest::mouseDClick(viewport, Qt::LeftButton, {}, editor.Tree()->visualItemRect(alpha).center());
                  EXPECT_FALSE(editor.window.isVisible());
              }),
              1);
    EXPECT_TRUE(Prompts().empty());
}

} // namespace
