// VM methods that reach other screens and the main program: the scripts of other forms,
// opening screens, and the main program's settings, full screen, tray and global messages.

#include "FormApi.h"
#include "ZelGlobalMessage.h"
#include "IZelControl.h"
#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "IZelMainProc.h"
#include "../PyRef.h"
#include "../engine/ScriptText.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/script/HandleRegistry.h"
#include "../engine/ZelScript.h"
#include "winmsg/WinMsg.h"

#include <cstdlib>

namespace {
using namespace zel::script;

constexpr uint32_t UM_MINI_TRAY = 2051;

PyObject* GetFormVM(PyObject* vm, PyObject* args) {
    const char* code = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "s", &code)) return nullptr;
    return Guarded([&]() -> PyObject* {
        CPyRef list(PyList_New(0));
        IZelMainProc* mainProc = MainProcOf(form);
        if (!list || !mainProc) return list.Release();
        std::vector<IZelForm*> forms;
        mainProc->FindOpenForms(Utf8ToBig5(code), forms);
        for (IZelForm* open : forms) {
            // A screen without a script has nothing to list.
            CPyRef module(ScriptModuleOf(open));
            if (!module) return nullptr;
            if (module.Get() != Py_None && PyList_Append(list.Get(), module.Get()) != 0) return nullptr;
        }
        return list.Release();
    });
}

PyObject* GetParentVM(PyObject* vm, PyObject*) {
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form)) return nullptr;
    return Guarded([&] {
        IZelControl* base = form ? form->GetBaseCtrl() : nullptr;
        return ScriptModuleOf(base ? base->GetForm() : nullptr);
    });
}

PyObject* GetFormCtrlVM(PyObject* vm, PyObject* args) {
    const char* name = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "s", &name)) return nullptr;
    if (!form) Py_RETURN_NONE;
    return Guarded([&]() -> PyObject* {
        const std::string controlName = Utf8ToBig5(name);
        IZelControl* control = FindControl(form, controlName);
        if (!control) return nullptr;
        const std::string type = control->GetControlClass();
        if (type != "ZelFormCtrl" && type != "ZelDynTabFormCtrl")
            return FailWithBox(controlName + " : is not form control.");
        std::string child;
        if (!control->GetPropA("CHILDFORM", child)) Py_RETURN_NONE;
        // The property holds the shown form's handle; a form that is gone, or a handle of
        // something else, finds no engine.
        const auto handle = static_cast<uint32_t>(std::strtoul(child.c_str(), nullptr, 10));
        CZelScript* engine = CZelScript::OfOwner(CHandleRegistry::Instance().Lookup(handle));
        PyObject* module = engine ? engine->GetModule() : nullptr;
        if (!module) Py_RETURN_NONE;
        return CPyRef::Borrowed(module).Release();
    });
}

PyObject* GetDlgBarVM(PyObject* vm, PyObject* args) {
    int index = 0;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "|i", &index)) return nullptr;
    return Guarded([&] {
        IZelMainFrame* frame = MainFrameOf(form);
        return ScriptModuleOf(frame && index >= 0 ? frame->GetDlgBarForm(index) : nullptr);
    });
}

PyObject* OpenForm(PyObject* vm, PyObject* args) {
    const char* code = nullptr;
    PyObject* argument = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "s|O", &code, &argument)) return nullptr;
    // The main program takes texts: one per item of a tuple or list, else the object's text.
    std::vector<std::string> texts;
    if (argument && !TextsOfArgument(argument, texts)) return nullptr;
    if (!StillOwner(vm, form)) Py_RETURN_NONE;
    return Guarded([&] {
        if (IZelMainProc* mainProc = MainProcOf(form))
            mainProc->OpenScreen(Utf8ToBig5(code), argument ? &texts : nullptr, 1);
        Py_RETURN_NONE;
    });
}

template <void (IZelMainProc::*Call)()> PyObject* OnMainProc(PyObject* vm, PyObject*) {
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form)) return nullptr;
    return Guarded([&] {
        if (IZelMainProc* mainProc = MainProcOf(form)) (mainProc->*Call)();
        Py_RETURN_NONE;
    });
}

template <void (IZelMainProc::*Call)()> PyObject* SettingsOfMainProc(PyObject* vm, PyObject*) {
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form)) return nullptr;
    return Guarded([&] {
        if (IZelMainProc* mainProc = MainProcOf(form)) (mainProc->*Call)();
        return PyLong_FromLong(0);
    });
}

PyObject* MiniTaryIcon(PyObject* vm, PyObject*) {
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form)) return nullptr;
    const zel::HWND main = CWinMsg::FindWindow(CEnvMgr::GetZelClassName("Zelta_MAIN"));
    if (main) CWinMsg::PostMessage(main, UM_MINI_TRAY, 0, 1);
    Py_RETURN_NONE;
}

PyObject* SendGlobalMsg(PyObject* vm, PyObject* args) {
    const char* target = nullptr;
    const char* value = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "ss", &target, &value)) return nullptr;
    return Guarded([&] {
        IZelMainProc* mainProc = MainProcOf(form);
        if (mainProc && mainProc->GetHwnd()) {
            CWinMsg::Send(mainProc->GetHwnd(), UM_GLOBAL_MESSAGE, 0, 0,
                          zel::PackGlobalMessage(Utf8ToBig5(target), Utf8ToBig5(value)));
        }
        Py_RETURN_NONE;
    });
}

PyMethodDef kMethods[] = {
    {"GetFormVM", GetFormVM, METH_VARARGS, nullptr},
    {"GetParentVM", GetParentVM, METH_VARARGS, nullptr},
    {"GetFormCtrlVM", GetFormCtrlVM, METH_VARARGS, nullptr},
    {"GetDlgBarVM", GetDlgBarVM, METH_VARARGS, nullptr},
    {"OpenForm", OpenForm, METH_VARARGS, nullptr},
    {"CloseMain", OnMainProc<&IZelMainProc::CloseApp>, METH_VARARGS, nullptr},
    {"OnShowFullScreen", OnMainProc<&IZelMainProc::ToggleFullScreen>, METH_VARARGS, nullptr},
    {"LoadSettings", SettingsOfMainProc<&IZelMainProc::LoadUserSetting>, METH_VARARGS, nullptr},
    {"ReloadZelUISetting", SettingsOfMainProc<&IZelMainProc::ReloadSetting>, METH_VARARGS, nullptr},
    {"MiniTaryIcon", MiniTaryIcon, METH_VARARGS, nullptr},
    {"SendGlobalMsg", SendGlobalMsg, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace
