// The colour methods of VM as quote screens call them: prices coloured by their move and limits,
// by the quote's state and against a compare value, whole lists and rows new at the front.

#include "CodeScreenFixture.h"

namespace {
constexpr long kMarked = 0x00AC0056;
}

class ColorApiTest : public CodeScreenTest {
protected:
    Screen OpenLongs(const std::vector<std::string>& longs) { return OpenVars({}, longs); }
    static std::vector<long> Longs(const Screen& screen, const char* name) {
        std::vector<long> values;
        IZelFormVar& variable = Var(screen, name);
        for (int i = 0; i < variable.GetSize(); ++i)
            values.push_back(variable.GetLong(i));
        return values;
    }
    static void SetLongs(const Screen& screen, const char* name, const std::vector<long>& values) {
        IZelFormVar& variable = Var(screen, name);
        variable.RemoveAll();
        for (size_t i = 0; i < values.size(); ++i)
            variable.SetLong(static_cast<int32_t>(values[i]), static_cast<int>(i));
    }
    // New rows at the front of a list that grows newest-first.
    static void PushFront(const Screen& screen, const char* name, const std::vector<long>& values) {
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            Var(screen, name).InsertLong(static_cast<int32_t>(*it), 0);
    }
};

TEST_F(ColorApiTest, UpDownColoursByMoveAndLimitsAgainstAOneRowReference) {
    Screen screen = OpenLongs({"V", "R", "U", "L", "T", "B", "M"});
    SetLongs(screen, "V", {105, 110, 90, 100, 0, 95, 80});
    SetLongs(screen, "R", {100});
    SetLongs(screen, "U", {110});
    SetLongs(screen, "L", {90});
    SetLongs(screen, "M", {95});
    EXPECT_EQ(Probe(screen, "CalcUpDownColor('V', 'R', 'U', 'L', 'T', 'B', 8, 'M')"), "None");
    EXPECT_EQ(Longs(screen, "T"), (std::vector<long>{-3, -8, -8, -5, -2, -4, -4}));
    EXPECT_EQ(Longs(screen, "B"), (std::vector<long>{-8, -3, -4, -8, -8, kMarked, -8}));

    // Without a mark, with base id 1.
    EXPECT_EQ(Probe(screen, "CalcUpDownColor('V', 'R', 'U', 'L', 'T', 'B', 1)"), "None");
    EXPECT_EQ(Longs(screen, "T"), (std::vector<long>{-3, -1, -1, -5, -2, -4, -4}));
    EXPECT_EQ(Longs(screen, "B"), (std::vector<long>{-1, -3, -4, -1, -1, -1, -1}));
}

TEST_F(ColorApiTest, UpDownColoursRowByRowWhenTheReferenceIsAsLongAsTheValue) {
    Screen screen = OpenLongs({"V", "R", "U", "L", "T", "B", "M"});
    SetLongs(screen, "V", {105, 105, 0, 7});
    SetLongs(screen, "R", {100, 110, 100, 0});
    SetLongs(screen, "U", {110, 120, 110, 0});
    SetLongs(screen, "L", {90, 100, 90, 0});
    // A value equal to its row's mark is marked, unless it is 0.
    SetLongs(screen, "M", {105, 1, 0, 7});
    SetLongs(screen, "T", {1, 1, 1, 1, 1, 1});
    Probe(screen, "CalcUpDownColor('V', 'R', 'U', 'L', 'T', 'B', 8, 'M')");
    EXPECT_EQ(Longs(screen, "T"), (std::vector<long>{-3, -4, -2, -2}));
    EXPECT_EQ(Longs(screen, "B"), (std::vector<long>{kMarked, -8, -8, -8}));
}

TEST_F(ColorApiTest, UpDownColoursOnlyWhenValueOrReferenceChanged) {
    Screen screen = OpenLongs({"V", "R", "U", "L", "T", "B"});
    SetLongs(screen, "V", {105});
    SetLongs(screen, "R", {100});
    for (const char* name : {"V", "R"})
        Var(screen, name).ResetChange();
    EXPECT_EQ(Probe(screen, "CalcUpDownColor('V', 'R', 'U', 'L', 'T', 'B')"), "None");
    EXPECT_TRUE(Longs(screen, "T").empty());
    // Unchanged inputs answer before the other names are looked up.
    EXPECT_EQ(Probe(screen, "CalcUpDownColorEx('V', 'R', 'nope', 'L', 'T', 'B')"), "None");
    Var(screen, "R").SetChange();
    EXPECT_EQ(Probe(screen, "CalcUpDownColorEx('V', 'R', 'U', 'L', 'T', 'B')"), "None");
    EXPECT_EQ(Longs(screen, "T"), (std::vector<long>{-3}));
}

TEST_F(ColorApiTest, MissingVariablesAreNamedInArgumentOrder) {
    Screen screen = OpenLongs({"V", "R", "U", "L", "T", "B", "S", "O"});
    SetLongs(screen, "V", {1});
    SetLongs(screen, "S", {1});
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"CalcUpDownColor('X', 'Y', 'U', 'L', 'T', 'B')", "RuntimeError: [X] Formvar not found"},
        {"CalcUpDownColor('V', 'R', 'U', 'L', 'Q', 'Z')", "RuntimeError: [Q] Formvar not found"},
        {"CalcUpDownColor('V', 'R', 'U', 'L', 'T', 'B', 8, 'W')", "RuntimeError: [W] Formvar not found"},
        {"CalcUpDownColorCur('V', 'X', 'T', 'B')", "RuntimeError: [X] Formvar not found"},
        {"CalcUpDownColorCurEx('V', 'S', 'T', 'Z')", "RuntimeError: [Z] Formvar not found"},
        {"CalcCompareColor('X', '50', 'Y')", "RuntimeError: [X] Formvar not found"},
        {"CalcCompareColorEx('V', '50', 'Y')", "RuntimeError: [Y] Formvar not found"},
        {"CalcCompareColor('V', '50')", "TypeError: bad argument type for built-in operation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(screen, c.call), c.error) << c.call;
}

TEST_F(ColorApiTest, UpDownColourExJudgesAZeroValueAgainstThePositiveReference) {
    Screen screen = OpenLongs({"V", "R", "U", "L", "T", "B"});
    // v and r both 0: the zero rules by the limits.
    SetLongs(screen, "V", {0, 0, 0, 0, 0});
    SetLongs(screen, "R", {100, 0, 0, 0, 0});
    SetLongs(screen, "U", {110, 0, 0, 110, 110});
    SetLongs(screen, "L", {90, 0, 90, 0, 90});
    Probe(screen, "CalcUpDownColorEx('V', 'R', 'U', 'L', 'T', 'B')");
    EXPECT_EQ(Longs(screen, "T"), (std::vector<long>{-4, -2, -8, -8, -5}));
    EXPECT_EQ(Longs(screen, "B"), (std::vector<long>{-8, -8, -3, -4, -8}));
}

TEST_F(ColorApiTest, ExFormsColourOnlyTheRowsNewAtTheFront) {
    Screen screen = OpenLongs({"V", "R", "U", "L", "T", "B", "S", "F", "G", "O"});
    SetLongs(screen, "V", {100, 105, 95});
    SetLongs(screen, "R", {100});
    SetLongs(screen, "U", {110});
    SetLongs(screen, "L", {90});
    SetLongs(screen, "S", {3, 2, 4});
    Probe(screen, "CalcUpDownColorEx('V', 'R', 'U', 'L', 'T', 'B')");
    Probe(screen, "CalcUpDownColorCurEx('V', 'S', 'F', 'G')");
    Probe(screen, "CalcCompareColorEx('V', '100', 'O')");
    EXPECT_EQ(Longs(screen, "T"), (std::vector<long>{-5, -3, -4}));
    EXPECT_EQ(Longs(screen, "F"), (std::vector<long>{-5, -3, -4}));
    EXPECT_EQ(Longs(screen, "O"), (std::vector<long>{-5, -3, -4}));

    // Older colours that would be recomputed differently show that only the new rows are.
    for (const char* name : {"T", "B", "F", "G", "O"})
        SetLongs(screen, name, {7, 7, 7});
    PushFront(screen, "V", {110, 90});
    PushFront(screen, "S", {1, 5});
    Probe(screen, "CalcUpDownColorEx('V', 'R', 'U', 'L', 'T', 'B')");
    Probe(screen, "CalcUpDownColorCurEx('V', 'S', 'F', 'G')");
    Probe(screen, "CalcCompareColorEx('V', '100', 'O')");
    EXPECT_EQ(Longs(screen, "T"), (std::vector<long>{-8, -8, 7, 7, 7}));
    EXPECT_EQ(Longs(screen, "B"), (std::vector<long>{-3, -4, 7, 7, 7}));
    EXPECT_EQ(Longs(screen, "F"), (std::vector<long>{-8, -8, 7, 7, 7}));
    EXPECT_EQ(Longs(screen, "G"), (std::vector<long>{-3, -4, 7, 7, 7}));
    EXPECT_EQ(Longs(screen, "O"), (std::vector<long>{-3, -4, 7, 7, 7}));

    // Outputs of unequal sizes, or a list that shrank: every row again, cut to the value's size.
    SetLongs(screen, "B", {7});
    Var(screen, "V").RemoveAt(4);
    Probe(screen, "CalcUpDownColorEx('V', 'R', 'U', 'L', 'T', 'B')");
    Probe(screen, "CalcCompareColorEx('V', '100', 'O')");
    EXPECT_EQ(Longs(screen, "T"), (std::vector<long>{-8, -8, -5, -3}));
    EXPECT_EQ(Longs(screen, "B"), (std::vector<long>{-3, -4, -8, -8}));
    EXPECT_EQ(Longs(screen, "O"), (std::vector<long>{-3, -4, -5, -3}));
}

TEST_F(ColorApiTest, StateColoursByTheQuotesSign) {
    Screen screen = OpenLongs({"V", "S", "T", "B"});
    SetLongs(screen, "V", {1, 2, 3, 4, 5, 6, 7, 8});
    SetLongs(screen, "S", {1, 2, 3, 4, 5, 0, 9});
    EXPECT_EQ(Probe(screen, "CalcUpDownColorCur('V', 'S', 'T', 'B')"), "None");
    // The state past its end reads as 0, unchanged; an unknown state is the no-value colour.
    EXPECT_EQ(Longs(screen, "T"), (std::vector<long>{-8, -3, -5, -4, -8, -5, -2, -5}));
    EXPECT_EQ(Longs(screen, "B"), (std::vector<long>{-3, -8, -8, -8, -4, -8, -8, -8}));

    // Nothing changed in the state: nothing is computed.
    SetLongs(screen, "T", {});
    Var(screen, "S").ResetChange();
    Probe(screen, "CalcUpDownColorCur('V', 'S', 'T', 'B', 2)");
    EXPECT_TRUE(Longs(screen, "T").empty());
    Var(screen, "S").SetChange();
    Probe(screen, "CalcUpDownColorCur('V', 'S', 'T', 'B', 2)");
    EXPECT_EQ(Longs(screen, "T")[0], -2);
}

TEST_F(ColorApiTest, CompareColoursAgainstAVariableOrAConstant) {
    Screen screen = OpenLongs({"V", "C", "O"});
    SetLongs(screen, "V", {40, 50, 60});
    SetLongs(screen, "C", {60, 50, 40});
    SetLongs(screen, "O", {9, 9, 9, 9, 9});
    const struct {
        const char* compare;
        std::vector<long> expected;
    } cases[] = {
        {"C", {-4, -5, -3}},
        {"50", {-4, -5, -3}}, // no variable of that name: a constant
        {"", {-5, -5, -5}},
        {"abc", {-3, -3, -3}}, // a text that is no number compares with 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Probe(screen, "CalcCompareColor('V', '" + std::string(c.compare) + "', 'O')"), "None");
        EXPECT_EQ(Longs(screen, "O"), c.expected) << c.compare;
    }
}
