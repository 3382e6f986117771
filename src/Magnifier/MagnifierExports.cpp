// The magnifier library's two exports.
#include "MagnifierInterface.h"

#include <dlfcn.h>

#define MAGNIFIER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Magnifier windows live on after the loader lets the library go (the main window closes
// first); their code must stay mapped until the process ends.
void KeepLibraryLoaded() {
    static const bool kept = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<void*>(&KeepLibraryLoaded), &info) && info.dli_fname &&
               dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    (void)kept;
}
} // namespace

MAGNIFIER_EXPORT IZelPlugIn* CreateMagnifier(IZelMainProc* mainProc) {
    KeepLibraryLoaded();
    return new (std::nothrow) MagnifierInterface(mainProc);
}

MAGNIFIER_EXPORT void DestroyMagnifier(IZelPlugIn* plugIn) {
    delete plugIn;
}
