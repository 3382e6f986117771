// The library's one control type, made by the control registry through this factory pair.
#include "UserSearchTreeCtrl.h"

#include "ZelExport.h"

#include <new>

extern "C" {
ZEL_EXPORT IZelControl* CreateUserSearchTreeCtrl() {
    try {
        return new CUserSearchTreeCtrl;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
ZEL_EXPORT void DestroyUserSearchTreeCtrl(IZelControl* control) {
    delete control; // null is ignored
}
}
