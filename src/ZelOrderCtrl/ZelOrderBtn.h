#pragma once
// The domestic order button "ZelOrderBtn": a screen binds its form-variable properties and
// calls ORDERNOW; the button turns the variables into one stock, futures or options order.

#include "OrderBtnBase.h"

class CCodeFields;
struct ZelUserInfo;

class CZelOrderBtn : public CZelOrderBase {
public:
    CZelOrderBtn();
    ~CZelOrderBtn() override;

    // IZelControl
    void InitControl(const CXMLNode& node) override;

    // Script-method slots of the domestic button.
    virtual void execOrder(const std::string& name, const std::string& argument);
    virtual void updateCondMaps(const std::string& name, const std::string& argument);
    virtual void checkAndSetVal(const std::string& name, const std::string& argument);
    // The result of the last check; reading it resets it to 0.
    virtual int getResultCheckAndSetVal(const std::string& name) const;

    // The whole road of one order, from the identity checks to the hand-over of the body.
    int OrderNow();
    std::string FindTRCode(const std::string& unused) const override;
    // The input check: the button's market letter from the codes and the lines selected; false
    // with the error text ("code,line") when the order cannot go on.
    bool CheckInputBeforeOrder(std::string& error);
    // Presence of one variable at every selected line (PWD_IN: any value); the first argument is
    // not read. False with the missing code when unbound, the empty code and line when empty.
    bool TestValueHave(IZelFormVar* unused, const std::string& name, int missingCode, int emptyCode,
                       std::string& error);
    // True when the code is no nearest-month contract of its product (or its product has none).
    bool CheckFOQuant(const std::string& code, const std::string& market) const;
    // False when an ACCOUNT_IN value is none of the customer's own accounts.
    bool CheckOwnAcc(const ZelUserInfo& user) const;
    // A limit price has at most four decimals on the known markets.
    static bool PriceValid(const std::string& market, const std::string& price);
    // The whole check of an order without sending it; 1 (also the next RESULT_CHECKANDSETVAL)
    // when the order could go.
    int CheckAndSetVal();

    // The order conditions of the lines to send, after the lines are prepared. The stock check
    // takes a line that breaks a condition out of the send and answers the rule broken only when
    // no line is left; the futures and options check stops the whole send at the first. 0 = go
    // on; -1 = an account's condition file cannot be used (already shown).
    int CheckCondition();
    int CheckCondition(int line, ZelAskInfo& record);
    int CheckFOCondition();
    int CheckFOCondition(int line, ZelAskInfo& record);

    // Settings of the user settings folder; both always return 1.
    int LoadSetting();
    int LoadQtySetting();
    int GetPrompt() const { return m_nPrompt; }
    int GetOrderCheck() const { return m_nOrderCheck; }
    int GetQtyLimit() const { return m_nQtyLimit; }
    int GetPromptBorrow() const { return m_nPromptBorrow; }
    int GetFQtyLimit() const { return m_nFQtyLimit; }
    int GetOQtyLimit() const { return m_nOQtyLimit; }
    const std::vector<std::string>& GetNotifyCodes() const { return m_arrNotifyCode; }

    // Market data of the checks.
    const CCodeFields* GetRecentOption(const std::string& product, const std::string& callPut) const;
    std::string GetSpotCode(const std::string& code, const std::string& market) const;
    int GetStockUnit(const std::string& code) const;

    void GetNecessaryData(std::vector<std::string>& summary) override;

    // The class defaults of the control type.
    static CDefaultMap m_defProperty;

protected:
    // The text at one line of a bound variable; empty for an unbound variable or a missing line.
    std::string LineValue(const std::string& name, int line) const;
    std::string MakeCodeElement(IZelFormVar& codes) const override;
    // The notices of risky orders that the input check ends with: an option bought at market, a
    // staff order of many far-month lots, a product on the notice list, a borrowed-stock sell.
    bool ConfirmRiskyOrder(std::string& error);
    // One notice with the order summary; the dialog's result, -1 when it cannot be shown.
    long ShowNotice(const std::string& formFile);
    // Both condition checks of the prepared lines, with the warning form of a broken rule.
    bool ConditionsHold();
    // ORDCNT_IN_AUTO, when bound, says how many lines go.
    void SetOrderCount();

    std::vector<std::string> m_arrNotifyCode;
    std::vector<std::string> m_arrNotifyName;
    mutable int m_nCheckResult = 0;
    int m_nFQtyLimit = 10;
    int m_nOQtyLimit = 30;
    int m_nPrompt = 1;
    int m_nOrderCheck = 1;
    int m_nQtyLimit = 1;
    int m_nPromptBorrow = 1;
};
