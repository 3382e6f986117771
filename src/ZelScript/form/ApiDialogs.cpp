// VM methods that show dialogs: message boxes, forms run as dialogs, the input, strategy and
// file dialogs. Modal ones keep the event loop running; a form already shown as a modal dialog
// is not opened modally a second time.

#include "FileDialogs.h"
#include "FormApi.h"
#include "IZelDialog.h"
#include "IZelForm.h"
#include "IZelFormDlg.h"
#include "IZelFormVar.h"
#include "IZelMainFrame.h"
#include "../PyRef.h"
#include "../engine/ScriptText.h"
#include "ZelCommon/files/EnvMgr.h"
#include "ZelCommon/system/Prompt.h"

#include <QApplication>
#include <QMdiArea>
#include <QWidget>

#include <set>

namespace {
using namespace zel::script;

constexpr uint32_t MB_TOPMOST = 0x40000;

PyObject* MessageBox(PyObject* vm, PyObject* args) {
    const char* text = nullptr;
    const char* caption = nullptr;
    int style = 0;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "s|si", &text, &caption, &style)) return nullptr;
    return Guarded([&] {
        auto flags = static_cast<uint32_t>(style);
        if (QWidget* frame = ScreenFrameOf(form);
            frame && frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            flags |= MB_TOPMOST;
        const int button =
            CPrompt::Show(Utf8ToBig5(text), caption ? Utf8ToBig5(caption) : std::string(), flags);
        return PyLong_FromLong(button);
    });
}

// Form files shown as modal dialogs right now.
std::set<std::string>& OpenModalForms() {
    static std::set<std::string> forms;
    return forms;
}

PyObject* RunDialog(PyObject* vm, PyObject* args) {
    const char* file = nullptr;
    const char* caption = nullptr;
    int modal = 0, usePosition = 0, x = 0, y = 0, hidden = 0;
    PyObject *stylesObject = nullptr, *inObject = nullptr, *outObject = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "ssiiii|OOOi", &file, &caption, &modal, &usePosition,
                                                &x, &y, &stylesObject, &inObject, &outObject, &hidden))
        return nullptr;
    // Anything that is not a list counts as absent.
    std::vector<std::string> styles, inArgs;
    if ((stylesObject && PyList_Check(stylesObject) && !TextsOfList(stylesObject, styles)) ||
        (inObject && PyList_Check(inObject) && !TextsOfList(inObject, inArgs)))
        return nullptr;
    PyObject* outList = outObject && PyList_Check(outObject) ? outObject : nullptr;
    // A form closed by the arguments' own code opens nothing, as a form without a frame.
    IZelMainFrame* frame = StillOwner(vm, form) ? MainFrameOf(form) : nullptr;
    if (!frame) return PyLong_FromLong(1);
    return Guarded([&]() -> PyObject* {
        const std::string path = CEnvMgr::GetFormDir() + "/" + Utf8ToBig5(file);
        if (modal == 1 && OpenModalForms().count(path)) return PyLong_FromLong(-1);
        IZelFormDlg* dialog = frame->CreateZelFormDlg();
        if (!dialog) return PyLong_FromLong(1);
        if (!dialog->Create(path, Utf8ToBig5(caption), frame, &inArgs, &styles)) {
            frame->DestroyZelFormDlg(dialog);
            return PyLong_FromLong(1);
        }
        if (IZelForm* shown = dialog->GetForm()) {
            shown->SetTestRunMode(form->IsTestRunMode());
            shown->SetTestRunModeMain(form->IsTestRunModeMain());
        }
        if (usePosition == 1) {
            QWidget* window = form->GetFormWindow();
            const QPoint screen = window ? window->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
            dialog->SetPosition(1, screen.x(), screen.y());
        }
        if (modal != 1) {
            QWidget* main = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->findChild<QMdiArea*>()) main = window;
            dialog->DoModeless(main, hidden);
            return PyLong_FromLong(1);
        }
        std::vector<std::string> outArgs;
        OpenModalForms().insert(path);
        const int result = dialog->DoModal(&outArgs);
        OpenModalForms().erase(path);
        frame->DestroyZelFormDlg(dialog);
        if (outList && !AppendTexts(outList, outArgs)) return nullptr;
        return PyLong_FromLong(result);
    });
}

PyObject* CloseDialog(PyObject* vm, PyObject* args) {
    int result = 0;
    PyObject* list = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "i|O", &result, &list)) return nullptr;
    std::vector<std::string> outArgs;
    if (list && PyList_Check(list) && !TextsOfList(list, outArgs)) return nullptr;
    if (!StillOwner(vm, form)) Py_RETURN_NONE;
    return Guarded([&] {
        if (IZelFormDlg* dialog = form ? form->GetZelFormDlg() : nullptr) {
            dialog->SetOutArgs(&outArgs);
            dialog->CloseDialog(result);
        }
        Py_RETURN_NONE;
    });
}

PyObject* GetDialogInArgs(PyObject* vm, PyObject* args) {
    PyObject* list = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "O", &list)) return nullptr;
    return Guarded([&]() -> PyObject* {
        IZelFormDlg* dialog = form ? form->GetZelFormDlg() : nullptr;
        if (dialog && PyList_Check(list) && !AppendTexts(list, dialog->GetInArgs())) return nullptr;
        Py_RETURN_NONE;
    });
}

// A dialog of the dialogs library, given back however the caller leaves.
class CRunDialog {
public:
    CRunDialog(IZelMainFrame* frame, std::string name)
        : m_pFrame(frame), m_strName(std::move(name)),
          m_pDialog(frame ? frame->CreateRunDialog(m_strName) : nullptr) {}
    ~CRunDialog() {
        if (m_pDialog) m_pFrame->DestroyRunDialog(m_strName, m_pDialog);
    }
    CRunDialog(const CRunDialog&) = delete;
    CRunDialog& operator=(const CRunDialog&) = delete;
    IZelDialog* operator->() const { return m_pDialog; }
    explicit operator bool() const { return m_pDialog != nullptr; }

private:
    IZelMainFrame* m_pFrame;
    std::string m_strName;
    IZelDialog* m_pDialog;
};

PyObject* RunInputDlg(PyObject* vm, PyObject* args) {
    const char* title = nullptr;
    const char* text = nullptr;
    const char* value = "";
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "ss|s", &title, &text, &value)) return nullptr;
    return Guarded([&] {
        std::string answer;
        CRunDialog dialog(MainFrameOf(form), "ZelPromptDlg");
        if (dialog) {
            dialog->SetValueString("TITLE", Utf8ToBig5(title));
            dialog->SetValueString("TEXT", Utf8ToBig5(text));
            dialog->SetValueString("VALUE", Utf8ToBig5(value));
            if (dialog->DoModalDlg() == 1 && !dialog->GetValueString("VALUE", answer)) answer.clear();
        }
        return ToPyStr(answer);
    });
}

// The start of the last line that holds something other than blanks, in the sense of the
// strategy wizard's text: after the line feed before the last non-blank character.
size_t LastLineStart(const std::string& text) {
    const size_t last = text.find_last_not_of(" \r\n\t");
    if (last == std::string::npos) return 0;
    const size_t feed = text.rfind('\n', last);
    return feed == std::string::npos ? 0 : feed + 1;
}

PyObject* DoUserSearchDlg(PyObject* vm, PyObject* args) {
    const char* nameUtf8 = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "s", &nameUtf8)) return nullptr;
    const std::string name = Utf8ToBig5(nameUtf8);
    return Guarded([&]() -> PyObject* {
        IZelFormVar* variable = form ? form->GetFormVar(name.c_str()) : nullptr;
        if (!variable) {
            RaiseRuntimeError("[" + name + "] Formvar not found");
            return nullptr;
        }
        std::vector<std::string> list;
        for (int i = 0; i < variable->GetSize(); ++i)
            list.push_back(variable->GetStr(i));
        std::string text;
        {
            CRunDialog dialog(MainFrameOf(form), "SysTradeWizardDlg");
            if (!dialog) Py_RETURN_NONE;
            dialog->SetValuePtr("LIST", &list);
            if (dialog->DoModalDlg() == 1) {
                dialog->GetValueString("python", text);
                if (auto* edited = static_cast<std::vector<std::string>*>(dialog->GetValuePtr("LIST"));
                    edited && edited != &list)
                    list = *edited;
            }
        }
        text.insert(LastLineStart(text), "_ret_val_ = ");
        // The form may have closed while the dialog ran: find it again through the engine.
        IZelForm* owner = nullptr;
        if (!OwnerOf(vm, owner)) return nullptr;
        // The variable holds the returned rows and no more: conditions removed in the dialog go.
        if (IZelFormVar* again = owner ? owner->GetFormVar(name.c_str()) : nullptr) {
            again->SetSize(static_cast<int>(list.size()));
            for (size_t i = 0; i < list.size(); ++i)
                again->SetStr(list[i], static_cast<int>(i));
        }
        return ToPyStr(text);
    });
}

PyObject* DoSysTradeDlg(PyObject* vm, PyObject* args) {
    const char* unused = nullptr;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "s", &unused)) return nullptr;
    return Guarded([&] {
        CRunDialog dialog(MainFrameOf(form), "SysTradeSetDlg");
        if (dialog) {
            dialog->SetValuePtr("SCRIPT", EngineOf(vm));
            dialog->DoModalDlg();
        }
        Py_RETURN_NONE;
    });
}

PyObject* RunFileDlg(PyObject* vm, PyObject* args) {
    int mode = 0;
    const char* fileName = "";
    const char* extension = "";
    const char* folder = "";
    int allFiles = 0;
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) ||
        !PyArg_ParseTuple(args, "i|sssi", &mode, &fileName, &extension, &folder, &allFiles))
        return nullptr;
    if (mode != 0 && mode != 1) return FailWithBox("RunFileDlg(): Unknown param");
    return Guarded([&] {
        CFileDialogRequest request;
        request.save = mode == 0;
        request.fileName = Utf8ToBig5(fileName);
        request.filter = FileDialogFilter(Utf8ToBig5(extension), allFiles != 0);
        request.folder = Utf8ToBig5(folder);
        return ToPyStr(RunFileDialog(form ? form->GetFormWindow() : nullptr, request));
    });
}

PyObject* RunFolderBrowser(PyObject* vm, PyObject* args) {
    const char* folder = "";
    IZelForm* form = nullptr;
    if (!OwnerOf(vm, form) || !PyArg_ParseTuple(args, "|s", &folder)) return nullptr;
    return Guarded([&] {
        return ToPyStr(RunFolderDialog(form ? form->GetFormWindow() : nullptr, Utf8ToBig5(folder)));
    });
}

PyMethodDef kMethods[] = {
    {"MessageBox", MessageBox, METH_VARARGS, nullptr},
    {"RunDialog", RunDialog, METH_VARARGS, nullptr},
    {"CloseDialog", CloseDialog, METH_VARARGS, nullptr},
    {"GetDialogInArgs", GetDialogInArgs, METH_VARARGS, nullptr},
    {"RunFolderBrowser", RunFolderBrowser, METH_VARARGS, nullptr},
    {"RunFileDlg", RunFileDlg, METH_VARARGS, nullptr},
    {"RunInputDlg", RunInputDlg, METH_VARARGS, nullptr},
    {"DoUserSearchDlg", DoUserSearchDlg, METH_VARARGS, nullptr},
    {"DoSysTradeDlg", DoSysTradeDlg, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
[[maybe_unused]] const bool kAdded = AddVMMethods(kMethods);
} // namespace
