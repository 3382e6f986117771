#include "FormApi.h"

#include "IZelControl.h"
#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "IZelScript.h"
#include "../PyRef.h"
#include "../engine/ScriptText.h"
#include "ZelCommon/system/Prompt.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace zel::script {
bool OwnerOf(PyObject* vm, IZelForm*& form) {
    IZelScript* engine = EngineOf(vm);
    form = engine ? engine->GetOwner() : nullptr;
    return engine != nullptr;
}

IZelMainFrame* MainFrameOf(IZelForm* form) {
    return form ? form->GetZelMainFrame() : nullptr;
}

IZelMainProc* MainProcOf(IZelForm* form) {
    IZelMainFrame* frame = MainFrameOf(form);
    return frame ? frame->GetMainProc() : nullptr;
}

PyObject* FailWithBox(const std::string& big5) {
    CPrompt::Show(big5);
    RaiseRuntimeError(big5);
    return nullptr;
}

IZelControl* FindControl(IZelForm* form, const std::string& name) {
    IZelControl* control = form ? form->GetControl(name.c_str()) : nullptr;
    if (!control) FailWithBox(name + " : can not find control.");
    return control;
}

QWidget* ScreenFrameOf(IZelForm* form) {
    QWidget* window = form ? form->GetFormWindow() : nullptr;
    if (!window) return nullptr;
    // A dialog's form window is the dialog itself: its parent is the window that opened it.
    if (window->isWindow()) return window;
    for (QWidget* parent = window->parentWidget(); parent; parent = parent->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(parent) || parent->isWindow()) return parent;
    return nullptr;
}

namespace {
// The texts of the items of a list or tuple, read from a copy that holds every item: str() runs
// an item's own code, which may change the list.
bool TextsOfItems(PyObject* object, std::vector<std::string>& texts) {
    CPyRef items(PySequence_List(object));
    if (!items) return false;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.Get()); ++i) {
        std::string text;
        if (!StrOf(PyList_GET_ITEM(items.Get(), i), text)) return false;
        texts.push_back(std::move(text));
    }
    return true;
}
} // namespace

bool TextsOfList(PyObject* object, std::vector<std::string>& texts) {
    if (!object || !PyList_Check(object)) return false;
    texts.clear();
    return TextsOfItems(object, texts);
}

bool TextsOfArgument(PyObject* object, std::vector<std::string>& texts) {
    texts.clear();
    if (PyTuple_Check(object) || PyList_Check(object)) return TextsOfItems(object, texts);
    std::string text;
    if (!StrOf(object, text)) return false;
    texts.push_back(std::move(text));
    return true;
}

PyObject* NewTextList(const std::vector<std::string>& texts) {
    CPyRef list(PyList_New(0));
    return list && AppendTexts(list.Get(), texts) ? list.Release() : nullptr;
}

bool AppendTexts(PyObject* list, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        CPyRef item(ToPyStr(text));
        if (!item || PyList_Append(list, item.Get()) != 0) return false;
    }
    return true;
}

PyObject* ScriptModuleOf(IZelForm* form) {
    IZelScript* script = form ? form->GetFormScript() : nullptr;
    PyObject* module = script ? script->GetModule() : nullptr;
    if (!module) Py_RETURN_NONE;
    return CPyRef::Borrowed(module).Release();
}
} // namespace zel::script
