#pragma once
// The sub-form control "ZelFormCtrl": one embedded screen (a complete form with its own
// controls, variables, requests and engine) in a rectangle of the host screen, chosen from a
// list of screen codes, optionally under a row of screen tabs. Host scripts reach the embedded
// screen's controls as FORM.<control>.<property>; CHILDFORM names the embedded form by handle.

#include "EmbeddedScreen.h"
#include "ZelCommon/FormColor.h"
#include "ZelCtrls/ZelControl.h"
#include "ZelCtrls/ZelCtrlsApi.h"
#include "ZelCtrls/ZelTabCtrl.h"

#include <string>
#include <vector>

class CZelFormWnd;

// One screen of the list: the id is only kept and written back.
struct CFormItem {
    int m_nID = 0;
    std::string m_strCode;
};

class ZEL_CTRLS_API CZelFormCtrl : public CZelControl {
public:
    static CDefaultMap& ClassDefaults();

    CZelFormCtrl();
    ~CZelFormCtrl() override;

    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    bool SetPropA(std::string name, const std::string& value) override;
    bool GetPropA(std::string name, std::string& value) override;
    bool ExecProp(std::string name, const std::string& argument) override;
    bool IsWindowless() const override { return false; }
    void Update() override;
    void Redraw() override;
    void ChangeScale(double xScale, double yScale) override;
    void FontOffsetChange(int offset) override;
    void ReposWindow() override;
    void SetDropData(CDndData& data) override;
    IZelForm* GetControlsForm() override { return m_screen.form; }
    void GetFormTrList(std::vector<std::string>& codes) override;

    CFormColor getBorderColor(const std::string& name) const;
    void setBorderColor(const std::string& name, const CFormColor& colour);
    int getBorderType(const std::string& name) const;
    void setBorderType(const std::string& name, int type);
    int getBorderWidth(const std::string& name) const;
    void setBorderWidth(const std::string& name, int width);
    std::string getFormTrList(const std::string& name) const;
    void setFormTrList(const std::string& name, const std::string& value);
    std::string getFormSet(const std::string& name) const;
    void setFormSet(const std::string& name, const std::string& value);
    int getTabCtrl(const std::string& name) const;
    void setTabCtrl(const std::string& name, int on);
    int getCurSel(const std::string& name) const;
    void setCurSel(const std::string& name, int index);
    CFormColor getSelForeColor(const std::string& name) const;
    void setSelForeColor(const std::string& name, const CFormColor& colour);
    CFormColor getNorForeColor(const std::string& name) const;
    void setNorForeColor(const std::string& name, const CFormColor& colour);
    CFormColor getSelBackColor(const std::string& name) const;
    void setSelBackColor(const std::string& name, const CFormColor& colour);
    CFormColor getNorBackColor(const std::string& name) const;
    void setNorBackColor(const std::string& name, const CFormColor& colour);
    int getChildForm(const std::string& name) const;
    void setChildForm(const std::string& name, int value);

    // The window's side: painting, keys for the embedded screen, and a tab chosen by the user.
    void Paint(QPainter& painter);
    bool PreTranslateKey(int virtualKey);
    void OnTabChange(int index);

    const std::vector<CFormItem>& GetItems() const { return m_arrItems; }
    const std::string& GetCurrentCode() const { return m_strCurrentCode; }
    CZelTabCtrl& GetTabStrip() { return m_tab; }
    CZelFormWnd* GetScreenHost() const;

private:
    void BuildTabs();
    int OpenChildForm();
    void CloseChildForm();
    // The rectangle inside the border, in the control's window.
    QRect InnerRect() const;
    bool RunOnScreen(const std::string& name, const std::function<bool(IZelControl&, const std::string&)>& op,
                     bool& result);

    embed::CScreen m_screen;
    CZelTabCtrl m_tab;
    QPointer<CZelFormWnd> m_pHost;
    int m_nBorderType = 0;
    int m_nBorderWidth = 1;
    CFormColor m_clrBorder;
    int m_bTabCtrl = 1;
    int m_nCurSel = 0;
    std::vector<CFormItem> m_arrItems;
    std::string m_strCurrentCode;
    CFormColor m_clrNorFore{34L};
    CFormColor m_clrSelFore{32L};
    CFormColor m_clrNorBack{33L};
    CFormColor m_clrSelBack{31L};
    std::string m_strDropCode;
};
