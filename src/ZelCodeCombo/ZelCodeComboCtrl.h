#pragma once
// The stock code input of a form ("ZelCodeComboCtrl"): a code box whose rows are the codes of up
// to three code-table markets (or the user's recent codes), with the group button, the search
// button and the name label to its right, and the auto-complete list under it. A selected code
// goes to the bound form variables, raises "SELCHANGE", enters the code history and is sent to
// the other stock inputs of the virtual screen as "ZelCodeComboCtrl.SETTOP".

#include "CodeFindButton.h"
#include "CodeInputCtrl.h"
#include "GroupButton.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class IZelFormVar;
class QKeyEvent;

class CZelCodeComboCtrl : public CCodeInputCtrl {
public:
    static CDefaultMap& ClassDefaults();

    CZelCodeComboCtrl();
    ~CZelCodeComboCtrl() override;

    // IZelControl
    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    void AfterOpen() override;
    void Update() override {}
    bool IsWindowless() const override { return false; }
    void setShow(const std::string& name, int show) override;
    void LockControl(bool lock) override;
    void DeleteFormVar(const std::string& formVarName) override;
    void SetDropData(CDndData& data) override;

    // Enter in the box: a non-empty text is taken as a code.
    void OnEnterKey();
    int getNameSize(const std::string& name) const;
    void setNameSize(const std::string& name, int size);
    int getCodeType(const std::string& name) const;
    void setCodeType(const std::string& name, int type);
    int getAutoHistory(const std::string& name) const;
    void setAutoHistory(const std::string& name, int on);
    std::string getFormVarCodeNameOut(const std::string& name) const;
    void setFormVarCodeNameOut(const std::string& name, const std::string& formVar);
    std::string getPrefix(const std::string& name) const;
    void setPrefix(const std::string& name, const std::string& prefix);
    std::string getCodePart1(const std::string& name) const;
    void setCodePart1(const std::string& name, const std::string& market);
    std::string getCodePart2(const std::string& name) const;
    void setCodePart2(const std::string& name, const std::string& market);
    std::string getCodePart3(const std::string& name) const;
    void setCodePart3(const std::string& name, const std::string& market);
    // Script methods.
    void SetTopCode(const std::string& name, const std::string& code);
    void ReloadCode(const std::string& name, const std::string& argument);
    // The display text of drop-down row data i: "%-15s(%s)" of its name and code.
    std::string DrawListItem(int data) const override;
    // The current row of the box was chosen (drop-down, group button, rotation, start code).
    void OnListSelect() override;

    // What the code box hands over.
    void OnEditChange() override;
    // A key pressed in the box; true when it was used up.
    bool PreTranslateKey(QKeyEvent* event) override;
    // A text set into the box (pickers, drops, SETTOP, the popup).
    void OnSetText(const std::string& text) override;

    // Parts and state, for the parts themselves and for tests.
    CGroupButton* GroupButton() const { return m_pGroupButton; }
    CCodeFindButton* FindButton() const { return m_pFindButton; }
    const std::string& CurrentMarketCode() const { return m_strCurMarketCode; }
    const std::vector<std::string>& FullCodes() const { return m_arrFullCodes; }
    const std::vector<std::string>& FullNames() const { return m_arrFullNames; }
    const std::vector<std::string>& DropCodes() const { return m_arrDropCodes; }
    const std::vector<std::string>& DropNames() const { return m_arrDropNames; }
    const std::string& CodePart(int n) const;
    IZelForm* Form() const { return m_pForm; }
    // Refills the box's rows from the full lists or the history, as the group button chooses.
    void FillDropList();
    // Takes a typed, dropped, searched or set code; false (after "沒有此代碼") when it is unknown.
    bool SelectCode(const std::string& text);

private:
    void CreateButtons(QWidget* parent);
    void CreateAutoCompleteList();
    void LoadCodeLists();
    void Layout() override;
    std::vector<QWidget*> Windows() const override;
    // The length at which a typed text counts as a complete code.
    int CompleteLength() const;
    std::string FindCodeMarket(const std::string& code, std::string& market) const;
    void AddStateMarks();
    void ShowName();
    // A drag waits for the mouse to travel a few pixels, so that a click stays a click.
    bool DragMayStart(const QPoint& moved) override;

    int m_nNameSize = 100;
    int m_nCodeType = 1;
    int m_bAutoHistory = 1;
    std::string m_strPrefix;
    std::string m_strCodePart[3] = {"stock", "", ""};
    IZelFormVar* m_pFormVarCodeNameOut = nullptr;

    std::vector<std::string> m_arrFullCodes;
    std::vector<std::string> m_arrFullNames;
    std::vector<std::string> m_arrDropCodes;
    std::vector<std::string> m_arrDropNames;
    std::string m_strCurMarketCode;

    QPointer<CGroupButton> m_pGroupButton;
    QPointer<CCodeFindButton> m_pFindButton;
};
