#pragma once
// Screens whose scripts call the code-table, price and grid-format methods: small code tables
// made in memory per test, a tick file in the data folder, and probes that give the value or
// the error of an expression in the screen's script.

#include "ScriptFixture.h"
#include "ZelCode/CodeTable.h"

#include <initializer_list>
#include <utility>

class CodeScreenTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        CCodeTable::Reset();
    }
    void TearDown() override {
        ScriptTest::TearDown();
        CCodeTable::Reset();
        std::filesystem::remove(Root() / "Data" / "PriceUnit.txt");
    }

    // A code of the market with its fields (UTF-8 texts, stored as Big5); "Code" is the code.
    static void AddCode(const std::string& market, const std::string& code,
                        std::initializer_list<std::pair<const char*, std::string>> fields = {}) {
        CCodeMarket* table = CCodeTable::GetMarketData(market);
        if (!table) table = CCodeTable::AddNewMarket(market);
        CCodeFields* record = CCodeTable::AddNewCode(table, Big5(code));
        record->Set("Code", Big5(code));
        for (const auto& [name, value] : fields)
            record->Set(name, Big5(value));
    }
    static std::string Padded(std::string text, size_t width) {
        text.resize(std::max(width, text.size()), ' ');
        return text;
    }
    static void WriteTickFile(const std::string& text) {
        std::ofstream(Root() / "Data" / "PriceUnit.txt", std::ios::binary) << text;
    }

    // A screen with these text variables (names) and long variables (longs).
    Screen OpenVars(const std::vector<std::string>& texts, const std::vector<std::string>& longs = {}) {
        std::string variables;
        for (const std::string& name : texts)
            variables += "<FORMVAR TYPE=\"5\" LEN=\"4\">" + name + "</FORMVAR>";
        for (const std::string& name : longs)
            variables += "<FORMVAR TYPE=\"1\" LEN=\"4\">" + name + "</FORMVAR>";
        return OpenScript(kProbes, "S001", variables);
    }
    // repr of the expression's value in UTF-8, or the error's type and text.
    std::string Probe(const Screen& screen, const std::string& expression) {
        screen.script->RunFunctionArgs("probe", {Big5(expression)});
        return Global(screen.script, "r");
    }
    static IZelFormVar& Var(const Screen& screen, const char* name) { return *screen.form->GetFormVar(name); }
    static void Fill(const Screen& screen, const char* name, const std::vector<std::string>& items) {
        IZelFormVar& variable = Var(screen, name);
        variable.RemoveAll();
        for (size_t i = 0; i < items.size(); ++i)
            variable.SetStr(Big5(items[i]), static_cast<int>(i));
    }
    // The items in UTF-8.
    static std::vector<std::string> Items(const Screen& screen, const char* name) {
        std::vector<std::string> items;
        IZelFormVar& variable = Var(screen, name);
        for (int i = 0; i < variable.GetSize(); ++i)
            items.push_back(Utf8(variable.GetStr(i)));
        return items;
    }

    static inline const std::string kProbes = "def probe(expr):\n"
                                              "    global r\n"
                                              "    try:\n"
                                              "        r = repr(eval(expr))\n"
                                              "    except Exception as e:\n"
                                              "        r = type(e).__name__ + ': ' + str(e)\n";
};
