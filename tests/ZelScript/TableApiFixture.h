#pragma once
// Screens for the VM methods on form-variable tables, values and the offline database: the real
// frame and forms of ScriptTest with a probe that records what a script expression gave.

#include "IZelForm.h"
#include "ScriptFixture.h"

#include <string>
#include <vector>

class TableApiTest : public ScriptTest {
protected:
    static constexpr const char* kProbes = "import ZelApi\n"
                                           "def probe(expr):\n"
                                           "    global r\n"
                                           "    try:\n"
                                           "        r = repr(eval(expr))\n"
                                           "    except Exception as e:\n"
                                           "        r = type(e).__name__ + ': ' + str(e)\n";

    // A screen with the probe, the extra script and the variables, declared as "NAME:kind,...".
    Screen OpenProbes(const std::string& variables, const std::string& script = "") {
        std::string declared;
        for (const std::string& item : Split(variables)) {
            const size_t colon = item.find(':');
            declared += "<FORMVAR TYPE=\"" + item.substr(colon + 1) + "\" LEN=\"8\">" +
                        item.substr(0, colon) + "</FORMVAR>";
        }
        return OpenScript(std::string(kProbes) + script, "S001", declared);
    }
    // repr() of the expression's value, or the error's type and text (UTF-8).
    static std::string Probe(const Screen& screen, const std::string& expression) {
        screen.script->RunFunctionArgs("probe", {Big5(expression)});
        return Global(screen.script, "r");
    }
    static std::vector<std::string> Items(const Screen& screen, const char* name) {
        IZelFormVar* variable = screen.form->GetFormVar(name);
        std::vector<std::string> items;
        for (int i = 0; variable && i < variable->GetSize(); ++i)
            items.push_back(variable->GetStr(i));
        return items;
    }
    static void Fill(const Screen& screen, const char* name, const std::vector<std::string>& values) {
        IZelFormVar* variable = screen.form->GetFormVar(name);
        ASSERT_NE(variable, nullptr) << name;
        variable->RemoveAll();
        for (size_t i = 0; i < values.size(); ++i)
            variable->SetStr(values[i], static_cast<int>(i));
    }
    static std::vector<std::string> Split(const std::string& text) {
        std::vector<std::string> items;
        std::stringstream in(text);
        for (std::string item; std::getline(in, item, ',');)
            items.push_back(item);
        return items;
    }
};
