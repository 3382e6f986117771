#pragma once
// Forms outside a screen frame: form dialogs ("ZelFormDlg") and the dialog bar of the main
// window ("ZelFormDlgBar"), made through the form main frame. The operations the frame calls,
// in their designed relative order; the others join when the dialogs are built.

#include "IZelBase.h"

#include <string>

class IZelForm;
class IZelMainFrame;
class ZelUIFormDlgBar;

class IZelFormDlgBar : public IZelBase {
public:
    // Opens the form file in a form dialog docked in the bar window.
    virtual void Create(IZelMainFrame* frame, ZelUIFormDlgBar* bar, const std::string& formFile) = 0;
    virtual void Close() = 0;
    virtual IZelForm* GetForm() = 0;
    // Redraws the bar's form with the current palette; nothing without a form.
    virtual void RedrawEx() = 0;
};
