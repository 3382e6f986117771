// The library's one control type, made by the control registry through this factory pair.
#include "ZelMenuTreeCtrl.h"

#include "ZelExport.h"

#include <new>

extern "C" {
ZEL_EXPORT IZelControl* CreateZelMenuTreeCtrl() {
    try {
        return new CZelMenuTreeCtrl;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
ZEL_EXPORT void DestroyZelMenuTreeCtrl(IZelControl* control) {
    delete control; // null is ignored
}
}
