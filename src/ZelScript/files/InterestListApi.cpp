// VM methods on interest-list files: one group of symbols with their markets, kept as an .fgx
// file that the frame's codec makes from the XML text. Blanks inside symbols are stored as the
// byte 0x01, so that padded symbols keep their width.

#include "IZelCmpr.h"
#include "IZelForm.h"
#include "IZelFormVar.h"
#include "IZelMainFrame.h"
#include "../vm/ScriptCalls.h"
#include "ScriptPaths.h"
#include "ZelCommon/files/FileBytes.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/xml/XMLData.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelCommon/files/ZelPath.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>

namespace {
using namespace zel::script;

// Group code, group name, markets, exchange flags, symbols.
using ListVars = std::array<IZelFormVar*, 5>;

// The five variables, or false: after the box for a list of another length (result -1 in
// *failed), or with RuntimeError for a name that is no variable.
bool ListVariables(IZelForm* form, const std::string& names, const char* method, ListVars& vars,
                   bool& boxed) {
    const std::vector<std::string> list = SplitList(names);
    boxed = list.size() != vars.size();
    if (boxed) {
        CPrompt::Show(std::string(method) + "(): Bad arument format");
        return false;
    }
    for (size_t i = 0; i < vars.size(); ++i)
        if (!(vars[i] = NeedVar(form, list[i]))) return false;
    return true;
}

std::string Swapped(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && strcasecmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

std::string ListXml(ListVars& vars) {
    std::ostringstream out;
    CXMLData::WriteStringN(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    CXMLData::WriteNodeStart(out, 0, "INTREREST");
    CXMLData::WriteHeader(out, 1, 1, "GROUP", {{"CODE", vars[0]->GetStr(0)}, {"NAME", vars[1]->GetStr(0)}});
    for (int i = 0; i < vars[4]->GetSize(); ++i) {
        CXMLData::WriteHeader(out, 2, 0, "STOCK",
                              {{"MARKET", vars[2]->GetStr(i)}, {"TSEOTC", vars[3]->GetStr(i)}});
        CXMLData::WriteWide(out, CXMLData::Escape(Swapped(vars[4]->GetStr(i), ' ', '\x01')));
        CXMLData::WriteNodeEnd(out, 0, "STOCK");
    }
    CXMLData::WriteNodeEnd(out, 1, "GROUP");
    CXMLData::WriteNodeEnd(out, 0, "INTREREST");
    return out.str();
}

PyObject* IntrSaveFile(PyObject* vm, PyObject* args) {
    const char* fileText = nullptr;
    const char* names = nullptr;
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    if (!PyArg_ParseTuple(args, "ss", &fileText, &names)) return BadArguments();
    return Guarded([&]() -> PyObject* {
        ListVars vars{};
        bool boxed = false;
        if (!ListVariables(form, Big5Arg(names), "IntrSaveFile", vars, boxed))
            return boxed ? Int(-1) : nullptr;
        const std::string file = Big5Arg(fileText);
        if (!EndsWithNoCase(file, ".fgx")) {
            CPrompt::Show("Not supported file type.");
            return Int(-1);
        }
        const std::string fgx = PathInInstallation(file);
        if (fgx.empty()) {
            CPrompt::Show("File open error");
            return Int(-1);
        }
        const std::string xml = fgx.substr(0, fgx.size() - 4) + ".xml";
        const std::filesystem::path xmlPath = CZelPath::Resolve(xml);
        IZelCmpr* codec = form->GetZelMainFrame() ? form->GetZelMainFrame()->GetZelCmpr() : nullptr;
        // Only a written .fgx is success: a codec that could not write it fails the save too.
        const bool saved = CFileBytes::WriteReplacing(xmlPath.string(), ListXml(vars)) && codec &&
                           codec->EncodeFile(CZelPath::Resolve(fgx).c_str(), xmlPath.c_str(), 0, 0);
        std::error_code error;
        std::filesystem::remove(xmlPath, error);
        if (!saved) {
            CPrompt::Show("Error: Can't make file.");
            return Int(-1);
        }
        return Int(1);
    });
}

PyObject* IntrLoadFile(PyObject* vm, PyObject* args) {
    const char* fileText = nullptr;
    const char* names = nullptr;
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    if (!PyArg_ParseTuple(args, "ss", &fileText, &names)) return BadArguments();
    return Guarded([&]() -> PyObject* {
        ListVars vars{};
        bool boxed = false;
        if (!ListVariables(form, Big5Arg(names), "IntrLoadFile", vars, boxed))
            return boxed ? Int(-1) : nullptr;
        for (IZelFormVar* var : vars)
            var->RemoveAll();
        const std::string path = PathInInstallation(Big5Arg(fileText));
        CXMLParser parser;
        if (path.empty() || !parser.Open(path, true)) {
            CPrompt::Show("File open error");
            return Int(-1);
        }
        const CXMLNode group = parser.GetRoot().GetFirstChild();
        if (strcasecmp(group.GetName().c_str(), "GROUP") != 0) return Int(1);
        const std::vector<CXMLNode> children = group.GetChildren();
        if (!WithinCap(vars[2]->GetName(), static_cast<long long>(children.size()))) return nullptr;
        for (const auto& [name, value] : group.GetAttrs()) {
            if (strcasecmp(name.c_str(), "CODE") == 0) vars[0]->SetStr(value, 0);
            if (strcasecmp(name.c_str(), "NAME") == 0) vars[1]->SetStr(value, 0);
        }
        // Every child takes a row, so rows stay where they were written.
        int row = 0;
        for (const CXMLNode& child : children) {
            if (child.GetName() == "STOCK") {
                vars[2]->SetStr(child.GetAttr("MARKET"), row);
                vars[3]->SetStr(child.GetAttr("TSEOTC"), row);
                vars[4]->SetStr(Swapped(child.GetText(), '\x01', ' '), row);
            }
            ++row;
        }
        return Int(1);
    });
}

PyMethodDef kMethods[] = {
    {"IntrLoadFile", IntrLoadFile, METH_VARARGS, nullptr},
    {"IntrSaveFile", IntrSaveFile, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace
