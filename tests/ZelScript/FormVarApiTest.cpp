// The VM methods on tables of form variables: CSV files, sorting, padding, ranks, lists, series
// and code mappings, driven from a screen's script.

#include "ChildWait.h"
#include "HeldPipe.h"
#include "TableApiFixture.h"
#include "ZelCode/CodeTable.h"
#include "ZelRequest.h"

#include <memory>

namespace {
using Strings = std::vector<std::string>;

// Writes the bytes unchanged, so a test controls each line end itself. Missing folders are
// created, an existing file is replaced, and the stream closes within the statement, before a
// script opens the file.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(TableApiTest, CsvLinesFillOneVariablePerColumn) {
    Screen screen = OpenProbes("A:5,B:5,C:5");
    // Three lines of different shape: an empty last field, a comma protected by apostrophes next
    // to double quotes that are plain characters, and a single field of 600 characters.
    WriteFile(Root() / "Data" / "t.csv", "a,b,\r\n'x,y',\"q\"\r\n" + std::string(600, 'L') + "\r\n");
    // The old entry shows that a column which gets no field from the file is emptied rather than
    // left as it was.
    Fill(screen, "C", {"old"});
    EXPECT_EQ(Probe(screen, "CSVToFormVar('t.csv', 'A,B,C')"), "1");
    EXPECT_EQ(Items(screen, "A"), (Strings{"a", "x,y", std::string(600, 'L')})); // long lines stay whole
    // The third line has no second field, so B ends with two entries against three in A: the
    // columns are not padded to one length.
    EXPECT_EQ(Items(screen, "B"), (Strings{"b", "\"q\""}));
    EXPECT_EQ(Items(screen, "C"), Strings{});

    // Keeping empty fields gives the empty last field of "a,b," its own entry.
    EXPECT_EQ(Probe(screen, "CSVToFormVar('t.csv', 'A,B,C', 0, 1)"), "1");
    EXPECT_EQ(Items(screen, "C"), Strings{""});
    EXPECT_EQ(Items(screen, "B"), (Strings{"b", "\"q\""}));

    // A file that does not open, or a bad mode, changes nothing; an unknown name is an error.
    EXPECT_EQ(Probe(screen, "CSVToFormVar('none.csv', 'A')"), "0");
    EXPECT_EQ(Probe(screen, "CSVToFormVar('t.csv', 'A', 2)"), "0");
    // The unknown name comes second, after A, and A must still have its three entries: the names
    // are resolved before a variable is changed.
    EXPECT_EQ(Probe(screen, "CSVToFormVar('t.csv', 'A,Z')"), "RuntimeError: [Z] Formvar not found");
    EXPECT_EQ(Items(screen, "A").size(), 3u);
    EXPECT_EQ(Probe(screen, "CSVToFormVar('t.csv')"), "TypeError: bad argument type for built-in operation");
}

// A device never ends and a pipe waits for its writer: either is a file that does not open,
// refused before anything reads it.
TEST_F(TableApiTest, DevicesAndPipesAreFilesThatDoNotOpen) {
    Screen screen = OpenProbes("A:5,C:5,T:5");
    // A marker value in each variable shows afterwards that a refused file did not clear or fill
    // it.
    for (const char* name : {"A", "C", "T"})
        Fill(screen, name, {"kept"});
    std::filesystem::create_directories(Root() / "Data" / "cmb");
    std::filesystem::remove(Root() / "Data" / "cmb" / "zero.cmb");
    // The link gives the device a plain name in the cmb folder. A link left by an earlier run is
    // removed first, because create_symlink fails when the path exists.
    std::filesystem::create_symlink("/dev/zero", Root() / "Data" / "cmb" / "zero.cmb");
    HeldPipe csvPipe(Root() / "Data" / "pipe.csv", true);
    HeldPipe cmbPipe(Root() / "Data" / "cmb" / "pipe.cmb", true);
    ASSERT_TRUE(csvPipe.Ready() && cmbPipe.Ready());
    // The two methods report the same refusal differently: CSVToFormVar answers 0 without a word,
    // GetCmbTxt raises an error and prompts. That is why two prompts are expected below for four
    // calls.
    const std::pair<const char*, const char*> cases[] = {
        {"CSVToFormVar('/dev/zero', 'A', 1)", "0"},
        {"CSVToFormVar('pipe.csv', 'A')", "0"},
        {"GetCmbTxt('zero.cmb', 'C,T')", "RuntimeError: Can't open file"},
        {"GetCmbTxt('pipe.cmb', 'C,T')", "RuntimeError: Can't open file"},
    };
    for (const auto& [call, result] : cases)
        EXPECT_EQ(Probe(screen, call), result) << call;
    csvPipe.Done();
    cmbPipe.Done();
    EXPECT_FALSE(csvPipe.ReaderWaited());
    EXPECT_FALSE(cmbPipe.ReaderWaited());
    for (const char* name : {"A", "C", "T"})
        EXPECT_EQ(Items(screen, name), Strings{"kept"}) << name;
    EXPECT_EQ(PromptTexts(), (Strings{"Can't open file", "Can't open file"}));
}

// Counting the lines of a huge file stops at the deadline like any long call.
TEST_F(TableApiTest, CountingTheLinesOfAHugeFileEndsAtTheDeadline) {
    // The short limit must be in force before the probe runs. It is put back to five seconds
    // straight after the probe and ahead of the assertions, since a failing ASSERT leaves the test
    // at once.
    zel::script::SetRunTimeLimit(std::chrono::milliseconds(300));
    Screen screen = OpenProbes("A:5");
    Fill(screen, "A", {"kept"});
    // A terabyte of zeros without a line end, which takes no disk.
    std::filesystem::create_directories(Root() / "Data");
    // resize_file works only on an existing file, so an empty one is created first.
    std::ofstream(Root() / "Data" / "huge.csv");
    std::filesystem::resize_file(Root() / "Data" / "huge.csv", 1ull << 40);
    Probe(screen, "CSVToFormVar('huge.csv', 'A')");
    zel::script::SetRunTimeLimit(std::chrono::seconds(5));
    std::filesystem::remove(Root() / "Data" / "huge.csv");
    // An assertion and not an expectation, because the next check reads the first prompt and needs
    // it to exist.
    ASSERT_EQ(m_prompts.prompts.size(), 1u) << ::testing::PrintToString(PromptTexts());
    // rfind with position 0 matches only at the start, so this checks the beginning of the message
    // and leaves open what follows it.
    EXPECT_EQ(m_prompts.prompts[0].text.rfind(Big5("畫面 S001 的 probe 執行逾時, 已中止"), 0), 0u)
        << Utf8(m_prompts.prompts[0].text);
    EXPECT_EQ(Items(screen, "A"), Strings{"kept"});
}

TEST_F(TableApiTest, CsvWrittenByFormVarToCsvReadsBack) {
    Screen screen = OpenProbes("P:5,N:1,Q:5,R:5");
    // The values test the writer: a percent sign that must come through unchanged, a comma that
    // forces apostrophes around the field, and a text of double-byte characters.
    Fill(screen, "P", {"50%", "1,5", Big5("台積電")});
    Fill(screen, "N", {"7", "-8"}); // shorter: its missing row gives its empty text
    EXPECT_EQ(Probe(screen, "FormVarToCSV('out.csv', 'P,N')"), "1");
    const std::string written = ReadFile(Root() / "Data" / "out.csv");
    // N has two entries for three rows, so the last line ends in a comma with nothing after it.
    EXPECT_EQ(written, "50%,7\r\n'1,5',-8\r\n" + Big5("台積電") + ",\r\n");

    // The last argument keeps empty fields. Without it the third row would add nothing to R, and R
    // would come back with two entries instead of three.
    EXPECT_EQ(Probe(screen, "CSVToFormVar('out.csv', 'Q,R', 0, 1)"), "1");
    EXPECT_EQ(Items(screen, "Q"), Items(screen, "P"));
    EXPECT_EQ(Items(screen, "R"), (Strings{"7", "-8", ""}));

    // Mode 1 takes the path as given.
    const std::string elsewhere = (Root() / "Temp" / "abs.csv").string();
    EXPECT_EQ(Probe(screen, "FormVarToCSV('" + elsewhere + "', 'N', 1)"), "1");
    EXPECT_EQ(ReadFile(elsewhere), "7\r\n-8\r\n");

    // An unknown variable gives None and an unknown mode gives 0; neither raises an error in the
    // script.
    EXPECT_EQ(Probe(screen, "FormVarToCSV('none.csv', 'Z,P')"), "None");
    EXPECT_EQ(Probe(screen, "FormVarToCSV('bad.csv', 'P', 3)"), "0");
    EXPECT_EQ(Probe(screen, "FormVarToCSV('part.csv', 'P,Z')"), "None");
    EXPECT_FALSE(std::filesystem::exists(Root() / "Data" / "bad.csv"));
    EXPECT_FALSE(std::filesystem::exists(Root() / "Data" / "none.csv"));
}

// The keys are numbers but are compared as texts, and only the variables in the list are moved;
// the key variable stays as it is unless it is listed too.
TEST_F(TableApiTest, SortFormVarReordersTheListedVariablesByKeyText) {
    Screen screen = OpenProbes("K:1,A:5,B:5,C:5");
    Fill(screen, "K", {"9", "10", "2"});
    Fill(screen, "A", {"a", "b", "c"});
    Fill(screen, "B", {"1.5", "2.5", "3.5"});
    // The last argument 1 asks for ascending order. The keys 9, 10, 2 sort as "10", "2", "9", so
    // the rows are taken in the order 1, 2, 0 and A turns from a, b, c into b, c, a.
    EXPECT_EQ(Probe(screen, "SortFormVar('K', 'A,B', 1)"), "None");
    EXPECT_EQ(Items(screen, "K"), (Strings{"9", "10", "2"})); // not listed, not moved
    EXPECT_EQ(Items(screen, "A"), (Strings{"b", "c", "a"}));  // "10" < "2" < "9"
    EXPECT_EQ(Items(screen, "B"), (Strings{"2.5", "3.5", "1.5"}));

    // K was not moved by the first sort, so its keys 9, 10, 2 now stand beside b, c, a. Descending
    // text order is "9", "2", "10", which takes rows 0, 2, 1 and gives b, a, c.
    EXPECT_EQ(Probe(screen, "SortFormVar('K', 'K,A')"), "None"); // descending by default
    EXPECT_EQ(Items(screen, "K"), (Strings{"9", "2", "10"}));
    EXPECT_EQ(Items(screen, "A"), (Strings{"b", "a", "c"}));

    // Sizes are checked for every name before anything moves.
    Fill(screen, "C", {"x", "y"});
    // Different sizes are prompted and the script goes on with None, while an unknown name raises
    // an error. In both cases A stands before the bad name and still must not move.
    EXPECT_EQ(Probe(screen, "SortFormVar('K', 'A,C', 1)"), "None");
    EXPECT_EQ(PromptTexts(), Strings{"Different Size: K(3) != C(2)"});
    EXPECT_EQ(Items(screen, "A"), (Strings{"b", "a", "c"}));
    EXPECT_EQ(Probe(screen, "SortFormVar('K', 'A,Z', 1)"), "RuntimeError: [Z] Formvar not found");
    EXPECT_EQ(Items(screen, "A"), (Strings{"b", "a", "c"}));
    EXPECT_EQ(Probe(screen, "SortFormVar('Z', 'A')"), "RuntimeError: [Z] Formvar not found");
}

TEST_F(TableApiTest, MakeRankContinuesThePageItReplaced) {
    Screen screen = OpenProbes("R:1,B:1");
    IZelFormVar* base = screen.form->GetFormVar("B");
    // Twenty ranks from 21 to 40, as the second page of a list would hold. MakeRank works from the
    // first rank and the number of rows.
    for (int i = 0; i < 20; ++i)
        base->SetLong(21 + i, i);
    struct Case {
        int replace, state;
        Strings ranks;
    } cases[] = {
        {1, 1, {"41", "42", "43"}}, // next page: after the 20 rows from 21
        {1, 2, {"1", "2", "3"}},    // previous page: 21 - 20
        {1, 0, {"1", "2", "3"}},    // a new query
        {0, 1, {"1", "2", "3"}},    // appended pages number from 1
        {1, -1, {"0", "0", "0"}},   // no reply expected: cleared entries only
    };
    // The cases share B, so MakeRank must leave it as it is: the second case still counts back
    // from 21 after the first one gave 41.
    for (const Case& c : cases) {
        // A new request replaces the one of the case before, so no state is carried over.
        auto request = std::make_unique<ZelRequest>();
        request->m_nReplace = c.replace;
        request->m_nSendState = c.state;
        screen.form->GetRequests()["Q"] = std::move(request);
        // The number of ranks comes from R itself: three entries give three ranks, whatever texts
        // they held.
        Fill(screen, "R", {"x", "y", "z"});
        EXPECT_EQ(Probe(screen, "MakeRank('Q', 'R', 'B')"), "1");
        EXPECT_EQ(Items(screen, "R"), c.ranks) << c.replace << "/" << c.state;
    }
    Fill(screen, "R", {"5"});
    // Without a request of that name the call still answers 1 but leaves R alone. A missing
    // variable is an error instead.
    EXPECT_EQ(Probe(screen, "MakeRank('none', 'R', 'B')"), "1");
    EXPECT_EQ(Items(screen, "R"), Strings{"5"});
    EXPECT_EQ(Probe(screen, "MakeRank('Q', 'R', 'Z')"), "RuntimeError: [Z] Formvar not found");
    screen.form->GetRequests().erase("Q");
}

TEST_F(TableApiTest, MakeSameSizePadsShorterVariablesAtTheFront) {
    Screen screen = OpenProbes("A:5,B:5,C:1,E:5");
    Fill(screen, "A", {"x", "y", "z"});
    Fill(screen, "B", {"p"});
    Fill(screen, "C", {"5", "6"});
    // The longest listed variable has three entries, so B gets two copies of its first text in
    // front. Z does not exist and is passed over without an error.
    EXPECT_EQ(Probe(screen, "MakeSameSize('A,B,E,Z')"), "None");
    EXPECT_EQ(Items(screen, "B"), (Strings{"p", "p", "p"}));
    EXPECT_EQ(Items(screen, "E"), Strings{}); // empty stays empty
    EXPECT_EQ(Items(screen, "C"), (Strings{"5", "6"}));
    Fill(screen, "B", {"p"});
    // The zero variant pads with 0 instead of the first element. B becomes 0, 0, p, and the
    // numeric C becomes 0, 5, 6, so the old entries stay at the end.
    EXPECT_EQ(Probe(screen, "MakeSameSizeZero('A,B,C')"), "None");
    EXPECT_EQ(Items(screen, "B"), (Strings{"0", "0", "p"}));
    EXPECT_EQ(Items(screen, "C"), (Strings{"0", "5", "6"}));
    EXPECT_EQ(Items(screen, "A"), (Strings{"x", "y", "z"}));
}

TEST_F(TableApiTest, MakeSameSizeAgainstAVariableAtTheCapPadsInOneStep) {
    const LiftedDeadline lifted;
    Screen screen = OpenProbes("A:5,D:3,L:1");
    IZelFormVar& full = *screen.form->GetFormVar("A");
    // One million is the largest size a variable may have. The text in the last slot shows
    // afterwards that the variable which is already full was neither moved nor changed.
    full.SetSize(1000000);
    full.SetStr("last", 999999);
    // Seven decimals, one more than the padding text shows, so the moved element can be told from
    // the copies made of its text.
    screen.form->GetFormVar("D")->SetDouble(0.1234567, 0);
    Fill(screen, "L", {"5"});
    EXPECT_EQ(Probe(screen, "MakeSameSize('A,D')"), "None");
    EXPECT_EQ(Probe(screen, "MakeSameSizeZero('A,L')"), "None");
    IZelFormVar& padded = *screen.form->GetFormVar("D");
    ASSERT_EQ(padded.GetSize(), 1000000);
    EXPECT_EQ(padded.GetStr(0), "0.123457"); // the padding is the first element's text
    EXPECT_EQ(padded.GetStr(999998), "0.123457");
    EXPECT_EQ(padded.GetDouble(999999), 0.1234567); // the element itself moves unchanged
    IZelFormVar& zeros = *screen.form->GetFormVar("L");
    ASSERT_EQ(zeros.GetSize(), 1000000);
    EXPECT_EQ(zeros.GetLong(0), 0);
    EXPECT_EQ(zeros.GetLong(999998), 0);
    // The only old value now sits in the last slot, behind 999999 zeros.
    EXPECT_EQ(zeros.GetLong(999999), 5);
    EXPECT_EQ(full.GetSize(), 1000000);
    EXPECT_EQ(full.GetStr(999999), "last");
}

TEST_F(TableApiTest, CallsThatFillAVariableStopAtTheCapBeforeChangingIt) {
    const LiftedDeadline lifted;
    Screen screen = OpenProbes("S:5,L:1,F:5,A:5,B:5,C:5,T:5", "import ZelAnal\n");
    for (const char* name : {"S", "L", "F", "A", "B", "C", "T"})
        Fill(screen, name, {"7"});
    // A file of one more line than the cap, and one of exactly the cap whose last line has no end.
    std::string over;
    // Every line has four bytes, and there is one line more than the cap allows.
    for (int i = 0; i < 1000001; ++i)
        over += "x,y\n";
    WriteFile(Root() / "Data" / "over.csv", over);
    WriteFile(Root() / "Data" / "cmb" / "over.cmb", over);
    // Dropping five bytes removes the whole last line and the line end before it. Exactly 1000000
    // lines are left, the last one without its end.
    WriteFile(Root() / "Data" / "full.csv", over.substr(0, over.size() - 5));
    // The error names the first variable affected and the size that was asked for. The calls with
    // two variables must leave the second one unchanged too.
    const std::pair<const char*, const char*> refused[] = {
        {"ListToVar(['x'] * 2000000, 'S')", "IndexError: S : Size[2000000] > 1000000"},
        {"ListToVar([0] * 1000001, 'L')", "IndexError: L : Size[1000001] > 1000000"},
        {"ChartDataToFormVar('F', ZelAnal.array(2000000))", "IndexError: F : Size[2000000] > 1000000"},
        {"CSVToFormVar('over.csv', 'A,B')", "IndexError: A : Size[1000001] > 1000000"},
        {"GetCmbTxt('over.cmb', 'C,T')", "IndexError: C : Size[1000001] > 1000000"},
    };
    for (const auto& [call, error] : refused)
        EXPECT_EQ(Probe(screen, call), error) << call;
    for (const char* name : {"S", "L", "F", "A", "B", "C", "T"})
        EXPECT_EQ(Items(screen, name), Strings{"7"}) << name;
    // Up to the cap they fill as before.
    EXPECT_EQ(Probe(screen, "CSVToFormVar('full.csv', 'A,B')"), "1");
    EXPECT_EQ(screen.form->GetFormVar("A")->GetSize(), 1000000);
    // The last entry comes from the line without a line end, so that line counts as a full one.
    EXPECT_EQ(screen.form->GetFormVar("B")->GetStr(999999), "y");
    EXPECT_EQ(Probe(screen, "ListToVar([3] * 1000000, 'L')"), "None");
    EXPECT_EQ(screen.form->GetFormVar("L")->GetLong(999999), 3);
    // The refusals above reach the script only as an IndexError; none of them is prompted.
    EXPECT_TRUE(m_prompts.prompts.empty()) << ::testing::PrintToString(PromptTexts());
}

TEST_F(TableApiTest, ListsAndSeriesConvertByTheVariablesKind) {
    // The digit after each name sets the variable's kind. In the conversions below 3 holds
    // doubles, 1 signed numbers, 2 unsigned numbers, and 5 and 8 texts.
    Screen screen = OpenProbes("D:3,L:1,U:2,S:5,T:8,F:3,E:3");
    EXPECT_EQ(Probe(screen, "ListToVar([1.9, -2, 3], 'D')"), "None");
    EXPECT_EQ(Probe(screen, "VarToList('D', 'f')"), "[1.9, -2.0, 3.0]");
    EXPECT_EQ(Probe(screen, "ListToVar([7, -8], 'L')"), "None");
    EXPECT_EQ(Probe(screen, "VarToList('L', 'L')"), "[7, -8]");
    // The value is above 2147483647, the largest signed 32-bit number, so it tells the unsigned
    // kind from the signed one.
    EXPECT_EQ(Probe(screen, "ListToVar([4000000000], 'U')"), "None");
    EXPECT_EQ(Items(screen, "U"), Strings{"4000000000"});
    EXPECT_EQ(Probe(screen, "ListToVar(['台', 'b'], 'S')"), "None");
    EXPECT_EQ(Probe(screen, "VarToList('S')"), "['台', 'b']");
    EXPECT_EQ(Probe(screen, "ListToVar(['x'], 'T')"), "None");
    EXPECT_EQ(Items(screen, "T"), Strings{"x"});

    // A bad item or a value out of range leaves the variable as it was.
    EXPECT_EQ(Probe(screen, "ListToVar([1, 'x'], 'L')").rfind("TypeError", 0), 0u);
    EXPECT_EQ(Probe(screen, "ListToVar([1, 2**40], 'L')").rfind("OverflowError", 0), 0u);
    EXPECT_EQ(Items(screen, "L"), (Strings{"7", "-8"}));
    // Only a list is taken. A tuple raises no error but leaves the variable as it was, and the
    // result is None just as after a successful call.
    EXPECT_EQ(Probe(screen, "ListToVar((1,), 'L')"), "None");
    EXPECT_EQ(Items(screen, "L"), (Strings{"7", "-8"}));
    EXPECT_EQ(Probe(screen, "ListToVar([1], 'Z')"), "RuntimeError: [Z] Formvar not found");
    EXPECT_EQ(Probe(screen, "VarToList('Z')"), "None");
    EXPECT_EQ(Probe(screen, "VarToList('L', 'q')"), "ValueError: type letter must be s, l or f, not 'q'");

    // Series: the values as doubles, and back from the series' begin on.
    EXPECT_EQ(Probe(screen, "ChartDataToFormVar('F', FormVarToChartData('D'))"), "3");
    EXPECT_EQ(Probe(screen, "VarToList('F', 'f')"), "[1.9, -2.0, 3.0]");
    // Doubles lose their fraction in a whole-number variable and are not rounded: 1.9 becomes 1.
    EXPECT_EQ(Probe(screen, "ChartDataToFormVar('L', FormVarToChartData('D'))"), "3");
    EXPECT_EQ(Items(screen, "L"), (Strings{"1", "-2", "3"}));
    // E has no entries, so the series is empty. The call answers 0 and empties L rather than
    // keeping the old numbers.
    EXPECT_EQ(Probe(screen, "ChartDataToFormVar('L', FormVarToChartData('E'))"), "0");
    EXPECT_EQ(Items(screen, "L"), Strings{});
    EXPECT_EQ(Probe(screen, "ChartDataToFormVar('D', [1.0])"),
              "TypeError: ChartDataToFormVar needs a ChartData series");
    EXPECT_EQ(Probe(screen, "FormVarToChartData('Z')"), "RuntimeError: [Z] Formvar not found");
}

// Items whose conversion empties their list (its __float__ or __index__ runs the script's code
// in the middle of the read): the list is read as it was when the call began. A fault kills the
// program, so the calls run in a child program.
TEST_F(TableApiTest, ListsThatTheirItemsEmptyAreReadAsTheyWere) {
    // Every item knows the list it sits in. Converting the first one clears that list, so 6 and 7
    // can come only from a copy, or from references taken before the first conversion.
    Screen screen = OpenProbes("D:3,L:1",
                               "import ZelAnal\n"
                               "class Emptier:\n"
                               "    def __init__(self, items, value):\n"
                               "        self.items, self.value = items, value\n"
                               "    def __float__(self):\n"
                               "        self.items.clear()\n"
                               "        return float(self.value)\n"
                               "    def __index__(self):\n"
                               "        self.items.clear()\n"
                               "        return self.value\n"
                               "def emptying():\n"
                               "    items = []\n"
                               "    items.extend(Emptier(items, k) for k in (5, 6, 7))\n"
                               "    return items\n"
                               "def series():\n"
                               "    s = FormVarToChartData('D')\n"
                               "    s.data = emptying()\n"
                               "    return s.data\n");
    // ListToVar gives None, so the expression goes on to the right side of "or" and reads the
    // variable back within the same probe.
    const std::pair<const char*, const char*> cases[] = {
        {"ListToVar(emptying(), 'D') or VarToList('D', 'f')", "[5.0, 6.0, 7.0]"},
        {"ListToVar(emptying(), 'L') or VarToList('L', 'l')", "[5, 6, 7]"},
        {"series()", "[5.0, 6.0, 7.0]"},
    };
    for (const auto& [call, result] : cases) {
        // The child answers only through its exit code: 10 for the right result, 11 for a wrong
        // one, and neither of them when it dies. The text it got goes to stderr, because an
        // expectation failing in the child would not be counted in this program.
        const std::optional<int> status = ExitOfChild([&screen, call = call, result = result] {
            const std::string got = Probe(screen, call);
            if (got != result) std::fprintf(stderr, "%s gave %s\n", call, got.c_str());
            return got == result ? 10 : 11;
        });
        EXPECT_EQ(status, 10) << call;
    }
}

TEST_F(TableApiTest, ConvValMapsByWholeKeysWithTheLastEntryAsDefault) {
    Screen screen = OpenProbes("V:5,T:5");
    // The "10" is there because it starts with the key 1 and must not be mapped by it; the empty
    // text checks a value for which no mapping has a key.
    Fill(screen, "V", {"1", "2", "3", "", "10"});
    // A last entry without "=" is the default for everything unmatched. Without one, unmatched
    // values keep their own text. A semicolon at the end does not make an empty default, and an
    // empty mapping copies the values.
    struct Case {
        const char* mapping;
        Strings mapped;
    } cases[] = {
        {"1=Buy;2=Sell;Other", {"Buy", "Sell", "Other", "Other", "Other"}},
        {"1=Buy;2=Sell", {"Buy", "Sell", "3", "", "10"}},
        {"10=Ten;1=One;", {"One", "2", "3", "", "Ten"}},
        {"", {"1", "2", "3", "", "10"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Probe(screen, std::string("ConvVal('V', '") + c.mapping + "', 'T')"), "1");
        EXPECT_EQ(Items(screen, "T"), c.mapped) << c.mapping;
    }
    // A missing target is prompted and answered with 0; no error is raised in the script.
    EXPECT_EQ(Probe(screen, "ConvVal('V', '1=A', 'Z')"), "0");
    EXPECT_EQ(PromptTexts(), Strings{"Can not find Z."});
}

TEST_F(TableApiTest, GetCmbTxtReadsCodesAndTexts) {
    Screen screen = OpenProbes("C:5,T:5");
    // Line ends are mixed on purpose. The line without a bar still takes up an entry, empty in
    // both variables, so codes and texts stay side by side. The last line has no line end and
    // gives its code with an empty text.
    WriteFile(Root() / "Data" / "cmb" / "side.cmb", "1|" + Big5("買進") + "\r\nplain\r\n2|Sell\n3|no end");
    EXPECT_EQ(Probe(screen, "GetCmbTxt('side.cmb', 'C,T')"), "4");
    EXPECT_EQ(Items(screen, "C"), (Strings{"1", "", "2", "3"}));
    EXPECT_EQ(Items(screen, "T"), (Strings{Big5("買進"), "", "Sell", ""}));
    // With one name given, the second is taken as empty and not found, hence the empty brackets in
    // the message.
    EXPECT_EQ(Probe(screen, "GetCmbTxt('side.cmb', 'C')"), "RuntimeError: [] Formvar not found");
    EXPECT_EQ(Probe(screen, "GetCmbTxt('none.cmb', 'C,T')"), "RuntimeError: Can't open file");
    EXPECT_EQ(PromptTexts(), Strings{"Can't open file"});
    EXPECT_EQ(Items(screen, "C").size(), 4u);
}

TEST_F(TableApiTest, ValuesPackAndTell) {
    Screen screen = OpenProbes("");
    // In the packed form each digit is stored in half a byte as its value plus 3, so 1234 gives
    // the halves 4, 5, 6, 7, and the bytes 0x45 0x67 read back as 1234. Days count from Sunday as
    // 0: 5 March 2024 is a Tuesday and gives 2.
    const std::pair<const char*, const char*> cases[] = {
        {"CvtBCD(1234, 3)", "b'Eg\\x16'"},  // 0x45 0x67 0x16
        {"CvtBCD(123, 2)", "b'E`'"},        // 0x45 0x60
        {"CvtBCD(-5, 2)", "b'\\x08\\x16'"}, // minus nibble 0, digit 5
        {"CvtBCD(1, 16)", "ValueError: packed length must be 0 to 15, not 16"},
        {"CvtInt(b'\\x45\\x67')", "1234"},
        {"CvtInt(CvtBCD(98765, 5))", "98765"},
        {"CvtInt(b'\\x08')", "0"},
        {"CvtInt(b'')", "0"},
        {"CvtInt(b'\\x44' * 8)", "ValueError: packed digits hold at most 7 bytes, not 8"},
        {"CvtInt('Eg')", "TypeError: bad argument type for built-in operation"},
        {"GetStrVal('never set')", "''"},
        {"GetDayOfWeek('2024', '3', '5')", "'2'"},
        {"GetDayOfWeek('2024', '2', '31')", "'6'"}, // 2 March
        {"GetDayOfWeek('2024', '13', '1')", "'-1'"},
        {"len(GetSystemTime())", "19"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Probe(screen, expression), expected) << expression;

    // Before 1900 the moment is time 0, told in local time.
    std::time_t zero = 0;
    // The expected day depends on the machine's time zone. Time 0 is a Thursday in UTC but still
    // Wednesday to the west of it, so the test works it out instead of naming a day.
    std::tm epoch{};
    localtime_r(&zero, &epoch);
    EXPECT_EQ(Probe(screen, "GetDayOfWeek('1800', '1', '1')"), "'" + std::to_string(epoch.tm_wday) + "'");

    EXPECT_EQ(Probe(screen, "SetStrVal('k', '台')"), "None");
    Screen other = OpenProbes(""); // the table is shared by every form
    EXPECT_EQ(Probe(other, "GetStrVal('k')"), "'台'");

    // The UTC clock: the date and time digits of now.
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[16];
    // Eight digits of the date, one for the weekday and two for the hour make the 11 characters
    // compared below. Minutes and seconds are left out because they can change between the two
    // readings of the clock.
    std::strftime(date, sizeof date, "%Y%m%d%w%H", &utc);
    EXPECT_EQ(Probe(screen, "GetSystemTime()[:11]"), "'" + std::string(date) + "'");
}

TEST_F(TableApiTest, FindStrategyClassifiesTwoOptionLegs) {
    // The code table belongs to the whole program and not to a screen, so it is emptied before the
    // test fills it and again at the end.
    CCodeTable::Reset();
    CCodeMarket* options = CCodeTable::AddNewMarket("option");
    auto add = [&](const char* code, const char* market, const char* expiry, const char* strike,
                   const char* cp) {
        CCodeFields* fields = CCodeTable::AddNewCode(options, code);
        fields->Set("Market", market);
        fields->Set("ExpDay", expiry);
        fields->Set("Strikeprice", strike);
        fields->Set("CPFlag", cp);
    };
    // C1 is the first leg of every case; the other codes differ from it in option kind, strike,
    // month or market, so each case shows what one difference does.
    add("C1", "TXO", "202401", "17000", "C");
    add("C2", "TXO", "202401", "17500", "C");
    add("P1", "TXO", "202401", "17000", "P");
    add("P2", "TXO", "202401", "17500", "P");
    add("C3", "TXO", "202402", "17000", "C");
    add("W1", "TX1", "202401", "17500", "C");
    add("W2", "TX1", "202401", "17000", "C");
    add("E1", "TEO", "202401", "17000", "C");
    Screen screen = OpenProbes("");
    // Two bought legs need a call and a put: equal strikes give 3, different ones 4. With the
    // second leg sold, the higher strike of C2 gives 1, a later month or market TX1 at the same
    // strike gives 2, and a put at the same strike gives 5. TX1 pairs with TXO but TEO does not,
    // and whatever fits nothing gives a blank.
    const std::pair<const char*, const char*> cases[] = {
        {"'B', 'C1', 'B', 'P1'", "'3'"}, {"'B', 'C1', 'B', 'P2'", "'4'"}, {"'B', 'C1', 'B', 'C2'", "' '"},
        {"'B', 'C1', 'S', 'C2'", "'1'"}, {"'B', 'C1', 'S', 'W1'", "' '"}, {"'B', 'C1', 'S', 'W2'", "'2'"},
        {"'B', 'C1', 'S', 'C3'", "'2'"}, {"'B', 'C1', 'S', 'P1'", "'5'"}, {"'B', 'C1', 'S', 'P2'", "' '"},
        {"'B', 'C1', 'S', 'E1'", "' '"},
    };
    for (const auto& [legs, expected] : cases)
        EXPECT_EQ(Probe(screen, std::string("FindStrategy(") + legs + ")"), expected) << legs;
    CCodeTable::Reset();
}

} // namespace
