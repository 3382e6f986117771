// VM methods that rearrange form variables in place: SortFormVar (several variables by the text
// of one), MakeRank (rank numbers of a paged reply) and MakeSameSize / MakeSameSizeZero (padding
// at the front to equal length).

#include "IZelForm.h"
#include "IZelFormVar.h"
#include "../vm/ScriptCalls.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelRequest.h"

#include <algorithm>
#include <utility>

namespace {
using namespace zel::script;

PyObject* SortFormVar(PyObject* vm, PyObject* args) {
    const char* key = nullptr;
    const char* names = nullptr;
    int ascending = 0;
    if (!PyArg_ParseTuple(args, "ss|i", &key, &names, &ascending)) return BadArguments();
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    return Guarded([&]() -> PyObject* {
        const std::string keyName = Big5Arg(key);
        IZelFormVar* keyVar = NeedVar(form, keyName);
        if (!keyVar) return nullptr;
        const int size = keyVar->GetSize();
        if (size < 1) Py_RETURN_NONE;
        std::vector<IZelFormVar*> variables;
        for (const std::string& name : SplitList(Big5Arg(names))) {
            IZelFormVar* variable = NeedVar(form, name);
            if (!variable) return nullptr;
            if (variable->GetSize() != size) {
                CPrompt::Show("Different Size: " + keyName + "(" + std::to_string(size) + ") != " + name +
                              "(" + std::to_string(variable->GetSize()) + ")");
                Py_RETURN_NONE;
            }
            variables.push_back(variable);
        }
        std::vector<std::pair<std::string, int>> order;
        order.reserve(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i)
            order.emplace_back(keyVar->GetStr(i), i);
        // By text only; rows with equal texts keep no particular order.
        if (ascending)
            std::sort(order.begin(), order.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
        else
            std::sort(order.begin(), order.end(),
                      [](const auto& a, const auto& b) { return b.first < a.first; });
        std::vector<std::string> texts(static_cast<size_t>(size));
        for (IZelFormVar* variable : variables) {
            for (int i = 0; i < size; ++i)
                texts[static_cast<size_t>(i)] = variable->GetStr(i);
            for (int j = 0; j < size; ++j)
                variable->SetStr(texts[static_cast<size_t>(order[static_cast<size_t>(j)].second)], j);
        }
        Py_RETURN_NONE;
    });
}

PyObject* MakeRank(PyObject* vm, PyObject* args) {
    const char* request = nullptr;
    const char* rankName = nullptr;
    const char* baseName = nullptr;
    if (!PyArg_ParseTuple(args, "sss", &request, &rankName, &baseName)) return BadArguments();
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    return Guarded([&]() -> PyObject* {
        IZelFormVar* rank = NeedVar(form, Big5Arg(rankName));
        IZelFormVar* base = rank ? NeedVar(form, Big5Arg(baseName)) : nullptr;
        if (!base) return nullptr;
        CZelRequestMap& requests = form->GetRequests();
        auto found = requests.find(Big5Arg(request));
        if (found == requests.end() || !found->second) return Int(1);
        const ZelRequest& sent = *found->second;
        const int rows = rank->GetSize();
        const int pageRows = base->GetSize();
        const int firstRank = base->GetLong(0);
        rank->RemoveAll();
        rank->SetSize(rows);
        // A page that replaced the shown rows continues the ranks of the page it replaced.
        int offset = 1;
        if (sent.m_nReplace == 1) {
            switch (sent.m_nSendState) {
            case 0:
                offset = 1;
                break;
            case 1:
                offset = firstRank + pageRows;
                break;
            case 2:
                offset = firstRank - pageRows;
                break;
            default:
                return Int(1);
            }
        }
        if (offset == -1) return Int(1);
        for (int i = 0; i < rows; ++i)
            rank->SetLong(i + offset, i);
        return Int(1);
    });
}

template <bool Zero> PyObject* MakeSameSize(PyObject* vm, PyObject* args) {
    const char* names = nullptr;
    if (!PyArg_ParseTuple(args, "s", &names)) return BadArguments();
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    return Guarded([&]() -> PyObject* {
        std::vector<IZelFormVar*> variables;
        int longest = 0;
        for (const std::string& name : SplitList(Big5Arg(names)))
            if (IZelFormVar* variable = form->GetFormVar(name.c_str())) {
                variables.push_back(variable);
                longest = std::max(longest, variable->GetSize());
            }
        for (IZelFormVar* variable : variables) {
            const int size = variable->GetSize();
            if (size < 1 || size >= longest) continue;
            const std::string first = variable->GetStr(0);
            const int added = longest - size;
            OpenFront(*variable, added);
            for (int i = 0; i < added; ++i)
                if constexpr (Zero)
                    variable->SetLong(0, i);
                else
                    variable->SetStr(first, i);
        }
        Py_RETURN_NONE;
    });
}

PyMethodDef kMethods[] = {
    {"SortFormVar", SortFormVar, METH_VARARGS, nullptr},
    {"MakeRank", MakeRank, METH_VARARGS, nullptr},
    {"MakeSameSize", MakeSameSize<false>, METH_VARARGS, nullptr},
    {"MakeSameSizeZero", MakeSameSize<true>, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace
