#pragma once
// A screen frame's services, implemented by the main program's screen-frame widgets (a class
// that derives from both QWidget and this interface). The form main frame finds them among the
// screen windows when the palette changes. The other operations join in their slots when the
// main program's frames are built.

#include "IZelMainProc.h"

class IZelChildProc : public IZelBaseProc {
public:
    // Reloads the colours of the frame's tab strip from the palette.
    virtual void ReloadActTabColor() = 0;
};
