// The designer's "RealTime Data..." command; the query selection's "Set Up RealTime" goes on to it.
#include "DesignView.h"
#include "DesignerWindow.h"

#include "IZelDialog.h"
#include "IZelMainFrame.h"
#include "ZelFormEdit/ZelFormEdit.h"

bool CDesignerWindow::RunRealtimeData() {
    CDesignView* view = ActiveView();
    if (!view || !view->Form() || !m_pFrame) return false;
    IZelDialog* dialog = m_pFrame->CreateSetDialog("RTDataSetDlg");
    if (!dialog) return false;
    // The snapshot keeps the packets as they were; a cancelled run leaves nothing to undo.
    view->OnDesignPushUndo();
    dialog->SetValuePtr("", static_cast<IZelForm*>(view->Form()));
    const bool ok = dialog->DoModalDlg() == 1;
    m_pFrame->DestroySetDialog("RTDataSetDlg", dialog);
    if (ok)
        view->OnDesignChanged();
    else
        view->DropSnapshot();
    return ok;
}
