#pragma once
// The dynamic tab form control "ZelDynTabFormCtrl": a row of tabs, each holding a complete
// screen, made while the screen runs. CLONE names the screens the window starts with (one code
// cloned CLONENUM times, or "code[,group]^..." entries); scripts open further copies under
// group names (SELECTGRP, ADDCLONE), rename (CHANGEGRP, CURSELNAME), close (DELCLONE) and clear
// (CLEARALLTAB) them. A tab's screen loads the first time it is shown and stays loaded, hidden
// while other tabs are shown, until its tab closes.

#include "ScreenContainer.h"

#include <memory>
#include <string>
#include <vector>

class CZelFormWnd;

// One tab: its screen, the window that hosts it, its screen code and whether it is loaded.
class ZEL_CTRLS_API CWndAndInf {
public:
    CWndAndInf(std::string groupName, std::string formCode);
    virtual ~CWndAndInf();
    CWndAndInf(const CWndAndInf&) = delete;
    CWndAndInf& operator=(const CWndAndInf&) = delete;

    embed::CScreen m_screen;
    QPointer<CZelFormWnd> m_pWnd; // owned
    std::string m_strGroupName;   // the name the tab was made with
    std::string m_strFormCode;
    int m_bLoaded = 0;
};

class ZEL_CTRLS_API CZelDynTabFormCtrl : public CScreenContainer {
public:
    static CDefaultMap& ClassDefaults();

    CZelDynTabFormCtrl();
    ~CZelDynTabFormCtrl() override;

    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    bool ExecProp(std::string name, const std::string& argument) override;
    void Update() override;
    void Redraw() override;
    void FontOffsetChange(int offset) override;
    void ReposWindow() override;
    void SetDropData(CDndData& data) override;
    // The loaded current tab's screen takes the arguments and runs its load event again;
    // without one nothing happens.
    void SetArgs(const std::vector<std::string>& args) override;
    IZelForm* GetControlsForm() override;
    IZelForm* GetControlsFormAt(int index) override;

    int getCurSel(const std::string& name) const;
    void setCurSel(const std::string& name, int index);
    std::string getCurSelName(const std::string& name) const;
    void setCurSelName(const std::string& name, const std::string& value);
    CFormColor getBackgroundColor(const std::string& name) const;
    void setBackgroundColor(const std::string& name, const CFormColor& colour);
    int getChildForm(const std::string& name) const;
    void setChildForm(const std::string& name, int value);
    std::string getClone(const std::string& name) const;
    void setClone(const std::string& name, const std::string& value);
    int getCloneNum(const std::string& name) const;
    void setCloneNum(const std::string& name, int count);
    std::string getIsTabItem(const std::string& name) const;
    void setIsTabItem(const std::string& name, const std::string& value);

    // Script methods: the property name and the argument text.
    void AddCloneMethod(const std::string& name, const std::string& code);
    void DelCloneMethod(const std::string& name, const std::string& index);
    void ChgGrpNameMethod(const std::string& name, const std::string& names);
    void SelectThisGrpMethod(const std::string& name, const std::string& group);
    void ClearAllTabMethod(const std::string& name, const std::string& unused);

    // A new tab of the screen (the first clone screen when empty); its name, or empty.
    std::string addClone(std::string code);
    void delClone(const std::string& indexText);
    void chgGrpName(const std::string& names);
    void SelectThisGrp(const std::string& group);
    void ClearAllTab();

    void Paint(QPainter& painter) override;
    // A tab chosen by the user.
    void OnTabSelected(int index);

    const std::vector<std::string>& GetTabNames() const { return m_arrNames; }
    int FindTabByName(const std::string& name) const;

protected:
    IZelForm* CurrentScreen() override { return GetControlsForm(); }

private:
    void CreateTabStrip();
    void ShowTab(int index);
    void SelectTab(int index);
    int LoadTabForm(const std::string& code, int index);
    void CreateTabWindow(int index);
    // Form, engine and window of the tab back, the tab not loaded.
    void ReleaseTab(CWndAndInf& tab);
    void RemoveTab(int index);
    std::string GetFirstCloneForm() const;
    CWndAndInf* CurrentTab() const;
    void SyncLabels();

    std::vector<std::unique_ptr<CWndAndInf>> m_arrTabs;
    std::vector<std::string> m_arrNames;
    int m_nCurTab = -1;
    CFormColor m_clrBackground{33L};
    std::string m_strClone;
    int m_nCloneNum = 0;
    int m_nTabIndexQuery = -1;
};
