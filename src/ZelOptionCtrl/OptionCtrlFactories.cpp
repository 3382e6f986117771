// The library's four control types, made by the control registry through these factory pairs.
// The four Destroy functions are one release: each deletes the control it is given.

#include "ZelOptionGreekCtrl.h"
#include "ZelOptionGreekNowCtrl.h"
#include "ZelOptionSpreadCtrl.h"
#include "ZelOptionStrategyCtrl.h"

#include "ZelExport.h"

#include <new>

namespace {

template <class Control> IZelControl* Create() {
    try {
        return new Control;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Release(IZelControl* control) {
    delete control; // null is ignored
}

} // namespace

extern "C" {
ZEL_EXPORT IZelControl* CreateZelOptionGreekCtrl() {
    return Create<CZelOptionGreekCtrl>();
}
ZEL_EXPORT void DestroyZelOptionGreekCtrl(IZelControl* control) {
    Release(control);
}
ZEL_EXPORT IZelControl* CreateZelOptionSpreadCtrl() {
    return Create<CZelOptionSpreadCtrl>();
}
ZEL_EXPORT void DestroyZelOptionSpreadCtrl(IZelControl* control) {
    Release(control);
}
ZEL_EXPORT IZelControl* CreateZelOptionStrategyCtrl() {
    return Create<CZelOptionStrategyCtrl>();
}
ZEL_EXPORT void DestroyZelOptionStrategyCtrl(IZelControl* control) {
    Release(control);
}
ZEL_EXPORT IZelControl* CreateZelOptionGreekNowCtrl() {
    return Create<CZelOptionGreekNowCtrl>();
}
ZEL_EXPORT void DestroyZelOptionGreekNowCtrl(IZelControl* control) {
    Release(control);
}
}
