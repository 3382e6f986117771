// VM methods on the calling form itself: properties, its argument, its controls and focus, and
// the names and codes of its screen.

#include "FormApi.h"
#include "IZelControl.h"
#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "IZelMainProc.h"
#include "IZelMenu.h"
#include "../engine/ScriptText.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelUI/screens/VScreenMgr.h"
#include "ZelUI/screens/ZelScreenFrame.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {
using namespace zel::script;

PyObject* SetProperty(PyObject* vm, PyObject* args) {
    const char* path = nullptr;
    const char* value = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "ss", &path, &value)) return nullptr;
    return Guarded([&] {
        if (form) form->SetProperty(Utf8ToBig5(path), Utf8ToBig5(value));
        return PyLong_FromLong(1);
    });
}

PyObject* GetProperty(PyObject* vm, PyObject* args) {
    const char* path = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form)) return nullptr;
    if (!PyArg_ParseTuple(args, "s", &path)) {
        // The box shows the expected call; the script still gets the argument error.
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        CPrompt::Show("GetProperty Argument Error \n\nex) GetProperty( %s ) ");
        PyErr_Restore(type, value, traceback);
        return nullptr;
    }
    return Guarded([&] {
        std::string value;
        if (form) form->GetProperty(Utf8ToBig5(path), value);
        return ToPyStr(value);
    });
}

PyObject* GetFormArg(PyObject* vm, PyObject*) {
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form)) return nullptr;
    const std::vector<std::string>* arguments = form ? form->GetFormArg() : nullptr;
    if (!arguments) Py_RETURN_NONE;
    return NewTextList(*arguments);
}

PyObject* SetCtrlArgs(PyObject* vm, PyObject* args) {
    const char* name = nullptr;
    PyObject* object = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "sO", &name, &object)) return nullptr;
    // A screen's arguments are texts, as OpenForm gives them: one per item of a tuple or list,
    // else the object's text. The control keeps the texts, not the object.
    std::vector<std::string> texts;
    if (!TextsOfArgument(object, texts)) return nullptr;
    if (!StillOwner(vm, form)) Py_RETURN_NONE;
    return Guarded([&] {
        if (IZelControl* control = form ? form->GetControl(Utf8ToBig5(name).c_str()) : nullptr)
            control->SetArgs(texts);
        Py_RETURN_NONE;
    });
}

// The methods that find a control by name and act on it; a missing control shows its box.
template <void (*Act)(IZelForm&, IZelControl&)> PyObject* OnControl(PyObject* vm, PyObject* args) {
    const char* name = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "s", &name)) return nullptr;
    if (!form) Py_RETURN_NONE;
    return Guarded([&]() -> PyObject* {
        IZelControl* control = FindControl(form, Utf8ToBig5(name));
        if (!control) return nullptr;
        Act(*form, *control);
        Py_RETURN_NONE;
    });
}

void UpdateData(IZelForm& form, IZelControl& control) {
    form.UpdateColorRef();
    control.Update();
}
void UpdateFormVar(IZelForm&, IZelControl& control) {
    control.UpdateFormVar();
}
void InvalidData(IZelForm& form, IZelControl& control) {
    form.UpdateColorRef();
    control.Redraw();
}
void SetFocus(IZelForm&, IZelControl& control) {
    control.SetFocusObj();
}

// The control whose window is, or holds, the widget.
std::string ControlHolding(IZelForm& form, const QWidget* widget) {
    for (const auto& [name, control] : form.GetControls()) {
        const QWidget* window = control ? control->GetHwnd() : nullptr;
        if (window && (window == widget || window->isAncestorOf(widget))) return name;
    }
    return {};
}

PyObject* GetFocus(PyObject* vm, PyObject*) {
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form)) return nullptr;
    QWidget* focus = QApplication::focusWidget();
    return ToPyStr(form && focus ? ControlHolding(*form, focus) : std::string());
}

bool TakesTyping(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

PyObject* SetFocusRelayKeyMessage(PyObject* vm, PyObject* args) {
    const char* name = nullptr;
    int code = 0;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "si", &name, &code)) return nullptr;
    if (!form) Py_RETURN_NONE;
    return Guarded([&]() -> PyObject* {
        IZelControl* control = form->GetControl(Utf8ToBig5(name).c_str());
        if (!control) return FailWithBox("Can not find control");
        QWidget* focus = QApplication::focusWidget();
        // The user is typing into an input box: the key is not relayed.
        if (!focus || TakesTyping(focus) || TakesTyping(focus->parentWidget())) Py_RETURN_NONE;
        QWidget* window = control->GetHwnd();
        if (!window) Py_RETURN_NONE;
        window->setFocus(Qt::OtherFocusReason);
        const QString text(QChar(static_cast<char16_t>(code)));
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window, &key);
        Py_RETURN_NONE;
    });
}

PyObject* GetFormTrCode(PyObject* vm, PyObject* args) {
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "")) return nullptr;
    return Guarded([&] { return ToPyStr(form ? form->GetFormCode() : std::string()); });
}

PyObject* GetFileTrCode(PyObject* vm, PyObject* args) {
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "")) return nullptr;
    return Guarded([&] {
        if (!form) return ToPyStr("");
        ZelMenu* node = form->GetZelMenuNode();
        return ToPyStr(node ? node->m_strTRCode : form->GetFormCode());
    });
}

ZelMenu* MenuNode(IZelForm* form, const std::string& code) {
    IZelMainFrame* frame = MainFrameOf(form);
    IZelMenu* menu = frame ? frame->GetMainMenu() : nullptr;
    return menu ? menu->GetMenuItemByCode(code) : nullptr;
}

PyObject* GetFormName(PyObject* vm, PyObject* args) {
    const char* code = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "s", &code)) return nullptr;
    return Guarded([&] {
        ZelMenu* node = MenuNode(form, Utf8ToBig5(code));
        return ToPyStr(node ? node->m_strName : std::string());
    });
}

PyObject* CanOpenForm(PyObject* vm, PyObject* args) {
    const char* code = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "s", &code)) return nullptr;
    return Guarded([&] {
        ZelMenu* node = MenuNode(form, Utf8ToBig5(code));
        IZelMenu* menu = node ? MainFrameOf(form)->GetMainMenu() : nullptr;
        return PyLong_FromLong(menu && menu->IsItemAllowed(node) ? 1 : 0);
    });
}

PyObject* GetFormSeq(PyObject* vm, PyObject* args) {
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "")) return nullptr;
    return Guarded([&] {
        IZelMainProc* mainProc = MainProcOf(form);
        CVScreenMgr* screens = mainProc ? mainProc->GetVScreenMgr() : nullptr;
        CZelScreenFrame* frame = CZelScreenFrame::FromWidget(ScreenFrameOf(form));
        return ToPyStr(screens && frame ? screens->GetFormSeq(frame->GetFrameHwnd()) : std::string());
    });
}

PyMethodDef kMethods[] = {
    {"SetProperty", SetProperty, METH_VARARGS, nullptr},
    {"GetProperty", GetProperty, METH_VARARGS, nullptr},
    {"GetFormArg", GetFormArg, METH_VARARGS, nullptr},
    {"SetCtrlArgs", SetCtrlArgs, METH_VARARGS, nullptr},
    {"UpdateData", OnControl<UpdateData>, METH_VARARGS, nullptr},
    {"UpdateFormVar", OnControl<UpdateFormVar>, METH_VARARGS, nullptr},
    {"InvalidData", OnControl<InvalidData>, METH_VARARGS, nullptr},
    {"SetFocus", OnControl<SetFocus>, METH_VARARGS, nullptr},
    {"GetFocus", GetFocus, METH_VARARGS, nullptr},
    {"SetFocusRelayKeyMessage", SetFocusRelayKeyMessage, METH_VARARGS, nullptr},
    {"GetFormTrCode", GetFormTrCode, METH_VARARGS, nullptr},
    {"GetFileTrCode", GetFileTrCode, METH_VARARGS, nullptr},
    {"GetFormName", GetFormName, METH_VARARGS, nullptr},
    {"GetFormSeq", GetFormSeq, METH_VARARGS, nullptr},
    {"CanOpenForm", CanOpenForm, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace
