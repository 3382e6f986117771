#pragma once
// A form (one screen). Only the operations that the shared utilities call are declared so far;
// the screen runtime completes the interface in its designed slot order.

#include "IZelBase.h"

class IZelFormVar;

class IZelForm : public IZelBase {
public:
    // "GROUP.NAME" looks in that group, a bare name in every group; null when there is none.
    // The variable stays owned by the form.
    virtual IZelFormVar* GetFormVar(const char* name) = 0;
};
