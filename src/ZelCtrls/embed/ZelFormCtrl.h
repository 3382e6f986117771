#pragma once
// The sub-form control "ZelFormCtrl": one embedded screen (a complete form with its own
// controls, variables, requests and engine) in a rectangle of the host screen, chosen from a
// list of screen codes, optionally under a row of screen tabs. Host scripts reach the embedded
// screen's controls as FORM.<control>.<property>; CHILDFORM names the embedded form by handle.

#include "ScreenContainer.h"

#include <optional>
#include <string>
#include <vector>

class CZelFormWnd;

// One screen of the list: the id is only kept and written back.
struct CFormItem {
    int m_nID = 0;
    std::string m_strCode;
};

class ZEL_CTRLS_API CZelFormCtrl : public CScreenContainer {
public:
    static CDefaultMap& ClassDefaults();

    CZelFormCtrl();
    ~CZelFormCtrl() override;

    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    bool ExecProp(std::string name, const std::string& argument) override;
    void Update() override;
    void Redraw() override;
    void FontOffsetChange(int offset) override;
    void ReposWindow() override;
    void SetDropData(CDndData& data) override;
    // Kept for the embedded screen until it is next loaded or refreshed.
    void SetArgs(const std::vector<std::string>& args) override;
    IZelForm* GetControlsForm() override { return m_screen.form; }
    void GetFormTrList(std::vector<std::string>& codes) override;

    std::string getFormTrList(const std::string& name) const;
    void setFormTrList(const std::string& name, const std::string& value);
    std::string getFormSet(const std::string& name) const;
    void setFormSet(const std::string& name, const std::string& value);
    int getCurSel(const std::string& name) const;
    void setCurSel(const std::string& name, int index);
    int getChildForm(const std::string& name) const;
    void setChildForm(const std::string& name, int value);

    void Paint(QPainter& painter) override;
    // A tab chosen by the user.
    void OnTabChange(int index);

    CZelFormWnd* GetScreenHost() const;

protected:
    IZelForm* CurrentScreen() override { return m_screen.form; }

private:
    void BuildTabs();
    int OpenChildForm();
    void CloseChildForm();

    embed::CScreen m_screen;
    QPointer<CZelFormWnd> m_pHost;
    int m_nCurSel = 0;
    // A selection read before the list it selects from (the form file writes CURSEL first): taken
    // once FORMTRLIST is read, when it is within the list.
    int m_nPendingCurSel = -1;
    bool m_bTrListRead = false;
    std::vector<CFormItem> m_arrItems;
    std::string m_strCurrentCode;
    // Arguments a script gave, handed to the screen at its next load or refresh.
    std::optional<std::vector<std::string>> m_pendingArgs;
};
