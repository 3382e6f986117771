// VM methods that map codes to texts: GetCmbTxt (a code file of the cmb folder into two
// variables), ConvVal (values through a "code=text;...;default" mapping) and FindStrategy (the
// kind of spread two option legs make).

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "../vm/ScriptCalls.h"
#include "ZelCode/CodeTable.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/files/RegularFile.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/UtilLib.h"

#include <algorithm>
#include <utility>

namespace {
using namespace zel::script;

PyObject* GetCmbTxt(PyObject* vm, PyObject* args) {
    const char* file = nullptr;
    const char* names = nullptr;
    if (!PyArg_ParseTuple(args, "ss", &file, &names)) return BadArguments();
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    return Guarded([&]() -> PyObject* {
        CRegularFileStream in;
        if (!OpenRegularFile(CEnvMgr::GetDataDir() + "/cmb/" + Big5Arg(file), in)) {
            CPrompt::Show("Can't open file");
            RaiseRuntimeError("Can't open file");
            return nullptr;
        }
        std::vector<std::string> list = SplitList(Big5Arg(names));
        list.resize(std::max<size_t>(list.size(), 2));
        IZelFormVar* codes = NeedVar(form, list[0]);
        IZelFormVar* texts = codes ? NeedVar(form, list[1]) : nullptr;
        if (!texts || !LinesWithinCap(list[0], in)) return nullptr;
        codes->RemoveAll();
        texts->RemoveAll();
        std::string line;
        for (int row = 0; std::getline(in, line); ++row) {
            // The text runs to the line end; a last line without one gives no text.
            const bool ended = !in.eof();
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t bar = line.find('|');
            std::string code, text;
            if (bar != std::string::npos) {
                code = line.substr(0, bar);
                if (ended) text = line.substr(bar + 1);
            }
            codes->SetStr(code, row);
            texts->SetStr(text, row);
        }
        return Int(texts->GetSize());
    });
}

// The text the value maps to: the entry whose key (before "=") is the value, else the default
// (a last entry without "="), else the value itself.
std::string MapValue(const std::vector<std::string>& entries, const std::string& value) {
    if (!value.empty())
        for (const std::string& entry : entries) {
            const size_t equal = entry.find('=');
            if (equal != std::string::npos && entry.compare(0, equal, value) == 0)
                return entry.substr(equal + 1);
        }
    if (!entries.empty() && entries.back().find('=') == std::string::npos) return entries.back();
    return value;
}

PyObject* ConvVal(PyObject* vm, PyObject* args) {
    const char* source = nullptr;
    const char* mapping = nullptr;
    const char* target = nullptr;
    if (!PyArg_ParseTuple(args, "sss", &source, &mapping, &target)) return BadArguments();
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    return Guarded([&]() -> PyObject* {
        std::vector<std::string> entries;
        entries.resize(static_cast<size_t>(CUtilLib::GetArgs(Big5Arg(mapping), entries, ';')));
        IZelFormVar* from = nullptr;
        IZelFormVar* to = nullptr;
        for (auto [name, variable] : {std::pair{source, &from}, std::pair{target, &to}}) {
            *variable = form->GetFormVar(Big5Arg(name).c_str());
            if (!*variable) {
                CPrompt::Show("Can not find " + Big5Arg(name) + ".");
                return Int(0);
            }
        }
        const int size = from->GetSize();
        to->SetSize(size);
        for (int i = 0; i < size; ++i)
            to->SetStr(MapValue(entries, from->GetStr(i)), i);
        return Int(1);
    });
}

PyObject* FindStrategy(PyObject*, PyObject* args) {
    const char* side1 = nullptr;
    const char* code1 = nullptr;
    const char* side2 = nullptr;
    const char* code2 = nullptr;
    if (!PyArg_ParseTuple(args, "ssss", &side1, &code1, &side2, &code2)) return BadArguments();
    return Guarded([&]() -> PyObject* {
        struct Leg {
            std::string market, expiry, strike, callPut;
        };
        auto leg = [](const char* code) {
            const std::string big5 = Big5Arg(code);
            auto field = [&](const char* name) { return CCodeTable::GetWanted("option", big5, name); };
            return Leg{field("Market"), field("ExpDay"), field("Strikeprice"), field("CPFlag")};
        };
        const Leg a = leg(code1), b = leg(code2);
        bool sameProduct = a.market == b.market;
        bool sameSeries = true;
        if (a.market.compare(0, 2, "TX") == 0) {
            sameProduct = a.market.substr(0, 2) == b.market.substr(0, 2);
            sameSeries = a.market.substr(0, 3) == b.market.substr(0, 3);
        }
        const bool sameSide = Big5Arg(side1) == Big5Arg(side2);
        const bool sameExpiry = a.expiry == b.expiry;
        const bool sameStrike = a.strike == b.strike;
        const bool sameCallPut = a.callPut == b.callPut;
        const char* kind = " ";
        if (!sameProduct)
            kind = " ";
        else if (sameSide)
            kind = sameExpiry && !sameCallPut ? (sameStrike ? "3" : "4") : " ";
        else if (sameExpiry && !sameStrike && sameCallPut)
            kind = sameSeries ? "1" : " ";
        else if (sameStrike && sameCallPut && (!sameSeries || !sameExpiry))
            kind = "2";
        else if (sameExpiry && sameStrike && !sameCallPut)
            kind = "5";
        return PyUnicode_FromString(kind);
    });
}

PyMethodDef kMethods[] = {
    {"ConvVal", ConvVal, METH_VARARGS, nullptr},
    {"GetCmbTxt", GetCmbTxt, METH_VARARGS, nullptr},
    {"FindStrategy", FindStrategy, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace
