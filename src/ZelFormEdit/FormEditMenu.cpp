// The right-button menu of layout mode: the design-time entries (mode 1) of the form and of the
// windowed control under the pointer, such as a tab control's page switch.

#include "ZelFormEdit/ZelFormEdit.h"

#include "ZelMsg.h"

#include <QAction>
#include <QMenu>

namespace {
constexpr int kDesignMenuMode = 1;

bool HasItems(const QMenu& menu) {
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) return true;
    return false;
}
} // namespace

int CZelFormEdit::InRButtonMenu(const zel::MSG& message) {
    const CPoint point{message.pt.x, message.pt.y};
    QMenu menu(m_pFormWnd);
    AsIZelControl()->MakeupRMenu(&menu, point, kDesignMenuMode);
    IZelControl* control = nullptr;
    if (GetControlPtInWndRect(control, point)) control->MakeupRMenu(&menu, point, kDesignMenuMode);
    if (!HasItems(menu)) return 0;

    QAction* chosen = menu.exec(QPoint(point.x, point.y));
    const int id = chosen ? chosen->data().toInt() : 0;
    if (id > ZEL_CTRL_RMENU_BASE && control)
        control->ExecuteRMenu(id - ZEL_CTRL_RMENU_BASE, point);
    else if (id <= ZEL_CTRL_RMENU_BASE)
        ExecuteRMenu(id - ZEL_FORM_RMENU_BASE, point);
    return 1;
}
