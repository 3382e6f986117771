// VM methods on user composite screens: screens users assemble from a template with four
// sub-form controls. A screen's definition (the template with the chosen sub-forms, its number,
// code and caption) stays in the user folder; its form file is the definition packed by the
// frame's codec.

#include "IZelCmpr.h"
#include "IZelForm.h"
#include "IZelFormVar.h"
#include "IZelMainFrame.h"
#include "../PyRef.h"
#include "../vm/ScriptCalls.h"
#include "../files/ScriptPaths.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/UtilLib.h"
#include "ZelCommon/xml/XMLParser.h"
#include "ZelCommon/files/ZelPath.h"

#include <strings.h>

#include <array>

namespace {
using namespace zel::script;

constexpr int kTemplates = 11;
constexpr size_t kListMax = 255;
constexpr const char* kSubForms[] = {"ZelFormCtrl1", "ZelFormCtrl2", "ZelFormCtrl3", "ZelFormCtrl4"};

std::string DefinitionFolder() {
    return CEnvMgr::GetDataUserDir() + "/UserCompScreen";
}

bool IsNamed(const CXMLNode& node, const char* name) {
    return strcasecmp(node.GetName().c_str(), name) == 0;
}

// 1 to 4 for the sub-form controls, else 0.
int SubFormNumber(const CXMLNode& node) {
    if (!IsNamed(node, "CONTROL")) return 0;
    const std::string name = node.GetAttrNoCase("NAME");
    for (int i = 0; i < 4; ++i)
        if (strcasecmp(name.c_str(), kSubForms[i]) == 0) return i + 1;
    return 0;
}

// "0,A^1,B": each entry's index and text.
std::string SubFormList(IZelFormVar& var) {
    std::string list;
    for (int i = 0; i < var.GetSize(); ++i)
        list += (i ? "^" : "") + std::to_string(i) + "," + var.GetStr(i);
    return list;
}

PyObject* SetUserCompScreen(PyObject* vm, PyObject* args) {
    const char* names = nullptr;
    const char* captionText = nullptr;
    const char* codeText = nullptr;
    int number = 0;
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    if (!PyArg_ParseTuple(args, "sssi", &names, &captionText, &codeText, &number)) return BadArguments();
    return Guarded([&]() -> PyObject* {
        const std::vector<std::string> list = SplitList(Big5Arg(names));
        std::vector<IZelFormVar*> vars;
        for (const std::string& name : list) {
            vars.push_back(NeedVar(form, name));
            if (!vars.back()) return nullptr;
        }
        if (vars.size() < 4) return Int(0);
        std::array<std::string, 4> lists;
        for (size_t i = 0; i < lists.size(); ++i)
            if ((lists[i] = SubFormList(*vars[i])).size() > kListMax) return Int(0);
        const std::string definition = NameInFolder(DefinitionFolder(), Big5Arg(captionText), ".xml");
        const std::string formFile = NameInFolder(CEnvMgr::GetFormDir(), Big5Arg(codeText), ".fgx");
        if (definition.empty() || formFile.empty()) return Int(0);
        CZelPath::CreateDirectories(DefinitionFolder());
        CXMLParser parser;
        if (number < 1 || number > kTemplates ||
            !parser.OpenFGX(CEnvMgr::GetDataDir() + "/UserTemp" + std::to_string(number) + ".fgx"))
            return Int(0);
        CXMLNode root = parser.GetRoot();
        if (IsNamed(root, "FORM")) {
            parser.AddToChild(root, "FORMNUM", std::to_string(number));
            parser.AddToChild(root, "USERTRCODE", Big5Arg(codeText));
            parser.AddToChild(root, "USERCAPTION", Big5Arg(captionText));
            for (CXMLNode control : root.GetChildElements())
                if (int subForm = SubFormNumber(control))
                    parser.AddToChild(control, "FORMTRLIST", lists[static_cast<size_t>(subForm - 1)]);
        }
        if (!parser.save(definition)) return Int(0);
        IZelMainFrame* frame = form->GetZelMainFrame();
        IZelCmpr* codec = frame ? frame->GetZelCmpr() : nullptr;
        // The screen exists only once its form file is written.
        const bool written =
            codec && codec->EncodeFile(CZelPath::Resolve(formFile).c_str(),
                                       CZelPath::Resolve(definition).c_str(), kZelCmprLocalVersion, 0);
        return Int(written ? 1 : 0);
    });
}

PyObject* GetUserCompScreen(PyObject* vm, PyObject*) {
    if (!EngineOf(vm)) return nullptr;
    CPyRef list(PyList_New(0));
    if (!list) return nullptr;
    for (const std::string& file : CZelPath::List(DefinitionFolder() + "/*.xml")) {
        CPyRef title(ToPyStr(file.substr(0, file.rfind('.'))));
        if (!title || PyList_Append(list.Get(), title.Get()) < 0) return nullptr;
    }
    return list.Release();
}

PyObject* GetUserCompInfo(PyObject* vm, PyObject* args) {
    const char* captionText = nullptr;
    if (!EngineOf(vm)) return nullptr;
    if (!PyArg_ParseTuple(args, "s", &captionText)) return BadArguments();
    const std::string definition = NameInFolder(DefinitionFolder(), Big5Arg(captionText), ".xml");
    CXMLParser parser;
    if (definition.empty() || !parser.Open(definition, true)) return Int(0);
    CPyRef list(PyList_New(0));
    if (!list) return nullptr;
    auto add = [&](const std::string& text) {
        CPyRef item(ToPyStr(text));
        return item && PyList_Append(list.Get(), item.Get()) == 0;
    };
    const CXMLNode root = parser.GetRoot();
    if (IsNamed(root, "FORM")) {
        for (const CXMLNode& child : root.ChildElements()) {
            bool added = true;
            if (IsNamed(child, "USERTRCODE") || IsNamed(child, "FORMNUM")) {
                added = add(child.GetText());
            } else if (int subForm = SubFormNumber(child)) {
                if (CXMLNode subForms = CXMLParser::FindNodeByTag(child, "FORMTRLIST"))
                    added = add(std::to_string(subForm) + "," + subForms.GetText());
            }
            if (!added) return nullptr;
        }
    }
    if (PyList_GET_SIZE(list.Get()) == 0) Py_RETURN_NONE;
    return list.Release();
}

PyObject* ParsePreviewData(PyObject* vm, PyObject* args) {
    const char* textUtf8 = nullptr;
    const char* names[4] = {};
    IZelForm* form = FormOf(vm);
    if (!form) return nullptr;
    if (!PyArg_ParseTuple(args, "sssss", &textUtf8, &names[0], &names[1], &names[2], &names[3]))
        return BadArguments();
    return Guarded([&]() -> PyObject* {
        std::array<IZelFormVar*, 4> vars{};
        for (size_t i = 0; i < vars.size(); ++i)
            if (!(vars[i] = NeedVar(form, Big5Arg(names[i])))) return nullptr;
        for (IZelFormVar* var : vars)
            var->RemoveAll();
        std::vector<std::string> sections;
        sections.resize(static_cast<size_t>(CUtilLib::GetArgs(Big5Arg(textUtf8), sections, '^')));
        for (const std::string& section : sections) {
            std::vector<std::string> parts;
            const int count = CUtilLib::GetArgs(section, parts, ':');
            IZelFormVar* target = nullptr;
            for (size_t i = 0; count > 0 && i < vars.size(); ++i)
                if (strcasecmp(parts[0].c_str(), kSubForms[i]) == 0) target = vars[i];
            if (!target || count < 2) continue;
            const std::vector<std::string> items = SplitList(parts[1]);
            if (!WithinCap(target->GetName(), static_cast<long long>(items.size()))) return nullptr;
            for (size_t i = 0; i < items.size(); ++i)
                target->SetStr(items[i], static_cast<int>(i));
        }
        Py_RETURN_NONE;
    });
}

PyMethodDef kMethods[] = {
    {"SetUserCompScreen", SetUserCompScreen, METH_VARARGS, nullptr},
    {"GetUserCompScreen", GetUserCompScreen, METH_VARARGS, nullptr},
    {"GetUserCompInfo", GetUserCompInfo, METH_VARARGS, nullptr},
    {"ParsePreviewData", ParsePreviewData, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace
