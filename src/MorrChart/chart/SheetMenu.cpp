// The sheet's gate for right-click menu items: the chart's disable flags decide which items a
// running form offers, greys or leaves out.
#include "MorrChart/chart/Sheet.h"

#include "IZelForm.h"
#include "MorrChart/chart/MoChart.h"
#include "ZelCommon/QtText.h"

#include <QAction>
#include <QMenu>

namespace {

// Which disable bit greys an item of a command.
int DisableBitOf(int id) {
    if (id == 10103) return 2;
    if (id == 10104) return 512;
    if (id >= 10118 && id <= 10124) return 64;
    if (id >= 10130 && id <= 10133) return 4;
    if (id == 10160) return 2048;
    return 0;
}

} // namespace

int CSheet::AppendMenuA(QMenu* menu, unsigned flags, int id, const std::string& text) {
    if (!menu) return 0;
    IZelForm* form = m_pChart ? m_pChart->GetForm() : nullptr;
    const unsigned mask = m_pChart ? m_pChart->GetDisableMask() : 0;
    if ((!form || form->IsRunMode()) && (mask & (0x4000 | 0x8000))) return 0;
    if (flags & MF_SEPARATOR) {
        menu->addSeparator();
        return 1;
    }
    bool enabled = !(flags & MF_GRAYED);
    if (const int bit = DisableBitOf(id); bit && ChkDisable(bit)) enabled = false;
    if (text.ends_with("...") && ChkDisable(32)) enabled = false;
    if (ChkDisable(0x4000 | 1024)) enabled = false;
    QAction* action = menu->addAction(zel::ToQString(text));
    action->setData(id);
    action->setEnabled(enabled);
    if (flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    return enabled ? 1 : 0;
}
