// The factory pair that the module registry's "ZelRealtime" entry names.
#include "ZelExport.h"
#include "ZelRealtime.h"

#include <new>

extern "C" {
ZEL_EXPORT IZelRealtime* CreateZelRealtime() {
    try {
        return new CZelRealtime;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ZEL_EXPORT void DestroyZelRealtime(IZelRealtime* realtime) {
    delete realtime;
}
}
