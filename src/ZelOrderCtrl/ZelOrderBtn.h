#pragma once
// The domestic order button "ZelOrderBtn": a screen binds its form-variable properties and
// calls ORDERNOW; the button turns the variables into one stock, futures or options order.

#include "OrderBtnBase.h"

class CCodeFields;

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
    // The checks of a later step; each returns 0 while it does nothing.
    int CheckAndSetVal();
    void UpdateMaps(const std::string& which);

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
