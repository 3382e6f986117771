#pragma once
// A dialog of the general dialogs or a designer setting dialog, made by name through the form
// main frame. Operations in their designed relative order.

#include "IZelBase.h"

#include <string>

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
};

// The exports of the dialogs library ("ZelMiscDlg"), looked up by name: CreateZelDialog gives
// the dialog of a name (null for a name it does not make); DestroyZelDialog takes it back.
using PFN_CreateZelDialog = IZelDialog* (*)(const char* name);
using PFN_DestroyZelDialog = void (*)(const char* name, IZelDialog* dialog);
