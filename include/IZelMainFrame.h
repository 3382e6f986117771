#pragma once
// The form main frame as the shared utilities see it: the holder of the codec module.

#include "IZelBase.h"

class IZelCmpr;

class IZelMainFrame : public IZelBase {
public:
    // The codec module, loaded from Bin on first use; null when the module is missing.
    virtual IZelCmpr* GetZelCmpr() = 0;
};
