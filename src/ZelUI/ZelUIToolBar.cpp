#include "ZelUIToolBar.h"

#include "IZelMainProc.h"
#include "ZelMsg.h"
#include "winmsg/WinMsg.h"

CZelUIToolBar::CZelUIToolBar(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolBar::actionTriggered, this, &CZelUIToolBar::OnAction);
}

int CZelUIToolBar::CommandOf(const QAction* action) {
    return action && !action->isSeparator() ? action->data().toInt() : 0;
}

void CZelUIToolBar::OnAction(QAction* action) {
    const int id = CommandOf(action);
    if (id > 0 && m_pMainProc) CWinMsg::SendMessage(m_pMainProc->GetHwnd(), zel::WM_COMMAND, id);
}
