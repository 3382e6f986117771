// The module's only exports: the factory pair that the communications process looks up by name.
#include "VersionKeeper/VersionKeeperImpl.h"
#include "ZelExport.h"

#include <new>

extern "C" ZEL_EXPORT IVersionKeeper* CreateVersionKeeper() {
    return new (std::nothrow) CVersionKeeperImpl;
}

extern "C" ZEL_EXPORT void DestroyVersionKeeper(IVersionKeeper* keeper) {
    delete keeper;
}
