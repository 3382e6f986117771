// The table is fixed by the control registry: names and numbers must stay unique.
#include "CtrlFactories.h"

namespace {
constexpr bool TableIsConsistent() {
    for (size_t i = 0; i < kZelCtrlsFactories.size(); ++i)
        for (size_t j = i + 1; j < kZelCtrlsFactories.size(); ++j) {
            const CCtrlFactoryEntry& a = kZelCtrlsFactories[i];
            const CCtrlFactoryEntry& b = kZelCtrlsFactories[j];
            // Each pair takes two numbers: Create's and Destroy's.
            if (a.type == b.type || a.exportName == b.exportName || b.number <= a.number + 1) return false;
        }
    return true;
}
static_assert(TableIsConsistent(), "control types, export names and numbers must be unique and ascending");
} // namespace
