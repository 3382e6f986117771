#include "MorrChart/layout/LayoutEdit.h"

#include "MorrChart/layout/LayoutMgr.h"
#include "MorrChart/layout/ScalingBar.h"

#include <algorithm>

namespace morr {

CPropertyObject* AppendEmptyScalingBar(CPropertyObject* layout) {
    auto* manager = dynamic_cast<CLayoutMgr*>(layout);
    return manager ? manager->AppendEmptyBar() : nullptr;
}

bool DeleteScalingBar(CPropertyObject* layout, int barIdx) {
    auto* manager = dynamic_cast<CLayoutMgr*>(layout);
    if (!manager) return false;
    const auto& bars = manager->GetBars();
    if (std::none_of(bars.begin(), bars.end(), [barIdx](const auto& bar) { return bar->GetIdx() == barIdx; }))
        return false;
    manager->DeleteBar(barIdx);
    return true;
}

CPropertyObject* AppendEmptyScalingInfo(CPropertyObject* bar) {
    auto* scaling = dynamic_cast<CObjScalingBar*>(bar);
    return scaling ? scaling->AppendEmptyInfo() : nullptr;
}

} // namespace morr
