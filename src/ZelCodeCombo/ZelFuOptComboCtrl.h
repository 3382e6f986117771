#pragma once
// The futures and option code input of a form ("ZelFuOptComboCtrl"): a code box whose drop-down
// holds the recently used contracts, the auto-complete list over the contracts of up to four
// code-table markets, the market buttons "期" "外" "個" "權" "歐" and the name label. A selected
// contract goes to the bound form variables, raises "SELCHANGE" (or "ENTER"), enters the code
// history and is sent to the other inputs of the virtual screen as "ZelFuOptComboCtrl.SETTOP".

#include "CodeBox.h"
#include "CodeInputOwner.h"
#include "CodeNameText.h"
#include "FutureButton.h"
#include "OptionButton.h"
#include "ZelCtrls/ZelControl.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class CACListWnd;
class CSelFuture;
class IZelFormVar;
class OptionDialog;

class CZelFuOptComboCtrl : public CZelControl, public ICodeInputOwner {
public:
    static CDefaultMap& ClassDefaults();

    CZelFuOptComboCtrl();
    ~CZelFuOptComboCtrl() override;

    // IZelControl
    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    void AfterOpen() override;
    void Update() override {}
    void Redraw() override;
    bool IsWindowless() const override { return false; }
    void ChangeScale(double xScale, double yScale) override;
    CRect GetWndRect() const override;
    void setShow(const std::string& name, int show) override;
    void LockControl(bool lock) override;
    void ReposWindow() override;
    void DeleteFormVar(const std::string& formVarName) override;
    void SetDropData(CDndData& data) override;
    void setFont(const std::string& name, const CFormFont& font) override;

    // Properties and script methods.
    int getItemHeight(const std::string&) const { return m_nItemHeight; }
    void setItemHeight(const std::string&, int value) { m_nItemHeight = value; }
    int getFuture(const std::string&) const { return m_bFuture; }
    void setFuture(const std::string&, int value) { m_bFuture = value; }
    int getFutureOversea(const std::string&) const { return m_bFutureOversea; }
    void setFutureOversea(const std::string&, int value) { m_bFutureOversea = value; }
    int getOptionOversea(const std::string&) const { return m_bOptionOversea; }
    void setOptionOversea(const std::string&, int value) { m_bOptionOversea = value; }
    int getOption(const std::string&) const { return m_bOption; }
    void setOption(const std::string&, int value) { m_bOption = value; }
    int getStaticShow(const std::string&) const { return m_bStaticShow; }
    void setStaticShow(const std::string&, int value) { m_bStaticShow = value; }
    int getCodeShow(const std::string&) const { return m_bCodeShow; }
    void setCodeShow(const std::string&, int value) { m_bCodeShow = value; }
    int getStockFuture(const std::string&) const { return m_bStockFuture; }
    void setStockFuture(const std::string&, int value) { m_bStockFuture = value; }
    int getGlobal(const std::string&) const { return m_bGlobal; }
    void setGlobal(const std::string&, int value) { m_bGlobal = value; }
    std::string getFormVar(const std::string& name) const;
    void setFormVar(const std::string& name, const std::string& formVar);
    std::string getFormVarMarket(const std::string& name) const;
    void setFormVarMarket(const std::string& name, const std::string& formVar);
    int getMaxLen(const std::string&) const { return m_nMaxLen; }
    void setMaxLen(const std::string&, int value) { m_nMaxLen = value; }
    std::string getFutureCode(const std::string&) const { return m_strFutureCode; }
    void setFutureCode(const std::string&, const std::string& value) { m_strFutureCode = value; }
    std::string getOptionCode(const std::string&) const { return m_strOptionCode; }
    void setOptionCode(const std::string&, const std::string& value) { m_strOptionCode = value; }
    std::string getSpread(const std::string&) const { return m_strSpread; }
    void setSpread(const std::string&, const std::string& value) { m_strSpread = value; }
    std::string getOverseaOption(const std::string&) const { return m_strOverseaOption; }
    void setOverseaOption(const std::string&, const std::string& value) { m_strOverseaOption = value; }
    std::string getCodeName(const std::string&) const { return m_strCurName; }
    void setCodeName(const std::string&, const std::string& value) { m_strCurName = value; }
    std::string getCpFlag(const std::string&) const { return m_strCpFlag; }
    void setCpFlag(const std::string&, const std::string& value) { m_strCpFlag = value; }
    void ReloadCode(const std::string& name, const std::string& argument);
    void SetTopCode(const std::string& name, const std::string& code);

    // ICodeInputOwner
    CCodeBox* Box() const override { return m_pBox; }
    CACListWnd* ACList() const override { return m_pACList.get(); }
    const QFont* ControlFont() override { return m_font.toCFont(); }
    // "%-10s(%s)" of history row data's code and name.
    std::string DrawListItem(int data) const override;
    void OnEditChange() override;
    void OnSetText(const std::string& text) override;
    void OnListSelect() override;
    bool PreTranslateKey(QKeyEvent* event) override;
    bool PreTranslateMouse(QWidget*, QMouseEvent*) override { return false; }
    void OnEnterKey();
    // The futures menu's "all contracts" item: the futures picker, made on first use and kept,
    // is placed under the field and shown; it returns its pick through Box()->SetText.
    void OpenFuturesPicker();
    // The option buttons: the option chain picker on the market ("option" when none), modal.
    void OpenOptionPicker(const std::string& market);
    CSelFuture* FuturesPicker() const;
    OptionDialog* OptionPicker() const;

    // Parts and state, for the parts themselves and for tests.
    CCodeNameText* NameText() const { return m_pNameText; }
    CFutureButton* FutureButton(int mode) const;
    COptionButton* OptionButton(bool oversea) const { return oversea ? m_pOptionOversea : m_pOption; }
    const std::string& CurrentCode() const { return m_strCurCode; }
    const std::string& CurrentName() const { return m_strCurName; }
    const std::string& CurrentProduct() const { return m_strCurProduct; }
    const std::vector<std::string>& Codes() const { return m_arrCodes; }
    const std::vector<std::string>& HistoryCodes() const { return m_arrHistCodes; }
    // Takes a code as typed or set; false (changing nothing) when the list does not hold it.
    bool SelectCode(const std::string& text);

private:
    void CreateButtons(QWidget* parent);
    void Layout();
    void LoadCodeLists();
    void CreateAutoCompleteList();
    void FillHistoryList();
    std::string Padded(const std::string& text) const;
    // The code's product ("Market" field) and the market its history entry is filed under.
    std::string FindCodeProduct(const std::string& code, std::string& historyMarket) const;
    void ShowName();
    void FireCodeEvent(const std::string& event);
    void SendSetTop();
    std::vector<QWidget*> Windows() const;

    IZelFormVar* m_pFormVar = nullptr;
    IZelFormVar* m_pFormVarMarket = nullptr;
    int m_nMaxLen = 10;
    int m_nItemHeight = 22;
    int m_bFuture = 1;
    int m_bOption = 1;
    int m_bFutureOversea = 0;
    int m_bOptionOversea = 0;
    int m_bStaticShow = 1;
    int m_bStockFuture = 0;
    int m_bCodeShow = 1;
    int m_bGlobal = 1;
    std::string m_strFutureCode;
    std::string m_strSpread;
    std::string m_strOptionCode;
    std::string m_strOverseaOption;
    std::string m_strCpFlag = "ALL";

    std::vector<std::string> m_arrCodes;
    std::vector<std::string> m_arrNames;
    std::vector<std::string> m_arrHistCodes;
    std::vector<std::string> m_arrHistNames;
    std::string m_strCurCode;
    std::string m_strCurName;
    std::string m_strCurProduct;
    bool m_bResetPending = false;

    QPointer<CCodeBox> m_pBox;
    QPointer<CFutureButton> m_pFuture;
    QPointer<CFutureButton> m_pFutureOversea;
    QPointer<CFutureButton> m_pStockFuture;
    QPointer<COptionButton> m_pOption;
    QPointer<COptionButton> m_pOptionOversea;
    QPointer<CCodeNameText> m_pNameText;
    std::unique_ptr<CACListWnd> m_pACList;
    // The futures picker belongs to the form window; the option picker lives while it is open.
    QPointer<CSelFuture> m_pSelFuture;
    QPointer<OptionDialog> m_pOptionDialog;
    // A broadcast of this control is under way: the answers coming back must not send again.
    bool m_bBroadcasting = false;
};
