// The library's one control type, made by the control registry through this factory pair.
#include "ZelChartIndexTreeCtrl.h"

#include "ZelExport.h"

#include <new>

extern "C" {
ZEL_EXPORT IZelControl* CreateZelChartIndexTreeCtrl() {
    try {
        return new CZelChartIndexTreeCtrl;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
ZEL_EXPORT void DestroyZelChartIndexTreeCtrl(IZelControl* control) {
    delete control; // null is ignored
}
}
