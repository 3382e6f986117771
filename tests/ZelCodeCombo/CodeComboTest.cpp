// How the stock code input takes codes: typing, set texts, SETTOP, the drop-down, start codes,
// reloads, marks, and the linking of the inputs of one virtual screen.

#include "CodeComboFixture.h"

#include <QListWidget>

namespace {

const std::string kTsmc = "2330  ";

std::string Name(const char* utf8) {
    return B5(utf8);
}

TEST_F(CodeComboFixture, TypingSearchesUntilTheCodeIsCompleteThenSelects) {
    auto& input = MakeInput("<MAXLEN>4</MAXLEN><FORMVAR>CODE</FORMVAR><FORMVARMARKET>MARKET</FORMVARMARKET>"
                            "<FORMVARCODENAMEOUT>NAME</FORMVARCODENAMEOUT><AUTOHISTORY>0</AUTOHISTORY>");
    m_script.events.clear();
    const std::string before = input.CurrentCode();

    Type(input, "233");
    EXPECT_TRUE(input.ACList()->IsShown());
    EXPECT_EQ(input.ACList()->GetItemCode(0), kTsmc);
    EXPECT_EQ(input.CurrentCode(), before);
    EXPECT_TRUE(m_script.events.empty());

    Type(input, "0");
    EXPECT_FALSE(input.ACList()->IsShown());
    EXPECT_EQ(input.CurrentCode(), kTsmc);
    ASSERT_EQ(m_script.events.size(), 1u);
    // The variables hold the code and its "Code" field before the script runs.
    EXPECT_EQ(m_script.events[0].function, "OnSel");
    EXPECT_EQ(m_script.events[0].argument, std::to_string(input.Box()->FindStringExact(kTsmc)));
    EXPECT_EQ(m_script.events[0].formVar, kTsmc);
    EXPECT_EQ(m_script.events[0].formVarMarket, kTsmc);
    EXPECT_EQ(Var("NAME"), Name("台積電"));
    EXPECT_EQ(input.Box()->Text(), kTsmc); // the padded row is shown
    EXPECT_EQ(input.NameText()->text(), QString::fromUtf8("台積電"));
    ASSERT_FALSE(CZelCodeHistory::Codes().empty());
    EXPECT_EQ(CZelCodeHistory::Codes().front(), kTsmc);
    EXPECT_EQ(CZelCodeHistory::Names().front(), Name("台積電"));
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(CodeComboFixture, WithoutMaxLenACodeIsCompleteAtTheWidthOfTheTable) {
    auto& input = MakeInput("<AUTOHISTORY>0</AUTOHISTORY>");
    m_script.events.clear();
    Type(input, "2");
    EXPECT_TRUE(Prompts().empty()); // one digit is not taken as a code
    EXPECT_TRUE(input.ACList()->IsShown());
    // The one match left equals the typed text: the list closes and sets the padded code.
    Type(input, "330");
    EXPECT_EQ(input.CurrentCode(), kTsmc);
    EXPECT_EQ(m_script.events.size(), 1u);
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(CodeComboFixture, UnknownCodesShowNoSuchCodeAndChangeNothing) {
    auto& input = MakeInput("<MAXLEN>4</MAXLEN><FORMVAR>CODE</FORMVAR><FORMVARMARKET>MARKET</FORMVARMARKET>");
    Type(input, "2330");
    ASSERT_EQ(input.CurrentCode(), kTsmc);
    m_script.events.clear();
    const auto history = CZelCodeHistory::Codes();

    input.Box()->Edit()->clear();
    Type(input, "9999");
    input.Box()->Edit()->setText("12");
    QTest::keyClick(input.Box()->Edit(), Qt::Key_Return);

    EXPECT_EQ(Prompts(), (std::vector<std::string>{B5("沒有此代碼"), B5("沒有此代碼")}));
    EXPECT_EQ(input.CurrentCode(), kTsmc);
    EXPECT_EQ(Var("CODE"), kTsmc);
    EXPECT_EQ(CZelCodeHistory::Codes(), history);
    EXPECT_TRUE(m_script.events.empty());
}

TEST_F(CodeComboFixture, SetTopTakesCodesOfItsLengthAndResetClearsWithoutAnEvent) {
    auto& input = MakeInput("<MAXLEN>6</MAXLEN><FORMVAR>CODE</FORMVAR><FORMVARMARKET>MARKET</FORMVARMARKET>"
                            "<FORMVARCODENAMEOUT>NAME</FORMVARCODENAMEOUT>");
    m_script.events.clear();
    input.ExecProp("SETTOP", kTsmc);
    EXPECT_EQ(input.CurrentCode(), kTsmc);
    EXPECT_EQ(m_script.events.size(), 1u);

    input.ExecProp("SETTOP", "2317"); // four characters: not this input's length
    EXPECT_EQ(input.CurrentCode(), kTsmc);

    m_script.events.clear();
    input.ExecProp("SETTOP", "RESET");
    EXPECT_EQ(input.CurrentCode(), "");
    EXPECT_EQ(input.CurrentName(), "");
    EXPECT_TRUE(input.NameText()->text().isEmpty());
    EXPECT_TRUE(input.Box()->Text().empty());
    EXPECT_EQ(Var("CODE"), "");
    EXPECT_EQ(Var("MARKET"), "");
    EXPECT_EQ(Var("NAME"), Name("台積電")); // the name output keeps its value
    EXPECT_TRUE(m_script.events.empty());
}

TEST_F(CodeComboFixture, MaxLenNineTakesCodesOfThreeAndSixCharacters) {
    m_root.Write("Data/Mixed.xml",
                 "<CODETABLE><CODE FILENAME='Code/Mixed.txt' TYPE='VARIABLE' SPERATOR=','>"
                 "<KEY IDX='0'>mixed</KEY><FIELD IDX='0'>Code</FIELD><FIELD IDX='1'>Name</FIELD>"
                 "</CODE></CODETABLE>");
    // The first code gives the width to which typed codes are padded before they are cut back.
    m_root.Write("Data/Code/Mixed.txt", "000000000,Nine\nTXF,Index\n123456,Six\n1234,Four\n");
    CCodeTable::LoadCodeTable("Mixed.xml");
    auto& input = MakeInput("<MAXLEN>9</MAXLEN><CODEPART1>mixed</CODEPART1><AUTOHISTORY>0</AUTOHISTORY>");
    for (const char* code : {"TXF", "123456"}) {
        input.ExecProp("SETTOP", code);
        EXPECT_EQ(input.CurrentCode(), code);
    }
    input.ExecProp("SETTOP", "1234");
    EXPECT_EQ(input.CurrentCode(), "123456");
}

TEST_F(CodeComboFixture, ASelectionReachesTheOtherInputsOfTheScreenOnce) {
    auto& first = MakeInput("<MAXLEN>6</MAXLEN><AUTOHISTORY>0</AUTOHISTORY>");
    auto& second = MakeInput("<MAXLEN>6</MAXLEN><AUTOHISTORY>0</AUTOHISTORY>", "10,50,300,72");
    auto& other = MakeInput("<MAXLEN>4</MAXLEN><AUTOHISTORY>0</AUTOHISTORY>", "10,90,300,112");
    const std::string start = other.CurrentCode();
    m_script.events.clear();
    m_messages.clear();

    Type(first, "2330");

    EXPECT_EQ(first.CurrentCode(), kTsmc);
    EXPECT_EQ(second.CurrentCode(), kTsmc);
    EXPECT_EQ(other.CurrentCode(), start); // a code of another length is not taken
    EXPECT_EQ(m_script.events.size(), 2u); // one SELCHANGE for each input that took it
    EXPECT_EQ(m_messages, (std::vector<std::string>(2, "ZelCodeComboCtrl.SETTOP=" + kTsmc)));
}

TEST_F(CodeComboFixture, SetTextOfTheCurrentCodeIsQuietButTheDropDownFiresAgain) {
    auto& input = MakeInput("<MAXLEN>6</MAXLEN>");
    input.ExecProp("SETTOP", kTsmc);
    m_script.events.clear();
    input.Box()->SetText(kTsmc);
    EXPECT_TRUE(m_script.events.empty());

    CCodeBox* box = input.Box();
    box->ShowDropDown(true);
    QListWidget* list = box->DropList();
    const int row = box->FindStringExact(kTsmc);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    EXPECT_FALSE(box->IsDropped());
    ASSERT_EQ(m_script.events.size(), 1u);
    EXPECT_EQ(m_script.events[0].argument, std::to_string(row));
    EXPECT_EQ(input.CurrentCode(), kTsmc);
}

TEST_F(CodeComboFixture, StartCodeComesFromTheVariableThenTheHistoryThenTheFirstRow) {
    m_form.vars["CODE"].SetStr("2330", 0);
    auto& fromVar = MakeInput("<MAXLEN>6</MAXLEN><FORMVAR>CODE</FORMVAR>");
    EXPECT_EQ(fromVar.CurrentCode(), kTsmc); // padded to MAXLEN

    CZelCodeHistory::AddHistory("stock", "2317  ", Name("鴻海"));
    auto& fromHistory = MakeInput("<MAXLEN>6</MAXLEN>");
    EXPECT_EQ(fromHistory.CurrentCode(), "2317  ");

    auto& firstRow = MakeInput("<MAXLEN>6</MAXLEN><AUTOHISTORY>0</AUTOHISTORY>");
    EXPECT_EQ(firstRow.CurrentCode(), firstRow.FullCodes().front());
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(CodeComboFixture, HaltedAndOverTimeMarksAreShownButNotStored) {
    m_frame.stop[kTsmc] = "1";
    m_frame.over[kTsmc] = "1";
    auto& input = MakeInput("<MAXLEN>6</MAXLEN><FORMVARCODENAMEOUT>NAME</FORMVARCODENAMEOUT>");
    input.ExecProp("SETTOP", kTsmc);
    EXPECT_EQ(input.CurrentName(), Name("台積電(停)(延)"));
    EXPECT_EQ(Var("NAME"), Name("台積電(停)(延)"));
    EXPECT_EQ(CZelCodeHistory::Names().front(), Name("台積電"));

    // Taken again from the history rows, the name still carries each mark once.
    input.GroupButton()->OnMenuCommand(CGroupButton::kCmdHistory);
    input.GroupButton()->OnTimer();
    input.GroupButton()->OnTimer();
    EXPECT_EQ(input.CurrentName(), Name("台積電(停)(延)"));
    EXPECT_EQ(CZelCodeHistory::Names().front(), Name("台積電"));
}

TEST_F(CodeComboFixture, ReloadKeepsTheSelectionAndIsQuietWithoutOne) {
    auto& input = MakeInput("<MAXLEN>6</MAXLEN>");
    input.ExecProp("SETTOP", kTsmc);
    m_script.events.clear();
    input.ExecProp("RELOADCODE", "DMQQ_RWBR");
    EXPECT_EQ(input.CurrentCode(), kTsmc);
    EXPECT_EQ(input.NameText()->text(), QString::fromUtf8("台積電"));
    EXPECT_TRUE(m_script.events.empty());

    input.ExecProp("SETTOP", "RESET");
    input.ExecProp("RELOADCODE", "DMQQ_RWBR");
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(input.CurrentCode(), "");
}

TEST_F(CodeComboFixture, ADroppedCodeIsSelectedWithoutItsPrefix) {
    auto& input = MakeInput("<MAXLEN>6</MAXLEN><AUTOHISTORY>0</AUTOHISTORY>");
    m_script.events.clear();
    CDndData data;
    data.m_strData1 = Name("台積電");
    data.m_strData2 = kTsmc;
    input.SetDropData(data);
    EXPECT_EQ(input.CurrentCode(), kTsmc);
    EXPECT_EQ(m_script.events.size(), 1u);
}

TEST_F(CodeComboFixture, TheWindowsShareTheControlRectangle) {
    auto& input =
        MakeInput("<MAXLEN>6</MAXLEN><NAMESIZE>100</NAMESIZE><ITEMHEIGHT>22</ITEMHEIGHT>", "10,10,300,40");
    const QRect label = input.NameText()->geometry();
    const QRect find = input.FindButton()->geometry();
    const QRect group = input.GroupButton()->geometry();
    const QRect box = input.Box()->geometry();
    EXPECT_EQ(label, QRect(200, 10, 100, 22));
    EXPECT_EQ(find.right() + 1, label.left());
    EXPECT_EQ(group.right() + 1, find.left());
    EXPECT_EQ(box.right() + 1, group.left());
    EXPECT_EQ(box.left(), 10);
    EXPECT_EQ(box.height(), 30);
    EXPECT_EQ(find.height(), 22);
    const CRect all = input.GetWndRect();
    EXPECT_EQ((QRect(all.left, all.top, all.Width(), all.Height())), QRect(10, 10, 290, 30));

    input.ExecProp("SETTOP", kTsmc);
    SaveGalleryImage("CodeCombo", m_window.grab(QRect(0, 0, 310, 50)).toImage());
}

// A rectangle taller than the field bounds the dropped list only: a control a screen places under
// the field gets the clicks there, and the list still drops as far as the rectangle reaches.
TEST_F(CodeComboFixture, BelowTheFieldClicksReachTheControlUnderIt) {
    QWidget under(&m_window);
    under.setGeometry(10, 60, 200, 40);
    under.show();
    auto& input = MakeInput("<MAXLEN>6</MAXLEN><ITEMHEIGHT>22</ITEMHEIGHT>", "10,10,300,210");
    input.Box()->raise();
    EXPECT_EQ(m_window.childAt(QPoint(40, 80)), &under);
    EXPECT_TRUE(input.Box()->isAncestorOf(m_window.childAt(QPoint(20, 20))) || m_window.childAt(QPoint(20, 20)) == input.Box());
    input.Box()->ShowDropDown(true);
    EXPECT_GT(input.Box()->DropList()->height(), 5 * 22);
    input.Box()->ShowDropDown(false);
}

} // namespace
