// The DDE plug-in library's two factories, found by name by Main's plug-in loader.
#include "ZelDDEPlugIn.h"

#include <new>

#define ZELDDE_EXPORT extern "C" __attribute__((visibility("default")))

ZELDDE_EXPORT IZelPlugIn* CreateZelDDE(IZelMainProc* mainProc) {
    return new (std::nothrow) CZelDDEPlugIn(mainProc);
}

ZELDDE_EXPORT void DestroyZelDDE(IZelPlugIn* plugIn) {
    delete static_cast<CZelDDEPlugIn*>(plugIn);
}
