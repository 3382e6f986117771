#pragma once
// A dialog of the general dialogs or a designer setting dialog, made by name through the form
// main frame. Operations in their designed relative order.

#include "IZelBase.h"

#include <string>

class QWidget;

class IZelDialog : public IZelBase {
public:
    // 1 when the dialog took the value.
    virtual int SetValueString(const std::string& key, const std::string& value) = 0;
    // Non-zero when the key is known; value receives the text.
    virtual int GetValueString(const std::string& key, std::string& value) = 0;
    // Hands the dialog an object it edits in place; the caller keeps ownership.
    virtual void SetValuePtr(const std::string& key, void* value) = 0;
    virtual void* GetValuePtr(const std::string& key) = 0;
    // Runs the dialog modally; 1 means OK.
    virtual int DoModalDlg() = 0;
    // Creates the dialog without running it modally, owned by the given window (may be null).
    virtual void DoModalessDlg(QWidget* owner) = 0;
    // Gives the dialog a number under a key (the progress dialog takes 0 to 100 under any key).
    virtual void SetValueLong(const std::string& key, long value) = 0;
    // The dialog's window, to show or hide it; null before it was created.
    virtual QWidget* AsCDialog() = 0;
};

// The exports of the dialogs library ("ZelMiscDlg"), looked up by name: CreateZelDialog gives
// the dialog of a name (null for a name it does not make); DestroyZelDialog takes it back.
using PFN_CreateZelDialog = IZelDialog* (*)(const char* name);
using PFN_DestroyZelDialog = void (*)(const char* name, IZelDialog* dialog);

// The exports of the designer dialogs library ("ZelMiscSetDlg"), the same pair for the designer
// setting dialogs: null for a name the library does not make (yet).
using PFN_CreateZelSetDialog = IZelDialog* (*)(const char* name);
using PFN_DestroyZelSetDialog = void (*)(const char* name, IZelDialog* dialog);
