#include "ZelDialogCtrl.h"

#include "IZelDialog.h"
#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "ZelCtrls/CtrlFactories.h"

#include <QFrame>
#include <QMouseEvent>

namespace {

// The control's window: a bordered child that hosts the dialog; a double click is the control's.
class CDialogCtrlWnd : public QFrame {
public:
    explicit CDialogCtrlWnd(CZelDialogCtrl& control) : m_control(control) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_control.OnDoubleClick();
        event->accept();
    }

private:
    CZelDialogCtrl& m_control;
};

} // namespace

CDefaultMap& CZelDialogCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelDialogCtrl::CZelDialogCtrl() {
    m_strClassName = "ZelDialog";
    AddProperty(m_mapProperty, PT_STRING, "DIALOGNAME", &CZelDialogCtrl::getDialogName,
                &CZelDialogCtrl::setDialogName, AS_REDRAW);
    AddEvent(m_mapEvent, "DBLCLICK", "", "()");
    SetDefaultValue(ClassDefaults());
}

CZelDialogCtrl::~CZelDialogCtrl() {
    ReleaseDialog();
    delete m_pWnd.data();
}

void CZelDialogCtrl::InitControl(const CXMLNode& node) {
    LoadDefaultValue(node, ClassDefaults());
}

bool CZelDialogCtrl::CreateControl(int id, QWidget* parent) {
    // The dialog lives in the old window: it goes back before that window does.
    ReleaseDialog();
    if (!AttachWindow(new CDialogCtrlWnd(*this), id, parent)) return false;
    // A name read from the form file came before the window: its dialog opens now.
    OpenNamedDialog();
    return true;
}

std::string CZelDialogCtrl::getDialogName(const std::string&) const {
    return m_strDialogName;
}

void CZelDialogCtrl::setDialogName(const std::string&, const std::string& value) {
    m_strDialogName = value;
    if (!m_pWnd) return;
    ReleaseDialog();
    OpenNamedDialog();
}

void CZelDialogCtrl::OpenNamedDialog() {
    if (m_strDialogName.empty()) return;
    IZelMainFrame* frame = m_pForm ? m_pForm->GetZelMainFrame() : nullptr;
    m_pDialog = frame ? frame->CreateRunDialog(m_strDialogName) : nullptr;
    if (!m_pDialog) return;
    m_strOpenedName = m_strDialogName;
    m_pDialog->DoModalessDlg(m_pWnd);
    QWidget* window = m_pDialog->AsCDialog();
    m_pDialogWnd = window;
    m_bDialogHadWindow = window != nullptr;
    if (!window) return;
    // A child of the control's window, not a window of its own.
    window->setParent(m_pWnd, Qt::Widget);
    window->move(0, 0);
    window->setEnabled(true);
    window->show();
}

void CZelDialogCtrl::ReleaseDialog() {
    IZelDialog* dialog = m_pDialog;
    m_pDialog = nullptr;
    // A dialog whose window was closed has deleted itself.
    if (!dialog || (m_bDialogHadWindow && !m_pDialogWnd)) return;
    IZelMainFrame* frame = m_pForm ? m_pForm->GetZelMainFrame() : nullptr;
    if (frame) frame->DestroyRunDialog(m_strOpenedName, dialog);
}

void CZelDialogCtrl::OnDoubleClick() {
    FireEvent("DBLCLICK", "");
}

ZEL_CTRLS_FACTORY(ZelDialogCtrl, CZelDialogCtrl)
