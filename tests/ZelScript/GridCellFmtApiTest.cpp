// The grid-format methods of VM as screen scripts call them, on a grid that holds the cell
// properties ROWS, FORMVAR, FORMIDX and FORMAT by name.

#include "CodeScreenFixture.h"
#include "ZelCtrls/ZelControl.h"

#include <map>

namespace {
// A grid as the methods see it: properties by name, counting every read.
class CGridPropsCtrl : public CZelControl {
public:
    bool GetPropA(std::string name, std::string& value) override {
        ++reads;
        auto it = props.find(name);
        if (it == props.end()) return false;
        value = it->second;
        return true;
    }
    bool SetPropA(std::string name, const std::string& value) override {
        auto it = props.find(name);
        if (it == props.end()) return false;
        it->second = value;
        return true;
    }
    std::map<std::string, std::string> props;
    int reads = 0;
};

// The screen's form with the grid among its controls; its variables and frame are the real form's.
class CGridForm : public CFormDouble {
public:
    explicit CGridForm(IZelForm* real) : m_real(real) {}
    IZelFormVar* GetFormVar(const char* name) override { return m_real->GetFormVar(name); }
    IZelMainFrame* GetZelMainFrame() override { return m_real->GetZelMainFrame(); }

private:
    IZelForm* m_real;
};
} // namespace

class GridCellFmtApiTest : public CodeScreenTest {
protected:
    void SetUp() override {
        CodeScreenTest::SetUp();
        AddCode("stock", "2330  ");
        AddCode("option", "CDO01450L6", {{"SpotCode", "2330  "}});
        AddCode("option", "TXO23000L6", {{"SpotCode", ""}});
        AddCode("cellfmt", Padded("SALL", 15), {{"DIV", "DIV(100)"}, {"FVAL", "FVAL(%.2f)"}});
        AddCode("cellfmt", Padded("I001", 15), {{"DIV", "DIV(1)"}, {"FVAL", "FVAL(%.0f)"}});
        AddCode("atmcellfmt", "OTXO", {{"DIV", "DIV(10)"}, {"FVAL", "FVAL(%.1f)"}});
        AddCode("atmcellfmt", "OSTK", {{"FVAL", "FVAL(%.2f)"}});
        AddCode("atmcellfmt", "OALL", {{"DIV", "DIV(100)"}, {"FVAL", "FVAL(%.3f)"}});
    }
    void TearDown() override {
        if (m_screen.script) m_screen.script->SetOwner(m_screen.form);
        CodeScreenTest::TearDown();
    }
    // A screen whose script reaches the grid "Grid" through its form.
    Screen OpenGrid(const std::vector<std::string>& texts, const std::vector<std::string>& longs = {}) {
        m_screen = OpenVars(texts, longs);
        m_gridForm = std::make_unique<CGridForm>(m_screen.form);
        m_gridForm->controls["Grid"] = &m_grid;
        m_screen.script->SetOwner(m_gridForm.get());
        return m_screen;
    }

    CGridPropsCtrl m_grid;
    std::unique_ptr<CGridForm> m_gridForm;
    Screen m_screen;
};

TEST_F(GridCellFmtApiTest, GridIndexFindsTheRowShowingAnEntry) {
    Screen screen = OpenGrid({"V"});
    Fill(screen, "V", {"a", "b", "c", "d", "x"});
    // Column 2 binds V from row 1 on, row r showing entry r - 1.
    m_grid.props["ROWS"] = "8";
    for (int row = 0; row < 8; ++row) {
        const std::string cell = "CELL[2," + std::to_string(row) + "].";
        m_grid.props[cell + "FORMVAR"] = row == 0 ? "" : "V";
        m_grid.props[cell + "FORMIDX"] = row == 0 ? "0" : std::to_string(row - 1);
    }
    EXPECT_EQ(Probe(screen, "GetGridIndex('x', 'V', 'Grid', 2)"), "5");
    EXPECT_EQ(Probe(screen, "GetGridIndex('a', 'V', 'Grid', 2)"), "1");
    m_grid.reads = 0;
    EXPECT_EQ(Probe(screen, "GetGridIndex('zz', 'V', 'Grid', 2)"), "-1");
    EXPECT_EQ(m_grid.reads, 0);
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"GetGridIndex('x', 'V', 'NoGrid', 2)", "-1"},
        {"GetGridIndex('x', 'V', 'Grid', 3)", "-1"}, // column 3 has no cells
        {"GetGridIndex('x', 'Gone', 'Grid', 2)", "RuntimeError: [Gone] Formvar not found"},
        {"GetGridIndex('x', 'V', 'Grid')", "TypeError: bad argument type for built-in operation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Probe(screen, c.expression), c.expected) << c.expression;
    m_grid.props["ROWS"] = "0";
    EXPECT_EQ(Probe(screen, "GetGridIndex('x', 'V', 'Grid', 2)"), "-1");
}

TEST_F(GridCellFmtApiTest, CellFormatsFollowTheSymbol) {
    Screen screen = OpenGrid({"S", "T"});
    Fill(screen, "S", {"ZZZ", "2330  ", "001234"});
    const struct {
        const char* before;
        const char* call;
        const char* after;
    } cases[] = {
        // A stock without its own entry takes the "SALL" formats.
        {"DIV(1000),FVAL(%.3f),COMMA(1)", "SetGridCellFmt('Grid', 'S', '1', '3', '1', 'T')",
         "DIV(100),FVAL(%.2f),COMMA(1)"},
        // Neither keyword: DIV goes in front and FVAL second.
        {"COMMA(1),SIGN(1)", "SetGridCellFmt('Grid', 'S', '1', '3', '1', 'T')",
         "DIV(100),FVAL(%.2f),COMMA(1),SIGN(1)"},
        // The letter given keys by "I" and the first three characters.
        {"FVAL(%.2f),DIV(100)", "SetGridCellFmt('Grid', 'S', '1', '3', '2', 'T', 'I')", "FVAL(%.0f),DIV(1)"},
        // A symbol of no table keeps its format.
        {"DIV(7),FVAL(%.4f)", "SetGridCellFmt('Grid', 'S', '1', '3', '0', 'T')", "DIV(7),FVAL(%.4f)"},
    };
    for (const auto& c : cases) {
        m_grid.props["CELL[3,1].FORMAT"] = c.before;
        EXPECT_EQ(Probe(screen, c.call), "1") << c.call;
        EXPECT_EQ(m_grid.props["CELL[3,1].FORMAT"], c.after) << c.before;
    }
    EXPECT_EQ(Probe(screen, "SetGridCellFmt('Grid', 'S', '9', '9', '1', 'T')"), "-1");
    EXPECT_EQ(Probe(screen, "SetGridCellFmt('NoGrid', 'S', '1', '3', '1', 'T')"), "-1");
    EXPECT_EQ(Probe(screen, "SetGridCellFmt('NoGrid', 'S', '1', '3', '1', 'Gone')"),
              "RuntimeError: [Gone] Formvar not found");
}

TEST_F(GridCellFmtApiTest, AtTheMoneyFormatsShowWholeStockOptionPrices) {
    Screen screen = OpenGrid({"S"}, {"Q"});
    Fill(screen, "S", {"CDO01450L6", "CDO01450L6", "TXO23000L6"});
    Var(screen, "Q").SetLong(12345, 0);
    Var(screen, "Q").SetLong(5000, 1);
    const struct {
        const char* index;
        const char* before;
        const char* after;
    } cases[] = {
        // "OSTK" has no DIV: large values show whole, and the DIV comes from "OALL".
        {"0", "FVAL(%.3f),DIV(1000)", "LVAL(%d),DIV(100)"},
        {"1", "FVAL(%.3f),DIV(1000)", "FVAL(%.2f),DIV(100)"},
        {"2", "LVAL(%d),DIV(1)", "FVAL(%.1f),DIV(10)"},
        // Missing keywords come from "OALL".
        {"2", "COMMA(1)", "DIV(100),FVAL(%.3f),COMMA(1)"},
    };
    for (const auto& c : cases) {
        m_grid.props["CELL[0,4].FORMAT"] = c.before;
        EXPECT_EQ(
            Probe(screen, std::string("SetATMGridCellFmt('Grid', 'S', '4', '0', '") + c.index + "', 'Q')"),
            "1");
        EXPECT_EQ(m_grid.props["CELL[0,4].FORMAT"], c.after) << c.index << " " << c.before;
    }
}
