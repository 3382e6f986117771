// The library's exports: the factory pair that the main program looks up by name.
#include "FormVersionKeeper.h"
#include "ZelExport.h"

#include <new>

extern "C" ZEL_EXPORT IZelFormVersionKeeper* CreateZelFormVersionKeeper() {
    return new (std::nothrow) CZelFormVersionKeeperImpl;
}

extern "C" ZEL_EXPORT void DestroyZelFormVersionKeeper(IZelFormVersionKeeper* keeper) {
    delete keeper;
}
