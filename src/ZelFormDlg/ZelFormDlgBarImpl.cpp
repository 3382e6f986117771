#include "ZelFormDlgBarImpl.h"

#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "ZelUI/ZelUIWrappers.h"

CZelFormDlgBarImpl::~CZelFormDlgBarImpl() {
    Close();
}

void CZelFormDlgBarImpl::Create(IZelMainFrame* frame, ZelUIFormDlgBar* bar, const std::string& formFile) {
    Close();
    m_pMainFrame = frame;
    if (!frame || !bar) return;
    m_pFormDlg = frame->CreateZelFormDlg();
    if (!m_pFormDlg) return;
    m_pDlgObject = dynamic_cast<QObject*>(m_pFormDlg);
    m_pFormDlg->OpenModeless(bar->GetFormHost(), formFile, "", frame);
    const CRect form = m_pFormDlg->GetFormRect();
    bar->SetSize(form.Width(), form.Height());
    m_pFormDlg->MoveWindow(4, 1, form.Width(), form.Height(), 1);
}

void CZelFormDlgBarImpl::Close() {
    if (m_pMainFrame && GetFormDlg()) m_pMainFrame->DestroyZelFormDlg(m_pFormDlg);
    m_pFormDlg = nullptr;
    m_pDlgObject = nullptr;
}

IZelFormDlg* CZelFormDlgBarImpl::GetFormDlg() {
    return m_pDlgObject ? m_pFormDlg : nullptr;
}

IZelForm* CZelFormDlgBarImpl::GetForm() {
    IZelFormDlg* dialog = GetFormDlg();
    return dialog ? dialog->GetForm() : nullptr;
}

void CZelFormDlgBarImpl::RedrawEx() {
    if (IZelForm* form = GetForm()) form->RedrawEx();
}
