// The request log viewer on logs laid out as Main writes them: the head lists, the decoded
// trees, what it traces and what it leaves alone.
#include "ReqLogFixture.h"

#include <QLineEdit>
#include <QTextEdit>

namespace {

using namespace std::string_literals;
using D = CReqLogDlg;

TEST_F(ReqLogTest, WithoutAMainFrameTheViewerDoesNotOpen) {
    CReqLogDlg dialog;
    EXPECT_EQ(dialog.DoModalDlg(), -1);
    dialog.DoModalessDlg(nullptr);
    EXPECT_EQ(dialog.AsCDialog(), nullptr);
    EXPECT_EQ(dialog.GetValuePtr("ZELMAINFRAME"), nullptr);
}

TEST_F(ReqLogTest, ListsTheFramesRequestsInCodeOrderAndTracesACodeListedTwice) {
    Define("410100", {}, {});
    Define("abc001", {}, {});
    Define("190001", {}, {});
    // The map tells codes apart by case, the list does not.
    Define("ABC001", {}, {});
    Open();
    EXPECT_EQ(m_dialog->windowTitle(), "Request Log Viewer");
    EXPECT_EQ(Column(List(), 0), (Texts{"190001", "410100", "ABC001"}));
    EXPECT_EQ(Column(List(), 1), (Texts{"Request 190001", "Request 410100", "Request ABC001"}));
    EXPECT_EQ(Trace(), Texts{"Identical Request is exist!"});
    EXPECT_EQ(InHead()->headerItem()->text(0), "FIELD");
    EXPECT_EQ(OutHead()->headerItem()->text(1), "DATA");
}

TEST_F(ReqLogTest, FindSelectsTheFirstCodeFromTwoCharactersOnAndShowsNoLogs) {
    Define("190001", {}, {});
    Define("190005", {}, {});
    Define("410100", {}, {});
    Define("A10010", {}, {});
    WritePair("190005", {}, {});
    Open();
    auto* find = Ctrl<QLineEdit>(D::IDC_REGLOG_EDITFIND);
    auto current = [&] { return List()->currentItem() ? List()->currentItem()->text(0).toStdString() : ""; };
    find->setText("4");
    EXPECT_EQ(current(), "");
    find->setText("41");
    EXPECT_EQ(current(), "410100");
    find->setText("a1");
    EXPECT_EQ(current(), "A10010");
    find->setText("zz");
    EXPECT_EQ(current(), "A10010");
    find->setText("190005");
    EXPECT_EQ(current(), "190005");
    EXPECT_EQ(InHead()->topLevelItemCount(), 0);
    EXPECT_TRUE(Trace().empty());
}

TEST_F(ReqLogTest, HeadListsShowTheHeaderAndTheKeysOfAKeyedRequest) {
    Define("190001", {Single({LogItem(4, 6, "CODE")})}, {Single({LogItem(4, 6, "CODE")})});
    WritePair("190001", Body().Text("2330  ").Bytes(), Body().Text("2330  ").Bytes());
    // Keys of two bytes by the definition, whatever the key size text says; the next key holds
    // a letter pair, the previous one a byte above 127 and a digit.
    Define("500204", {}, {}, 2);
    const std::string keys = "0001" "0009" "AB" "\xC8" "1";
    WriteLog("500204-send.bin", SendHeader("500204") + keys);
    WriteLog("500204-recv.bin", RecvHeader("500204") + keys);
    Open();

    Click("190001");
    EXPECT_EQ(Head(InHead()), (Texts{"HWND=ABC12", "TrSeq=7", "TRCode=190001"}));
    EXPECT_EQ(Head(OutHead()), (Texts{"HWND=F00D", "TrSeq=7", "TRCode=190001"}));
    // Each trace line starts with the box's line number in ten columns and a blank.
    const QString trace = Ctrl<QTextEdit>(D::IDC_REQLOG_TRACE)->toPlainText();
    EXPECT_EQ(trace.toStdString(), "1          " + LogPath("190001-send.bin") + "\n2          " +
                                       LogPath("190001-recv.bin") + "\n");

    Click("500204");
    const Texts keyed{"HWND=ABC12", "TrSeq=7",       "TRCode=500204",   "Next Type=0001",
                      "Key Size=[2] : 0009", "Next=AB[41 42 ]", "Prev=1[C8 31 ]"};
    EXPECT_EQ(Head(InHead()), keyed);
    EXPECT_EQ(Head(OutHead()).size(), 7u);
    EXPECT_EQ(Head(OutHead())[0], "HWND=F00D");
}

// One output layout and body per case; the input side stays empty.
struct DecodeCase {
    const char* what;
    std::vector<ZelRecord> out;
    std::string body;
    Texts tree;
    Texts trace; // after the two file lines
};

class ReqLogDecodeTest : public ReqLogTest, public ::testing::WithParamInterface<int> {};

std::vector<DecodeCase> DecodeCases() {
    const ZelItem price = LogItem(1, 4, "P");
    return {
        {"a 4-byte count", {Repeated(0, "", {price})}, Body().Long(2).Long(10).Long(20).Bytes(),
         {"Array", "  0", "    " + Line("P", "10"), "  1", "    " + Line("P", "20")}, {}},
        {"four count characters", {Repeated(1, "", {price})}, Body().Text("0001").Long(5).Bytes(),
         {"Array", "  0", "    " + Line("P", "5")}, {}},
        {"four count characters, type 2", {Repeated(2, "", {price})}, Body().Text("0002").Long(5).Long(6).Bytes(),
         {"Array", "  0", "    " + Line("P", "5"), "  1", "    " + Line("P", "6")}, {}},
        {"a count received earlier in the request",
         {Single({LogItem(1, 4, "CNT")}), Repeated(10, "CNT", {price})}, Body().Long(2).Long(7).Long(8).Bytes(),
         {"Single", "  " + Line("CNT", "2"), "Array", "  0", "    " + Line("P", "7"), "  1", "    " + Line("P", "8")},
         {}},
        {"a count received earlier, type 12", {Single({LogItem(1, 4, "CNT")}), Repeated(12, "CNT", {price})},
         Body().Long(1).Long(9).Bytes(), {"Single", "  " + Line("CNT", "1"), "Array", "  0", "    " + Line("P", "9")},
         {}},
        {"the number in LEN", {Repeated(1001, "3", {price})}, Body().Long(1).Long(2).Long(3).Bytes(),
         {"Array", "  0", "    " + Line("P", "1"), "  1", "    " + Line("P", "2"), "  2", "    " + Line("P", "3")}, {}},
        {"a count of 0 reads nothing for the record", {Repeated(0, "", {price}), Single({LogItem(1, 4, "V")})},
         Body().Long(0).Long(4).Bytes(), {"Array", "Single", "  " + Line("V", "4")}, {}},
        {"a count the request does not have", {Repeated(11, "NOPE", {price})}, Body().Long(1).Bytes(), {"Array"},
         {"190001.NOPE : no such form variable for the count"}},
        {"a count above 99999", {Repeated(0, "", {price}), Single({LogItem(1, 4, "V")})},
         Body().Long(100000).Long(3).Bytes(), {"Single", "  " + Line("V", "3")}, {"size may be error"}},
        {"a count below 0", {Repeated(1002, "-1", {price})}, Body().Long(1).Bytes(), {}, {"size may be error"}},
        {"texts with their lengths in the packet",
         {Single({LogItem(5, 0, "VS"), LogItem(8, 0, "VZ"), LogItem(4, 4, "S")})},
         Body().Long(3).Text("abc").Text("0002xy").Text("ok\0\0"s).Bytes(),
         {"Single", "  " + Line("VS", "abc"), "  " + Line("VZ", "xy"), "  " + Line("S", "ok")}, {}},
        {"other number kinds", {Single({LogItem(2, 4, "U"), LogItem(3, 8, "D"), LogItem(6, 4, "DT"), LogItem(7, 4, "TM")})},
         Body().Long(-1).Double(1.5).Long(2026 | 12 << 16 | 16 << 24).Long(9 | 30 << 8 | 5 << 16).Bytes(),
         {"Single", "  " + Line("U", "4294967295"), "  " + Line("D", "1.500000"), "  " + Line("DT", "20261216"),
          "  " + Line("TM", "9300500")},
         {}},
        {"constants and skips show no line",
         {Single({LogItem(11, 4, "K"), LogItem(14, 3, ""), LogItem(1000, 2, "gap"), LogItem(1, 4, "V")})},
         Body().Text("xx").Long(42).Bytes(), {"Single", "  " + Line("V", "42")}, {}},
        {"two items of one name share a variable", {Single({LogItem(1, 4, "X")}), Single({LogItem(1, 4, "X")})},
         Body().Long(1).Long(2).Bytes(), {"Single", "  " + Line("X", "1"), "Single", "  " + Line("X", "2")}, {}},
        {"a truncated packet", {Single({LogItem(1, 4, "A"), LogItem(1, 4, "B")}), Repeated(0, "", {price})},
         Body().Long(1).Text("\0\0"s).Bytes(), {"Single", "  " + Line("A", "1")}, {"No more data"}},
        {"a row cut short", {Repeated(1000, "2", {price, LogItem(4, 10, "N")})}, Body().Long(1).Text("abc").Bytes(),
         {"Array", "  0", "    " + Line("P", "1")}, {"No more data"}},
        {"a length type outside the table", {Repeated(7, "", {price})}, Body().Long(1).Bytes(), {}, {"<file>"}},
    };
}

TEST_P(ReqLogDecodeTest, DecodesTheBody) {
    const DecodeCase c = DecodeCases()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.what);
    Define("190001", {}, c.out);
    WritePair("190001", {}, c.body);
    Open();
    Click("190001");
    EXPECT_EQ(Labels(OutTree()), c.tree);
    const Texts trace = Trace();
    ASSERT_GE(trace.size(), 2u);
    const Texts rest(trace.begin() + 2, trace.end());
    if (c.trace == Texts{"<file>"}) {
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_TRUE(rest[0].starts_with("ReqLogDecode.cpp(")) << rest[0];
        EXPECT_TRUE(rest[0].ends_with("):없는 데이터 길이 type")) << rest[0];
    } else {
        EXPECT_EQ(rest, c.trace);
    }
    // The frame's definition is left as it was: no variables, the count's name as written.
    for (const ZelRecord& record : m_frame.requests["190001"]->m_arrOutRecord) {
        EXPECT_EQ(record.m_strLen, c.out[&record - m_frame.requests["190001"]->m_arrOutRecord.data()].m_strLen);
        for (const ZelItem& item : record.m_arrItem) EXPECT_EQ(item.m_pFormVar, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReqLogDecodeTest, ::testing::Range(0, static_cast<int>(DecodeCases().size())));

TEST_F(ReqLogTest, TheSentCodeAndTheReceivedItemsOfOneNameShareTheirVariable) {
    Define("190001", {Single({LogItem(4, 6, "CODE")})},
           {Single({LogItem(4, 6, "CODE"), LogItem(4, 8, "NAME")}), Repeated(1000, "2", {LogItem(1, 4, "BID")})});
    WritePair("190001", Body().Text("2330  ").Bytes(),
              Body().Text("2317  ").Text("\xC2\x45\xAE\xFC\0\0\0\0"s).Long(101).Long(102).Bytes());
    Open();
    Click("190001");
    EXPECT_EQ(Labels(InTree()), (Texts{"Single", "  " + Line("CODE", "2330  ")}));
    // The name is Big5 text ("鴻海"), shown as such.
    EXPECT_EQ(Labels(OutTree()), (Texts{"Single", "  " + Line("CODE", "2317  "), "  " + Line("NAME", "鴻海"), "Array",
                                        "  0", "    " + Line("BID", "101"), "  1", "    " + Line("BID", "102")}));
    // The first record and its children are open, as in the generator.
    EXPECT_TRUE(OutTree()->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(OutTree()->topLevelItem(1)->isExpanded());
    EXPECT_TRUE(InTree()->topLevelItem(0)->isExpanded());
}

TEST_F(ReqLogTest, MissingLogsLeaveWhatIsShown) {
    Define("190001", {Single({LogItem(1, 4, "IN")})}, {Single({LogItem(1, 4, "OUT")})});
    Define("190002", {Single({LogItem(1, 4, "IN")})}, {Single({LogItem(1, 4, "OUT")})});
    Define("190003", {Single({LogItem(1, 4, "IN")})}, {Single({LogItem(1, 4, "OUT")})});
    WritePair("190001", Body().Long(1).Bytes(), Body().Long(2).Bytes());
    WriteLog("190003-send.bin", SendHeader("190003") + Body().Long(3).Bytes());
    Open();
    Click("190001");
    const Texts in{"Single", "  " + Line("IN", "1")};
    EXPECT_EQ(Labels(OutTree()), (Texts{"Single", "  " + Line("OUT", "2")}));
    // No send log: the display stays.
    Click("190002");
    EXPECT_EQ(Labels(InTree()), in);
    EXPECT_EQ(Labels(OutTree()), (Texts{"Single", "  " + Line("OUT", "2")}));
    EXPECT_EQ(Head(OutHead()).size(), 3u);
    EXPECT_EQ(Trace().back(), "190002 Log File not found");
    // No receive log: the input side is shown, the output side empty.
    Click("190003");
    EXPECT_EQ(Labels(InTree()), (Texts{"Single", "  " + Line("IN", "3")}));
    EXPECT_EQ(Labels(OutTree()), Texts{});
    EXPECT_EQ(Head(OutHead()).size(), 0u);
    EXPECT_EQ(Trace().back(), "190003 Log File not found");
}

TEST_F(ReqLogTest, LogsAreNamedAfterTheFirstSixCharactersOfAPlainCode) {
    Define("1234567", {Single({LogItem(1, 4, "V")})}, {});
    // Codes that are no plain name never become a path, even where such a file exists.
    Define("../out", {Single({LogItem(1, 4, "V")})}, {});
    Define("12_456", {Single({LogItem(1, 4, "V")})}, {});
    WriteLog("123456-send.bin", SendHeader("1234567") + Body().Long(6).Bytes());
    std::ofstream(m_root.path() / "out-send.bin", std::ios::binary) << SendHeader("out") + Body().Long(1).Bytes();
    WriteLog("invalid-send.bin", SendHeader("12_456") + Body().Long(1).Bytes());
    Open();
    Click("1234567");
    EXPECT_EQ(Labels(InTree()), (Texts{"Single", "  " + Line("V", "6")}));
    EXPECT_EQ(Head(InHead())[2], "TRCode=1234567");
    EXPECT_EQ(Trace()[0], LogPath("123456-send.bin"));
    for (const char* code : {"../out", "12_456"}) {
        Click(code);
        EXPECT_EQ(Trace().back(), std::string(code) + " Log File not found");
        EXPECT_EQ(Head(InHead())[2], "TRCode=1234567");
    }
}

TEST_F(ReqLogTest, WithoutTheFormVariableModulesNothingIsStoredOrShown) {
    m_frame.withModules = false;
    Define("190001", {Single({LogItem(1, 4, "A"), LogItem(4, 2, "B")})}, {});
    WriteLog("190001-send.bin", SendHeader("190001") + Body().Long(1).Text("xy").Bytes());
    Open();
    Click("190001");
    EXPECT_EQ(Labels(InTree()), Texts{"Single"});
    EXPECT_EQ(Trace(), (Texts{LogPath("190001-send.bin"), "ZelFormVar module cannot found",
                              "ZelFormVar module cannot found", "190001 Log File not found"}));
}

TEST_F(ReqLogTest, ClosingTheModelessViewerFreesIt) {
    Define("190001", {}, {});
    CReqLogDlg& dialog = Open();
    ASSERT_EQ(dialog.AsCDialog(), &dialog);
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_dialog.isNull());
}

TEST_F(ReqLogTest, GalleryOfADecodedRequest) {
    Define("190001", {Single({LogItem(4, 6, "CODE")})},
           {Single({LogItem(4, 6, "CODE"), LogItem(4, 8, "NAME"), LogItem(1, 4, "LAST")}),
            Repeated(0, "", {LogItem(1, 4, "BID"), LogItem(1, 4, "ASK")})});
    Define("190002", {}, {});
    Define("410100", {}, {});
    WritePair("190001", Body().Text("2330  ").Bytes(),
              Body().Text("2330  ").Text("\xA5\x78\xBF\x6E\xB9\x71\0\0"s).Long(14550000).Long(2).Long(145).Long(146)
                  .Long(144).Long(147).Bytes());
    Open();
    Click("190001");
    Click("190002");
    // The views lay out their scroll bars once the events are through.
    QCoreApplication::processEvents();
    SaveGalleryWidget("ReqLogDlg_decoded", *m_dialog);
    EXPECT_EQ(Labels(OutTree())[2], "  " + Line("NAME", "台積電"));
}

} // namespace
