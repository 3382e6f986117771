// The library's factory pair. Destroy with no object releases what every button of the library
// shares: the form main frame calls it so when it unloads the order information.

#include "ZelExport.h"
#include "ZelOrderBtn.h"

#include <new>

extern "C" ZEL_EXPORT IZelControl* CreateZelOrderBtn() {
    try {
        return new CZelOrderBtn;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" ZEL_EXPORT void DestroyZelOrderBtn(IZelControl* control) {
    if (control) {
        delete control;
        return;
    }
    CZelOrderBase::ReleaseOrderDefinitions();
    CZelOrderBase::ReleaseConditions();
}
