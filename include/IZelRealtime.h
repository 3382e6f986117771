#pragma once
// The real-time registry: decodes real-time records into the variables of the forms that
// registered for their keys. Made once by the form main frame from the module "ZelRealtime".
// The operations the frame calls, in their slots; the others follow when the registry is built.

#include "IZelBase.h"

class IZelMainFrame;
class IZelMainProc;

class IZelRealtime : public IZelBase {
public:
    // Called once, right after creation.
    virtual void Init(IZelMainFrame* frame) = 0;
    virtual void SetMainWindow(IZelMainProc* mainProc) = 0;
};
