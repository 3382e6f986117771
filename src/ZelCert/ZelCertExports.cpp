// The library's two exports; its objects ask the PIN with the signing component's dialog.
#include "ZelCertImpl.h"

#include "BRDurododideATL/QtSignPrompter.h"
#include "ZelExport.h"

#include <new>

namespace {
CQtSignPrompter& Prompter() {
    static CQtSignPrompter prompter;
    return prompter;
}
} // namespace

extern "C" ZEL_EXPORT IZelCert* CreateZelCert() { return new (std::nothrow) CZelCertImpl(Prompter()); }

extern "C" ZEL_EXPORT void DestroyZelCert(IZelCert* cert) {
    if (cert)
        cert->Release(1);
}
