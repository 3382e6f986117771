// The module's only exports: the factory pair that the communications process looks up by name.
#include "PelionLogin/PelionLoginDlg.h"
#include "PelionLogin/PelionLoginExport.h"

#include <new>

extern "C" PELION_LOGIN_EXPORT IZelLogin* CreateZelLogin() {
    try {
        return new CPelionLoginDlg;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" PELION_LOGIN_EXPORT void DestroyZelLogin(IZelLogin* login) {
    delete static_cast<CPelionLoginDlg*>(login);
}
