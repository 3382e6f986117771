// The tray library's two exports.
#include "BrelIntrImpl.h"

#define BRELINTR_EXPORT extern "C" __attribute__((visibility("default")))

BRELINTR_EXPORT IBrelIntr* CreateBrelIntr() {
    return new CBrelIntrImpl;
}

BRELINTR_EXPORT void DestroyBrelIntr(IBrelIntr* tray) {
    delete static_cast<CBrelIntrImpl*>(tray);
}
