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
    virtual void checkAndSetVal(const std::string& name, const std::string& argument);
    // The result of the last check; reading it resets it to 0.
    virtual int getResultCheckAndSetVal(const std::string& name) const;

    std::string FindTRCode(const std::string& unused) const override;
    bool CheckInputBeforeOrder(std::string& error) override;
    // True when the code is no nearest-month contract of its product (or its product has none).
    bool CheckFOQuant(const std::string& code, const std::string& market) const;
    // False when an ACCOUNT_IN value is none of the customer's own accounts.
    bool CheckOwnAcc(const ZelUserInfo& user) const override;
    // A limit price has at most four decimals on the known markets.
    static bool PriceValid(const std::string& market, const std::string& price);
    // The whole check of an order without sending it; 1 (also the next RESULT_CHECKANDSETVAL)
    // when the order could go.
    int CheckAndSetVal();

    // The futures and options check of the lines to send, after the stock check: the whole send
    // stops at the first line that breaks a condition. 0 = go on; -1 = an account's condition
    // file cannot be used (already shown).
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
    std::string MakeCodeElement(IZelFormVar& codes) const override;
    // The notices of risky orders that the input check ends with: an option bought at market, a
    // staff order of many far-month lots, a product on the notice list, a borrowed-stock sell.
    bool ConfirmRiskyOrder(std::string& error);
    // The virtual-account and change-rights tests of the user.
    bool MayOrder(const ZelUserInfo& user) override;
    // Both condition checks of the prepared lines, with the warning form of a broken rule.
    bool ConditionsHold() override;
    bool StockCheckRuns() const override { return m_strMarket == "S" && m_nOrderCheck; }
    void OnLinesPicked() override;
    bool PriceValidAt(const std::string& price, int line) const override;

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
