// Chains of bound cells, the row count following the data, the footer rows moving to the end of
// a grown grid and back, and the trimming of variables to their cells' range.
#include "BoardFixture.h"

namespace {

TEST(GridCtrlBinding, ChainsLayElementsOutByStepAndDirection) {
    struct Case {
        const char* name;
        int cols, start, end, inc, horizontal, elements;
        int rows;                                     // after the layout
        std::vector<std::pair<CCellID, int>> indexes; // cell -> element shown (-2: unbound)
    };
    const std::vector<Case> cases{
        {"down by one grows to the data", 2, 0, 99, 1, 0, 10, 11, {{{1, 0}, 0}, {{5, 0}, 4}, {{10, 0}, 9}}},
        // Ten elements from row 1 down: element 0 is on row 10.
        {"counting down from 9", 2, 9, 0, -1, 0, 10, 11, {{{1, 0}, 9}, {{2, 0}, 8}, {{3, 0}, 7}, {{10, 0}, 0}}},
        {"every second column to the right",
         8,
         0,
         99,
         2,
         1,
         4,
         8,
         {{{1, 0}, 0}, {{1, 1}, -2}, {{1, 2}, 1}, {{1, 4}, 2}, {{1, 6}, 3}, {{2, 0}, -2}}},
        {"one element only", 2, 3, 3, 1, 0, 10, 5, {{{1, 0}, 3}, {{2, 0}, -2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBoard board;
        board.form.AddVar("Q.V", Elements(c.elements));
        board.Make(BoardXml(c.cols, 5, 1, 0, BoundCell(0, 1, "Q.V", c.start, c.end, c.inc, c.horizontal)));
        EXPECT_EQ(board.grid->GetRowCount(), c.rows);
        for (const auto& [cell, index] : c.indexes)
            EXPECT_EQ(board.IndexAt(cell.row, cell.col), index) << cell.row << "," << cell.col;
    }
}

TEST(GridCtrlBinding, FooterMovesToTheEndOfAGrownGridAndBack) {
    CBoard board;
    CFormVarDouble& var = board.form.AddVar("Q.V", Elements(10));
    board.Make(BoardXml(2, 5, 1, 1, BoundCell(0, 1, "Q.V", 0, 99) + TextCell(0, 4, "Total")));

    // The chain ends right above the footer, which keeps its text at the end.
    ASSERT_EQ(board.grid->GetRowCount(), 12);
    EXPECT_EQ(board.IndexAt(10, 0), 9);
    EXPECT_EQ(board.grid->GetItemText(11, 0), "Total");
    EXPECT_TRUE(board.grid->GetCell(11, 0)->IsFixedRow());
    EXPECT_EQ(board.IndexAt(4, 0), 3);
    EXPECT_FALSE(board.grid->GetCell(4, 0)->IsFixedRow());
    EXPECT_TRUE(board.grid->IsTailRowMoved());

    // Fewer elements: the footer goes back to its designed row before the grid re-sizes.
    var.SetSize(2);
    var.SetChange();
    board.grid->Update();
    ASSERT_EQ(board.grid->GetRowCount(), 5);
    EXPECT_EQ(board.grid->GetItemText(4, 0), "Total");
    EXPECT_TRUE(board.grid->GetCell(4, 0)->IsFixedRow());
    EXPECT_FALSE(board.grid->IsTailRowMoved());
    EXPECT_EQ(board.IndexAt(1, 0), 0);
    EXPECT_EQ(board.IndexAt(2, 0), 1);

    // A record that adds elements grows the grid: only the new rows are laid, the footer follows.
    board.Record({{"Q.V", 2, "e2"}, {"Q.V", 3, "e3"}, {"Q.V", 4, "e4"}, {"Q.V", 5, "e5"}});
    ASSERT_EQ(board.grid->GetRowCount(), 8);
    EXPECT_EQ(board.IndexAt(6, 0), 5);
    EXPECT_EQ(board.grid->GetItemText(7, 0), "Total");
    EXPECT_TRUE(board.grid->GetCell(7, 0)->IsFixedRow());
    // The row the footer left is an empty data row.
    EXPECT_EQ(board.grid->GetItemText(4, 1), "");
    EXPECT_FALSE(board.grid->GetCell(4, 1)->IsFixedRow());
}

TEST(GridCtrlBinding, SizeTrimCutsOnlyElementsBeyondTheRange) {
    CBoard board;
    CFormVarDouble& longer = board.form.AddVar("Q.LONG", Elements(12));
    CFormVarDouble& grown = board.form.AddVar("Q.GROWN", Elements(2));
    board.Make(BoardXml(2, 3, 1, 0, BoundCell(0, 1, "Q.LONG", 0, 4) + BoundCell(1, 1, "Q.GROWN", 0, 4)));
    EXPECT_EQ(longer.GetSize(), 5);
    EXPECT_EQ(grown.GetSize(), 2);

    // Growth from a record: a variable of exactly hi elements is not padded to hi + 1.
    board.form.vars.at("Q.LONG").SetSize(2);
    board.grid->Update();
    board.Record({{"Q.GROWN", 2, "e2"}, {"Q.GROWN", 3, "e3"}});
    EXPECT_EQ(grown.GetSize(), 4);
    EXPECT_EQ(board.IndexAt(4, 1), 3);
}

TEST(GridCtrlBinding, FormatEventsRunForBoundCells) {
    CBoard board;
    board.form.AddVar("Q.V", Elements(3));
    board.Make(BoardXml(
        2, 3, 1, 0,
        BoundCell(0, 1, "Q.V", 0, 9) +
            "<EVENT NAME='ONSETFORMATBEFORE'>Before</EVENT><EVENT NAME='ONSETFORMAT'>After</EVENT>"));
    board.script.calls.clear();
    board.form.vars.at("Q.V").SetChange();
    board.grid->Update();
    // Before: the designed cell only; after: every cell of the chain.
    std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {"Before", {"1", "0", "0", "Q.V"}},
        {"After", {"1", "0", "0", "Q.V"}},
        {"After", {"2", "0", "1", "Q.V"}},
        {"After", {"3", "0", "2", "Q.V"}},
    };
    EXPECT_EQ(board.script.calls, expected);
}

} // namespace
