// The factory pair the form main frame finds by name.
#include "ZelCA/ZelCAImpl.h"

#include "ZelExport.h"

extern "C" ZEL_EXPORT IZelCA* CreateZelCA() {
    return new CZelCAImpl;
}

extern "C" ZEL_EXPORT void DestroyZelCA(IZelCA* ca) {
    delete static_cast<CZelCAImpl*>(ca);
}
