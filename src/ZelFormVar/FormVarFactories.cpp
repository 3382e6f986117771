// The factory pairs of the form-variable module, looked up by name. Every destroy function is
// the same routine: it ignores null and otherwise runs the virtual destructor.
#include "FormVarExport.h"
#include "ZelDoubleFormVar.h"
#include "ZelLongFormVar.h"
#include "ZelStringFormVar.h"

#include <new>

namespace {
template <class C> IZelFormVar* Make() {
    try {
        return new C;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void Destroy(IZelFormVar* formVar) {
    delete formVar;
}
} // namespace

extern "C" {
ZEL_FORMVAR_API IZelFormVar* CreateZelFormVar() {
    return Make<CZelFormVar>();
}
ZEL_FORMVAR_API void DestroyZelFormVar(IZelFormVar* formVar) {
    Destroy(formVar);
}
ZEL_FORMVAR_API IZelFormVar* CreateZelLongFormVar() {
    return Make<CZelLongFormVar>();
}
ZEL_FORMVAR_API void DestroyZelLongFormVar(IZelFormVar* formVar) {
    Destroy(formVar);
}
ZEL_FORMVAR_API IZelFormVar* CreateZelDoubleFormVar() {
    return Make<CZelDoubleFormVar>();
}
ZEL_FORMVAR_API void DestroyZelDoubleFormVar(IZelFormVar* formVar) {
    Destroy(formVar);
}
ZEL_FORMVAR_API IZelFormVar* CreateZelStringFormVar() {
    return Make<CZelStringFormVar>();
}
ZEL_FORMVAR_API void DestroyZelStringFormVar(IZelFormVar* formVar) {
    Destroy(formVar);
}
ZEL_FORMVAR_API IZelFormVar* CreateZelULongFormVar() {
    return Make<CZelULongFormVar>();
}
ZEL_FORMVAR_API void DestroyZelULongFormVar(IZelFormVar* formVar) {
    Destroy(formVar);
}
}
