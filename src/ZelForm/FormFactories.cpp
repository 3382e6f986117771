// The factory pair that the module registry's "ZelForm" entry names.
#include "FormExport.h"
#include "ZelForm.h"

#include <new>

extern "C" {
ZEL_FORM_API IZelForm* CreateZelForm() {
    try {
        return new CZelForm;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The form clears itself when its host has not, so no control outlives it.
ZEL_FORM_API void DestroyZelForm(IZelForm* form) {
    delete form;
}
}
