#pragma once
// A form: one screen built from a form file, itself a control. This header holds the
// operations that controls call of a form, in their designed relative order; the form's other
// operations take their slots between these when the form itself is built.

#include "IZelBase.h"
#include "IZelControl.h"

#include <string>

class IZelFormVar;
class IZelMainFrame;
class QWidget;

class IZelForm : public IZelBase {
public:
    // The window on which the form paints its windowless controls.
    virtual QWidget* GetFormWindow() = 0;
    // The run-time form does nothing and returns 0.
    virtual int OnPasteTab() = 0;
    // Every control of the form by name; callers only walk it.
    virtual const CControlMap& GetControls() = 0;
    virtual IZelMainFrame* GetZelMainFrame() = 0;
    // "GROUP.NAME" looks in that group (split at the first dot); a bare name in every group,
    // the first group holding it wins. Null when missing; the form keeps ownership.
    virtual IZelFormVar* GetFormVar(const char* name) = 0;
    // The control of exactly that name, or null; the form keeps ownership.
    virtual IZelControl* GetControl(const char* name) = 0;
    // The form's own control view: its Redraw repaints the windowless controls, its
    // getLayer("LAYER") is the current layer (0 = none selected), its IsDisDraw whether
    // drawing of the whole form is off.
    virtual IZelControl* AsIZelControl() = 0;
    // Non-zero when the form runs as a screen, 0 while it is designed.
    virtual int IsRunMode() = 0;
    // Updates the form's conditional colours, then every control.
    virtual void Update() = 0;
    // Whether the form may be stored in the recovery layout (SAVE).
    virtual int getSave(const std::string& name) = 0;
};
