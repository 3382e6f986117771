/*
 * Checks how CCodeTable turns an XML description and the text files it names into markets of codes
 * and fields, and how those are looked up. A test writes both into the data folder, calls
 * LoadCodeTable and reads the result back through the static lookups; problems are read from the
 * recorded prompts. The table is shared static state, so a second load acts on what the first
 * left, which the tests of replacing, refreshing and loading on request depend on. File names,
 * separators and positions all come from the description.
 */
#include "CodeTableFixture.h"

#include <filesystem>

namespace {

using Parts = std::vector<std::string>;

class CodeLoadTest : public CodeTableFixture {
protected:
    // A description of one fixed-width stock file: code 6, name 8, TseOtc 1.
    void WriteStockDescription(const std::string& fileName = "Code/stock.txt") {
        // The key and the Code field both cover bytes 0 to 5, so a code is also readable as a
        // field of its own entry. A full line has 6 + 8 + 1 = 15 bytes.
        WriteData("Stock.xml", "<CODETABLE><CODE FILENAME='" + fileName +
                                   "' TYPE='FIXED'><KEY START='0' SIZE='6'>stock</KEY>"
                                   "<FIELD START='0' SIZE='6'>Code</FIELD><FIELD START='6' SIZE='8'>Name</FIELD>"
                                   "<FIELD START='14' SIZE='1'>TseOtc</FIELD></CODE></CODETABLE>");
    }
    std::string Field(const std::string& market, const std::string& code, const std::string& field) {
        return CCodeTable::GetCodeData(market, code, field);
    }
};

TEST_F(CodeLoadTest, FixedWidthLinesAreCutByBytes) {
    WriteStockDescription();
    // Positions count Big5 bytes, not characters: a three-character name takes 6 bytes, and two
    // blanks fill it up to 8, which puts the market digit at byte 14.
    WriteData("Code/stock.txt",
              "2330  台積電  0\r\n"
              "1357  兆豐食  1\r\n"
              "\r\n"
              "12\r\n"
              "1357  兆豐食品1\r\n"  // the same code again: the later line wins
              "2317  鴻海    0");      // last line without a line end
    EXPECT_EQ(CCodeTable::LoadCodeTable("Stock.xml"), 0);
    EXPECT_TRUE(m_prompts.prompts.empty());

    // The repeated 1357 keeps the place of its first line and takes the contents of the later one.
    // Codes keep the blanks that pad them to 6 bytes.
    EXPECT_EQ(Codes("stock"), (Parts{"2330  ", "1357  ", "", "12", "2317  "}));
    EXPECT_EQ(Field("stock", "2330  ", "Name"), B5("台積電  "));
    EXPECT_EQ(Field("stock", "2330  ", "TseOtc"), "0");  // the CR is not part of the line
    EXPECT_EQ(Field("stock", "1357  ", "Name"), B5("兆豐食品"));
    EXPECT_EQ(Field("stock", "1357  ", "TseOtc"), "1");
    EXPECT_EQ(Field("stock", "2317  ", "TseOtc"), "0");
    // A short line gives what it has; fields past its end are empty but present.
    const CCodeFields* shortLine = CCodeTable::GetCodeList("stock", "12");
    ASSERT_NE(shortLine, nullptr);
    EXPECT_EQ(shortLine->Get("Code"), "12");
    // Has tells a field that is present but empty from one that is absent, which the empty text
    // alone would not show.
    ASSERT_TRUE(shortLine->Has("Name"));
    EXPECT_EQ(shortLine->Get("Name"), "");
    // An empty line is an entry under the empty code.
    const CCodeFields* empty = CCodeTable::GetCodeList("stock", "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Get("Code"), "");
    // The description names no sFlag; entries from fixed-width files carry it in addition to their
    // described fields, while entries from separated files do not.
    EXPECT_EQ(empty->Get("sFlag"), "0");
    // Keys are exact: no trimming, no case folding.
    EXPECT_EQ(CCodeTable::GetCodeList("stock", "2330"), nullptr);
    EXPECT_EQ(CCodeTable::GetCodeList("Stock", "2330  "), nullptr);
}

TEST_F(CodeLoadTest, DefinitionsFollowTheDescriptionRules) {
    // Names of elements, attributes and TYPE values without regard to case; numbers read like
    // atol; the last KEY counts; other children are ignored; a FIELD without SIZE is empty.
    WriteData("D.xml",
              "<R><code filename='a.txt' type='fixed'><Key start='9' size='1'>wrong</Key><NOTE>x</NOTE>"
              "<KEY START=' 0' SIZE='4abc'>m</KEY><field Start='4' SIZE='2'>A</field><FIELD START='4'>B</FIELD>"
              "<FIELD START='-3' SIZE='2'>C</FIELD></code></R>");
    // START ' 0' reads as 0 and SIZE '4abc' as 4, so the code is ABCD. A takes the two bytes from
    // 4 on, xy. C starts at -3, which is raised to 0, and its size of 2 still gives AB.
    WriteData("a.txt", "ABCDxy\n");
    CCodeTable::LoadCodeTable("D.xml");
    EXPECT_EQ(CCodeTable::GetMarketData("wrong"), nullptr);
    const CCodeFields* f = CCodeTable::GetCodeList("m", "ABCD");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Get("A"), "xy");
    ASSERT_TRUE(f->Has("B"));
    EXPECT_EQ(f->Get("B"), "");
    EXPECT_EQ(f->Get("C"), "AB");  // a negative start counts from the line's start
}

TEST_F(CodeLoadTest, TypeAndSeparatorCarryOverToTheNextCodeNode) {
    WriteData("D.xml",
              "<R><CODE FILENAME='a.txt' TYPE='VARIABLE' SPERATOR=';'><KEY IDX='0'>a</KEY>"
              "<FIELD IDX='1'>V</FIELD></CODE>"
              "<CODE FILENAME='b.txt'><KEY IDX='1'>b</KEY><FIELD IDX='0'>V</FIELD></CODE></R>");
    // The second node gives neither TYPE nor SPERATOR. Its line splits at the semicolon only
    // because both carry over from the first node; its key is part 1, k2, and its field part 0,
    // v2.
    WriteData("a.txt", "k1;v1\n");
    WriteData("b.txt", "v2;k2\n");
    CCodeTable::LoadCodeTable("D.xml");
    EXPECT_TRUE(m_prompts.prompts.empty());
    EXPECT_EQ(Field("a", "k1", "V"), "v1");
    EXPECT_EQ(Field("b", "k2", "V"), "v2");
}

TEST_F(CodeLoadTest, AMissingFilenameOrTypeEndsTheWalk) {
    WriteData("a.txt", "A\n");
    WriteData("NoType.xml",
              "<R><CODE FILENAME='a.txt'><KEY START='0' SIZE='1'>first</KEY></CODE>"
              "<CODE FILENAME='a.txt' TYPE='FIXED'><KEY START='0' SIZE='1'>second</KEY></CODE></R>");
    CCodeTable::LoadCodeTable("NoType.xml");
    EXPECT_EQ(PromptTexts(), Parts{"CodeTable : Type Not Found"});
    // The second node is complete and names a readable file, yet it is not loaded, because the
    // walk ended at the node before it.
    EXPECT_EQ(CCodeTable::GetMarketData("second"), nullptr);

    WriteData("NoName.xml",
              "<R><CODE FILENAME='a.txt' TYPE='FIXED'><KEY START='0' SIZE='1'>kept</KEY></CODE>"
              "<CODE TYPE='FIXED'><KEY START='0' SIZE='1'>x</KEY></CODE>"
              "<CODE FILENAME='a.txt'><KEY START='0' SIZE='1'>after</KEY></CODE></R>");
    CCodeTable::LoadCodeTable("NoName.xml");
    EXPECT_EQ(PromptTexts().back(), "CodeTable : FILENAME Not Found");
    // Markets filled before the faulty node stay loaded; ending the walk undoes nothing.
    EXPECT_NE(CCodeTable::GetMarketData("kept"), nullptr);
    EXPECT_EQ(CCodeTable::GetMarketData("after"), nullptr);
}

TEST_F(CodeLoadTest, FilesThatCannotBeReadAreReportedAndSkipped) {
    // The later nodes have no TYPE and take FIXED from the first one, although the file of that
    // node cannot be opened.
    WriteData("D.xml",
              "<R><CODE FILENAME='missing.txt' TYPE='FIXED'><KEY START='0' SIZE='1'>gone</KEY></CODE>"
              "<CODE FILENAME='../outside.txt'><KEY START='0' SIZE='1'>outside</KEY></CODE>"
              "<CODE FILENAME='a.txt'><KEY START='0' SIZE='1'>a</KEY></CODE></R>");
    // The file does exist one level above the data folder, so the refusal is due to its path and
    // not to a failed open.
    m_root.Write("outside.txt", "X\n");
    WriteData("a.txt", "A\n");
    // LoadCodeTable returns 0 here as it does after a full success, so a caller learns of skipped
    // files from the prompts and not from the result.
    EXPECT_EQ(CCodeTable::LoadCodeTable("D.xml"), 0);
    EXPECT_EQ(PromptTexts(), (Parts{DataDir() + "/missing.txt File Open Error",
                                    "CodeTable : FILENAME Not Allowed : ../outside.txt"}));
    EXPECT_EQ(CCodeTable::GetMarketData("gone"), nullptr);
    EXPECT_EQ(CCodeTable::GetMarketData("outside"), nullptr);
    EXPECT_EQ(Codes("a"), Parts{"A"});

    // A missing description is the XML reader's report; nothing changes.
    EXPECT_EQ(CCodeTable::LoadCodeTable("Nothing.xml"), 0);
    EXPECT_EQ(PromptTexts().back(), "file not found : " + DataDir() + "/Nothing.xml");
    EXPECT_EQ(Codes("a"), Parts{"A"});
}

TEST_F(CodeLoadTest, AFullLoadReplacesOnlyTheMarketsItFills) {
    WriteStockDescription();
    WriteData("Code/stock.txt", "2330  台積電  0\n");
    WriteData("Other.xml", "<R><CODE FILENAME='o.txt' TYPE='FIXED'><KEY START='0' SIZE='1'>other</KEY></CODE></R>");
    WriteData("o.txt", "O\n");
    CCodeTable::LoadCodeTable("Other.xml");
    CCodeTable::LoadCodeTable("Stock.xml");
    WriteData("Code/stock.txt", "2317  鴻海    0\n");
    CCodeTable::LoadCodeTable("Stock.xml");
    // The file now holds one other code, and 2330 is gone: a load without a filter replaces the
    // whole market instead of merging into it.
    EXPECT_EQ(Codes("stock"), Parts{"2317  "});
    EXPECT_EQ(Codes("other"), Parts{"O"});
    // Markets are walked in the order they were first loaded.
    EXPECT_EQ(CCodeTable::GetMarketType("O"), "other");
    CCodeTable::UnLoadCodeTable();
    EXPECT_EQ(CCodeTable::GetMarketData("stock"), nullptr);
    EXPECT_EQ(CCodeTable::GetMarketData("other"), nullptr);
}

TEST_F(CodeLoadTest, ARefreshDropsVanishedCodesAndLeavesEveryFlagAtZero) {
    WriteStockDescription();
    WriteData("Code/stock.txt", "2330  台積電  0\n1357  兆豐食  0\n2317  鴻海    0\n");
    CCodeTable::LoadCodeTable("Stock.xml");
    // This pointer is held across the refresh to show below that the entry keeps its address.
    const CCodeFields* kept = CCodeTable::GetCodeList("stock", "2330  ");

    // One code changes its last field, one vanishes and one is new, so a single refresh has to
    // update, remove and add.
    WriteData("Code/stock.txt", "2330  台積電  1\n2317  鴻海    0\n2454  聯發科  0\n");
    // The filter is the file's own name, after its folder; anything else refreshes nothing.
    CCodeTable::LoadCodeTable("Stock.xml", "Code/stock.txt");
    CCodeTable::LoadCodeTable("Stock.xml", "other.txt");
    EXPECT_EQ(Codes("stock"), (Parts{"2330  ", "1357  ", "2317  "}));

    CCodeTable::LoadCodeTable("Stock.xml", "stock.txt");
    EXPECT_TRUE(m_prompts.prompts.empty());
    EXPECT_EQ(Codes("stock"), (Parts{"2330  ", "2317  ", "2454  "}));
    // The flag must be 0 for kept and new entries alike, so that each refresh starts from the same
    // state.
    for (const auto& [code, fields] : *CCodeTable::GetMarketData("stock"))
        EXPECT_EQ(fields.Get("sFlag"), "0") << code;
    // Callers may hold a pointer to an entry through a refresh as long as its code is still in the
    // file; they then see the new values.
    EXPECT_EQ(CCodeTable::GetCodeList("stock", "2330  "), kept);  // refreshed in place
    EXPECT_EQ(kept->Get("TseOtc"), "1");
}

TEST_F(CodeLoadTest, ARefreshKeepsTheParsingOfItsNode) {
    WriteData("D.xml",
              "<R><CODE FILENAME='Code/f.txt' TYPE='VARIABLE' SPERATOR=','><KEY IDX='0'>ffuture</KEY>"
              "<FIELD IDX='1'>Name</FIELD></CODE></R>");
    // The codes contain '|' themselves, so they stay whole only while the node's own separator,
    // the comma, is used.
    WriteData("Code/f.txt", "CME|ES|202612,ES 12\nCME|NQ|202612,NQ 12\n");
    CCodeTable::LoadCodeTable("D.xml");
    WriteData("Code/f.txt", "CME|ES|202612,ES Dec\nCME|ES|202703,ES Mar\n");
    CCodeTable::LoadCodeTable("D.xml", "f.txt");
    // NQ is gone and the March contract is new, so vanished codes are dropped for separated files
    // too, although their entries have no sFlag.
    EXPECT_EQ(Codes("ffuture"), (Parts{"CME|ES|202612", "CME|ES|202703"}));
    EXPECT_EQ(Field("ffuture", "CME|ES|202612", "Name"), "ES Dec");
    EXPECT_FALSE(CCodeTable::GetCodeList("ffuture", "CME|ES|202703")->Has("sFlag"));
}

TEST_F(CodeLoadTest, SeparatedLinesTakeTheirPartsByIndex) {
    WriteData("D.xml",
              "<R><CODE FILENAME='s.txt' TYPE='VARIABLE' SPERATOR='|'><KEY IDX='1'>sep</KEY>"
              "<FIELD IDX='0'>A</FIELD><FIELD IDX='2'>B</FIELD><FIELD IDX='3'>C</FIELD></CODE></R>");
    WriteData("s.txt",
              "a1||k1|b1|\n"  // a run of separators gives no empty part; the trailing one an empty last part
              "onlyone\n"     // too short to hold the code: not a code
              "a2|k2\n"       // fields past the end are empty
              "四|k3|x\n");   // the second byte of 四 is '|' and does not split
    CCodeTable::LoadCodeTable("D.xml");
    // The first line gives the parts a1, k1, b1 and an empty one, so index 1 is k1, index 2 is b1
    // and index 3 is empty. The line without a separator has no part 1 and therefore adds no
    // entry.
    EXPECT_EQ(Codes("sep"), (Parts{"k1", "k2", "k3"}));
    EXPECT_EQ(Field("sep", "k1", "A"), "a1");
    EXPECT_EQ(Field("sep", "k1", "B"), "b1");
    ASSERT_TRUE(CCodeTable::GetCodeList("sep", "k1")->Has("C"));
    EXPECT_EQ(Field("sep", "k2", "B"), "");
    EXPECT_EQ(Field("sep", "k3", "A"), B5("四"));
    EXPECT_FALSE(CCodeTable::GetCodeList("sep", "k1")->Has("sFlag"));
}

TEST_F(CodeLoadTest, StrSplitKeepsItsRules) {
    struct Case {
        std::string text, separator;
        Parts parts;
    };
    // A separator at the very start stops the splitting, so the text comes back whole, as it does
    // for an empty separator. In the Big5 case the second byte of both characters is a backslash,
    // and only the one standing alone splits.
    const Case cases[] = {
        {"a,,b", ",", {"a", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {",a,b", ",", {",a,b"}},
        {"", ",", {""}},
        {"abc", ",", {"abc"}},
        {"a--b", "--", {"a", "-b"}},  // the search resumes one byte after a separator
        {B5("許功\\x"), "\\", {B5("許功"), "x"}},
        {"a,b", "", {"a,b"}},
    };
    for (const Case& c : cases) {
        // The vector starts with an entry of its own because StrSplit appends to it and does not
        // clear it.
        Parts parts{"kept"};
        CCodeTable::StrSplit(parts, c.text, c.separator);
        Parts expected{"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(parts, expected) << c.text;
    }
}

TEST_F(CodeLoadTest, ReadsNeverAddEntries) {
    WriteStockDescription();
    WriteData("Code/stock.txt", "2330  台積電  0\n");
    CCodeTable::LoadCodeTable("Stock.xml");
    const CCodeFields* fields = CCodeTable::GetCodeList("stock", "2330  ");
    // The count is taken before the failed lookups and compared after them. A lookup that inserted
    // what it did not find, as operator[] of a std::map does, would raise it.
    size_t fieldCount = fields->GetCount();
    EXPECT_EQ(CCodeTable::GetCodeData("stock", "9999  ", "Name"), "");
    EXPECT_EQ(CCodeTable::GetCodeData("stock", "2330  ", "NoSuchField"), "");
    EXPECT_EQ(CCodeTable::GetCodeData("nomarket", "2330  ", "Name"), "");
    // ChkMarket takes the code first and the market second, the reverse of GetCodeData.
    EXPECT_EQ(CCodeTable::ChkMarket("9999  ", "stock"), 0);
    EXPECT_EQ(Codes("stock"), Parts{"2330  "});
    EXPECT_EQ(fields->GetCount(), fieldCount);
    EXPECT_EQ(CCodeTable::GetMarketData("nomarket"), nullptr);
    EXPECT_EQ(CCodeTable::GetMarketType("9999  "), "");
}

class OverseasTest : public CodeLoadTest {
protected:
    // Each character of the argument becomes one market: "po" describes gbhkp and gbhko. They all
    // read the same hk.txt, whose line is a 5-byte code and a 4-byte Big5 name.
    void WriteOverseas(const std::string& markets) {
        std::string xml = "<R>";
        for (char c : markets)
            xml += std::string("<CODE FILENAME='hk.txt' TYPE='FIXED'><KEY START='0' SIZE='5'>gbhk") + c +
                   "</KEY><FIELD START='5' SIZE='4'>Name</FIELD></CODE>";
        WriteData("ZelGBCode.xml", xml + "</R>");
        WriteData("hk.txt", "00700騰訊\n");
    }
};

TEST_F(OverseasTest, OverseasMarketsLoadOnTheirFirstRequest) {
    WriteOverseas("po");
    // Direct lookups do not load them.
    EXPECT_EQ(CCodeTable::GetCodeData("gbhkp", "00700", "Name"), "");
    EXPECT_EQ(CCodeTable::GetCodeList("gbhkp", "00700"), nullptr);

    // GetMarketData is the call that triggers the load, so the direct lookups above have to come
    // first. Asking for gbhko loads the whole description, which is why gbhkp is found below
    // without a request of its own.
    CCodeMarket* options = CCodeTable::GetMarketData("gbhko");
    ASSERT_NE(options, nullptr);
    const CCodeFields* tencent = options->Find("00700");
    EXPECT_EQ(CCodeTable::GetCodeData("gbhkp", "00700", "Name"), B5("騰訊"));

    // A market the description lacks is looked for again on every request; the markets
    // already loaded are not replaced, so what callers hold stays valid.
    EXPECT_EQ(CCodeTable::GetMarketData("gbhka"), nullptr);
    // The new description names the two loaded markets again beside the missing one, so the load
    // it triggers meets markets that callers already hold.
    WriteOverseas("poa");
    ASSERT_NE(CCodeTable::GetMarketData("gbhka"), nullptr);
    EXPECT_EQ(CCodeTable::GetMarketData("gbhko"), options);
    // Both the market and its entry must keep their addresses; a plain full load would have filled
    // the market anew.
    EXPECT_EQ(options->Find("00700"), tencent);
    // A market that is absent from a readable description is not reported, unlike a description
    // file that is missing.
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(OverseasTest, AMissingOverseasDescriptionIsReportedOnce) {
    EXPECT_EQ(CCodeTable::GetMarketData("gbhkp"), nullptr);
    EXPECT_EQ(CCodeTable::GetMarketData("gbhkp"), nullptr);
    EXPECT_EQ(CCodeTable::GetMarketData("gbhka"), nullptr);
    // Three requests for two different markets give one prompt, so the report is made once for the
    // description and not once for each market.
    EXPECT_EQ(PromptTexts(), Parts{"file not found : " + DataDir() + "/ZelGBCode.xml"});
    // It is still tried: once it arrives, it loads.
    WriteOverseas("p");
    EXPECT_NE(CCodeTable::GetMarketData("gbhkp"), nullptr);
}

}  // namespace
