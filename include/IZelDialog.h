#pragma once
// A dialog of the general dialogs or a designer setting dialog, made by name through the form
// main frame. Operations in their designed order.

#include "IZelBase.h"

#include <string>

class QWidget;

class IZelDialog : public IZelBase {
public:
    // Makes the dialog's window under the parent without a modal run (the dialogs that can be
    // shown that way); 0 when the dialog makes none.
    virtual int Create(QWidget* parent) = 0;
    virtual void Destroy() = 0;
    // Hooks for a dialog that takes or gives back a whole object; the dialogs answer 0.
    virtual int Init(void* data) = 0;
    virtual int Exit(void* data) = 0;
    // Runs the dialog modally; 1 means OK.
    virtual int DoModalDlg() = 0;
    // Creates the dialog without running it modally, owned by the given window (may be null);
    // the creation result, or -1 for a dialog that has no modeless run (no window is made).
    virtual int DoModalessDlg(QWidget* owner) = 0;
    // Non-zero when the key is known; value receives the number (a dialog may answer with the
    // call's result alone and leave value as it was).
    virtual int GetValueLong(const std::string& key, long& value) = 0;
    // Gives the dialog a number under a key (the progress dialog takes 0 to 100 under any key).
    virtual void SetValueLong(const std::string& key, long value) = 0;
    // Non-zero when the key is known; value receives the text.
    virtual int GetValueString(const std::string& key, std::string& value) = 0;
    // 1 when the dialog took the value.
    virtual int SetValueString(const std::string& key, const std::string& value) = 0;
    // The design carries these values as longs too; no dialog takes one.
    virtual int GetValueDouble(const std::string& key, long& value) = 0;
    virtual int SetValueDouble(const std::string& key, long value) = 0;
    virtual void* GetValuePtr(const std::string& key) = 0;
    // Hands the dialog an object it edits in place; the caller keeps ownership.
    virtual void SetValuePtr(const std::string& key, void* value) = 0;
    // The dialog's window while it has one, else null.
    virtual QWidget* GetHwnd() = 0;
    // The dialog's window, to show or hide it; null before it was created.
    virtual QWidget* AsCDialog() = 0;
};

// The exports of the dialogs library ("ZelMiscDlg"), looked up by name: CreateZelDialog gives
// the dialog of a name (null for a name it does not make); DestroyZelDialog takes it back.
using PFN_CreateZelDialog = IZelDialog* (*)(const char* name);
using PFN_DestroyZelDialog = void (*)(const char* name, IZelDialog* dialog);

// The exports of the designer dialogs library ("ZelMiscSetDlg"), the same pair for the designer
// setting dialogs: null for a name the library does not make.
using PFN_CreateZelSetDialog = IZelDialog* (*)(const char* name);
using PFN_DestroyZelSetDialog = void (*)(const char* name, IZelDialog* dialog);
