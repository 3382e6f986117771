// The auto-complete list: its matching rules on small tables, and the popup as the user meets
// it under a stock code input (keys, clicks, hiding).

#include "ACSearch.h"
#include "CodeComboFixture.h"

namespace {

using codecombo::SearchMatches;
using Texts = std::vector<std::string>;

std::vector<std::string> MatchedCodes(const Texts& codes, const Texts& names, const std::string& text,
                                      bool prefix) {
    std::vector<int> matches;
    SearchMatches(matches, codes, names, codecombo::UpperSingleByte(text), prefix);
    Texts result;
    for (int index : matches)
        result.push_back(codes[static_cast<size_t>(index)]);
    return result;
}

TEST(ACSearch, PrefixModeTakesTheShortFormOfFuturesCodes) {
    const Texts codes = {"MTX   ", "TXFA7 ", "TXO   ", "TX12345", "TEF   "};
    const Texts names(codes.size(), "n");
    // "TXF" also matches codes of at most 6 characters that begin "TX".
    EXPECT_EQ(MatchedCodes(codes, names, "txf", true), (Texts{"TXFA7 ", "TXO   "}));
    EXPECT_EQ(MatchedCodes(codes, names, "T", true), (Texts{"TXFA7 ", "TXO   ", "TX12345", "TEF   "}));
}

TEST(ACSearch, ContainsModeLimitsHitsAndPutsExactNamesAndCodesFirst) {
    Texts codes, names;
    for (int i = 0; i < 60; ++i) {
        codes.push_back("A" + std::to_string(100 + i));
        names.push_back("x");
    }
    codes.push_back("ZZZ");
    names.push_back("A1"); // a name equal to the text comes first even after 50 hits
    codes.push_back("ZZY");
    names.push_back("A1"); // ... and the search stops once past 50 with such a name
    const Texts found = MatchedCodes(codes, names, "a1", false);
    ASSERT_EQ(found.size(), 51u);
    EXPECT_EQ(found.front(), "ZZZ");
    EXPECT_EQ(found[1], "A100");

    // A code equal to a text of four characters or more is put first.
    EXPECT_EQ(MatchedCodes({"12330 ", "2330  "}, {"a", "b"}, "2330", false), (Texts{"2330  ", "12330 "}));
}

TEST(ACSearch, TextsAreFoundOnlyAtCharacterBoundaries) {
    const std::string tsmc = CUtilLib::UTF8toANSI("台積電"); // A5 78 BF 6E B9 71
    EXPECT_FALSE(codecombo::ContainsText(tsmc, "x"));        // 0x78 is the trail byte of the first character
    EXPECT_TRUE(codecombo::ContainsText("ax" + tsmc, "x"));
    EXPECT_TRUE(codecombo::ContainsText(tsmc, CUtilLib::UTF8toANSI("積")));
    EXPECT_EQ(codecombo::UpperSingleByte("tx" + tsmc), "TX" + tsmc);
}

TEST(ACSearch, ExpiryOrderReadsMissingPositionsAsNothing) {
    // Position 0 and 2 descending, then 5, 4, 3 and 6 ascending.
    EXPECT_LT(codecombo::CompareCodes("TXFA7 1", "MXFA7 2"), 0);
    EXPECT_LT(codecombo::CompareCodes("TXFA7 1", "TXFB7 2"), 0); // position 3 ascending
    EXPECT_LT(codecombo::CompareCodes("TXFB6 1", "TXFA7 2"), 0); // position 4 before 3
    EXPECT_EQ(codecombo::CompareCodes("TX", "TX"), 0);
    EXPECT_GT(codecombo::CompareCodes("T", "TXF"),
              0); // a missing position 2 is '\0', last in descending order
    std::vector<int> matches = {0, 1, 2};
    codecombo::SortMatches(matches, {"TXFB7", "MXFA7", "TXFA7"});
    EXPECT_EQ(matches, (std::vector<int>{2, 0, 1}));
}

class ACListPopup : public CodeComboFixture {};

TEST_F(ACListPopup, KeysMoveTheSelectionWithinTheMatches) {
    auto& input = MakeInput("<MAXLEN>6</MAXLEN><AUTOHISTORY>0</AUTOHISTORY>");
    Type(input, "2");
    CACListWnd* list = input.ACList();
    ASSERT_TRUE(list->IsShown());
    const int count = static_cast<int>(list->Matches().size());
    ASSERT_GT(count, 3);
    for (int i = 0; i < count + 2; ++i)
        QTest::keyClick(input.Box()->Edit(), Qt::Key_Down);
    EXPECT_EQ(list->SelectedRow(), count - 1); // Down on the last row stays there
    QTest::keyClick(input.Box()->Edit(), Qt::Key_Up);
    EXPECT_EQ(list->SelectedRow(), count - 2);

    const std::string chosen = list->GetItemCode(count - 2);
    QTest::keyClick(input.Box()->Edit(), Qt::Key_Return);
    EXPECT_FALSE(list->IsShown());
    EXPECT_EQ(input.CurrentCode(), chosen);
    EXPECT_EQ(list->TopRow(), 0);
    EXPECT_EQ(list->SelectedRow(), 0);
}

TEST_F(ACListPopup, AClickOutsideTakesTheFirstMatch) {
    auto& input = MakeInput("<MAXLEN>6</MAXLEN><AUTOHISTORY>0</AUTOHISTORY>");
    Type(input, "23");
    CACListWnd* list = input.ACList();
    ASSERT_TRUE(list->IsShown());
    EXPECT_EQ(QWidget::mouseGrabber(), list);
    const std::string first = list->GetItemCode(0);
    QTest::mouseMove(list, QPoint(20, list->RowHeight() + 4));
    EXPECT_EQ(list->SelectedRow(), 1);
    QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(-40, -40));
    EXPECT_FALSE(list->IsShown());
    EXPECT_NE(QWidget::mouseGrabber(), list);
    EXPECT_EQ(input.CurrentCode(), first);
}

TEST_F(ACListPopup, EscapeClosesWithoutTakingAndScrollsBackToTheTop) {
    auto& input = MakeInput("<MAXLEN>6</MAXLEN><AUTOHISTORY>0</AUTOHISTORY>");
    const std::string before = input.CurrentCode();
    Type(input, "0");
    CACListWnd* list = input.ACList();
    ASSERT_TRUE(list->IsShown());
    SaveGalleryWidget("CodeComboPopup", *list);
    list->SelectItem(static_cast<int>(list->Matches().size()) - 1);
    QTest::keyClick(input.Box()->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(list->IsShown());
    EXPECT_EQ(list->TopRow(), 0);
    EXPECT_EQ(input.CurrentCode(), before);
}

} // namespace
