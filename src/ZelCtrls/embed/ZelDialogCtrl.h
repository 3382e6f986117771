#pragma once
// The dialog control "ZelDialog": one of the dialogs library's dialogs, named by DIALOGNAME and
// made through the form main frame, shown as a child inside the control's window, so that a
// screen can embed a dialog such as a settings page. A double click on the window fires
// DBLCLICK.

#include "ZelCtrls/ZelControl.h"
#include "ZelCtrls/ZelCtrlsApi.h"

#include <string>

class IZelDialog;

class ZEL_CTRLS_API CZelDialogCtrl : public CZelControl {
public:
    static CDefaultMap& ClassDefaults();

    CZelDialogCtrl();
    ~CZelDialogCtrl() override;

    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    bool IsWindowless() const override { return false; }
    void Update() override {}

    std::string getDialogName(const std::string& name) const;
    void setDialogName(const std::string& name, const std::string& value);

    // The dialog shown, or null.
    IZelDialog* GetDialog() const { return m_pDialog; }
    void OnDoubleClick();

private:
    // Gives the dialog shown back to the frame under the name it was made with.
    void ReleaseDialog();
    // Shows the dialog DIALOGNAME names in the control's window, when the frame makes one.
    void OpenNamedDialog();

    std::string m_strDialogName;
    IZelDialog* m_pDialog = nullptr;
    std::string m_strOpenedName;
    // The dialog's window while it lives: a modeless dialog deletes itself when it is closed.
    QPointer<QWidget> m_pDialogWnd;
    bool m_bDialogHadWindow = false;
};
