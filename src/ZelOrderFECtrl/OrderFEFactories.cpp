// The library's factory pair. Destroy with no object releases what every overseas button of the
// library shares: its order definitions and the accounts' order conditions.

#include "ZelExport.h"
#include "ZelOrderFEBtn.h"

#include <new>

extern "C" ZEL_EXPORT IZelControl* CreateZelOrderFEBtn() {
    try {
        return new CZelOrderFEBtn;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" ZEL_EXPORT void DestroyZelOrderFEBtn(IZelControl* control) {
    if (control) {
        delete control;
        return;
    }
    CZelOrderBase::ReleaseOrderDefinitions();
    CZelOrderBase::ReleaseConditions();
}
