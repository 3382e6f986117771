// The factory pairs of the menu module, looked up by name. Every destroy function ignores null
// and otherwise runs the virtual destructor.
#include "MenuExport.h"
#include "ZelActTabImpl.h"
#include "ZelHotKeyImpl.h"
#include "ZelMenuImpl.h"
#include "ZelTabGrpImpl.h"
#include "ZelToolBarImpl.h"

#include <new>

namespace {
template <class C> C* Make() {
    try {
        return new C;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
} // namespace

extern "C" {
ZEL_MENU_API IZelMenu* CreateZelMainMenu() {
    return Make<CZelMenuImpl>();
}
ZEL_MENU_API void DestroyZelMainMenu(IZelMenu* menu) {
    delete menu;
}
ZEL_MENU_API IZelToolBar* CreateZelToolBar() {
    return Make<CZelToolBarImpl>();
}
ZEL_MENU_API void DestroyZelToolBar(IZelToolBar* toolBar) {
    delete toolBar;
}
ZEL_MENU_API IZelHotKey* CreateZelHotKey() {
    return Make<CZelHotKeyImpl>();
}
ZEL_MENU_API void DestroyZelHotKey(IZelHotKey* hotKey) {
    delete hotKey;
}
ZEL_MENU_API IZelTabGrp* CreateZelTabGrp() {
    return Make<CZelTabGrpImpl>();
}
ZEL_MENU_API void DestroyZelTabGrp(IZelTabGrp* tabGrp) {
    delete tabGrp;
}
ZEL_MENU_API IZelActTab* CreateZelActTab() {
    return Make<CZelActTabImpl>();
}
ZEL_MENU_API void DestroyZelActTab(IZelActTab* actTab) {
    delete actTab;
}
ZEL_MENU_API IZelTabGrp* CreateUserTabGrp() {
    return Make<CUserTabGrp>();
}
ZEL_MENU_API void DestroyUserTabGrp(IZelTabGrp* tabGrp) {
    delete tabGrp;
}
}
