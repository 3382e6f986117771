#pragma once
// The main window's dialog bar: a form dialog in bar mode docked in the UI shell's bar window,
// which takes the form's size.

#include "IZelFormDlg.h"

#include <QObject>
#include <QPointer>

class CZelFormDlgBarImpl : public IZelFormDlgBar {
public:
    ~CZelFormDlgBarImpl() override;

    void Create(IZelMainFrame* frame, ZelUIFormDlgBar* bar, const std::string& formFile) override;
    void Close() override;
    IZelForm* GetForm() override;
    IZelFormDlg* GetFormDlg() override;
    void RedrawEx() override;

private:
    int m_nReserved = 0;
    IZelMainFrame* m_pMainFrame = nullptr;
    IZelFormDlg* m_pFormDlg = nullptr;
    // The dialog is a child of the bar window, which may go first and take it along.
    QPointer<QObject> m_pDlgObject;
};
