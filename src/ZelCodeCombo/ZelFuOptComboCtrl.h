#pragma once
// The futures and option code input of a form ("ZelFuOptComboCtrl"): a code box whose drop-down
// holds the recently used contracts, the auto-complete list over the contracts of up to four
// code-table markets, the market buttons "期" "外" "個" "權" "歐" and the name label. A selected
// contract goes to the bound form variables, raises "SELCHANGE" (or "ENTER"), enters the code
// history and is sent to the other inputs of the virtual screen as "ZelFuOptComboCtrl.SETTOP".

#include "CodeInputCtrl.h"
#include "FutureButton.h"
#include "OptionButton.h"

#include <QPointer>

#include <string>
#include <vector>

class CSelFuture;
class OptionDialog;

class CZelFuOptComboCtrl : public CCodeInputCtrl {
public:
    static CDefaultMap& ClassDefaults();

    CZelFuOptComboCtrl();
    ~CZelFuOptComboCtrl() override;

    // IZelControl
    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    void AfterOpen() override;
    void Update() override {}
    bool IsWindowless() const override { return false; }
    void setShow(const std::string& name, int show) override;
    void LockControl(bool lock) override;
    void SetDropData(CDndData& data) override;

    // Properties and script methods.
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
    // "%-10s(%s)" of history row data's code and name.
    std::string DrawListItem(int data) const override;
    void OnEditChange() override;
    void OnSetText(const std::string& text) override;
    void OnListSelect() override;
    bool PreTranslateKey(QKeyEvent* event) override;
    void OnEnterKey();
    // The futures menu's "all contracts" item: the futures picker, made on first use and kept,
    // is placed under the field and shown; it returns its pick through Box()->SetText.
    void OpenFuturesPicker();
    // The option buttons: the option chain picker on the market ("option" when none), modal.
    void OpenOptionPicker(const std::string& market);
    CSelFuture* FuturesPicker() const;
    OptionDialog* OptionPicker() const;

    // Parts and state, for the parts themselves and for tests.
    CFutureButton* FutureButton(int mode) const;
    COptionButton* OptionButton(bool oversea) const { return oversea ? m_pOptionOversea : m_pOption; }
    const std::string& CurrentProduct() const { return m_strCurProduct; }
    const std::vector<std::string>& Codes() const { return m_arrCodes; }
    const std::vector<std::string>& HistoryCodes() const { return m_arrHistCodes; }
    // Takes a code as typed or set; false (changing nothing) when the list does not hold it.
    bool SelectCode(const std::string& text);

private:
    void CreateButtons(QWidget* parent);
    void Layout() override;
    bool BroadcastsSetTop() const override { return m_bGlobal; }
    // The first move of a press drags the whole text.
    bool DragMayStart(const QPoint& moved) override;
    void LoadCodeLists();
    void CreateAutoCompleteList();
    void FillHistoryList();
    std::string Padded(const std::string& text) const;
    // The code's product ("Market" field) and the market its history entry is filed under.
    std::string FindCodeProduct(const std::string& code, std::string& historyMarket) const;
    std::vector<QWidget*> Windows() const override;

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
    std::string m_strCurProduct;
    bool m_bResetPending = false;

    QPointer<CFutureButton> m_pFuture;
    QPointer<CFutureButton> m_pFutureOversea;
    QPointer<CFutureButton> m_pStockFuture;
    QPointer<COptionButton> m_pOption;
    QPointer<COptionButton> m_pOptionOversea;
    // The futures picker belongs to the form window; the option picker lives while it is open.
    QPointer<CSelFuture> m_pSelFuture;
    QPointer<OptionDialog> m_pOptionDialog;
};
