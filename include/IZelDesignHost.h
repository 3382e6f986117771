#pragma once
// What the designer's design view offers the form editor: one operation per designer message.
// The design view is the editor form's window and implements this interface; the editor finds
// it through the window and sends nothing when the window is not a design host. A "sent"
// message is a direct call, a "posted" one a queued call on the UI thread that is dropped when
// the window is gone by then.

#include <cstdint>
#include <string>

namespace zel {
// The designer messages by their ids, for hosts that log or route them by number.
enum : uint32_t {
    UM_DESIGN_CHANGED = 1224,   // controls added or removed, or the form resized
    UM_DESIGN_SELECTED = 1225,  // the one selected control, or none
    UM_DESIGN_PROPERTY = 1227,  // a property of the selected control changed by the keyboard
    UM_DESIGN_PUSH_UNDO = 2030, // keep an undo snapshot of the form now
    UM_DESIGN_UNDO = 2031,      // go back to the last snapshot
};
} // namespace zel

class IZelDesignHost {
public:
    // UM_DESIGN_CHANGED.
    virtual void OnDesignChanged() = 0;
    // UM_DESIGN_SELECTED: the name of the one selected control, empty for none. A posted
    // selection names a control that may have been deleted meanwhile: the host looks it up.
    virtual void OnDesignSelected(const std::string& controlName) = 0;
    // UM_DESIGN_PROPERTY: property name and value text.
    virtual void OnDesignProperty(const std::string& name, const std::string& value) = 0;
    // UM_DESIGN_PUSH_UNDO.
    virtual void OnDesignPushUndo() = 0;
    // UM_DESIGN_UNDO.
    virtual void OnDesignUndo() = 0;

protected:
    // Hosts are widgets owned by their parents, never deleted through this interface.
    ~IZelDesignHost() = default;
};
