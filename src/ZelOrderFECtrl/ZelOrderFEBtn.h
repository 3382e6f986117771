#pragma once
// The overseas order button "ZelOrderFEBtn": orders of foreign securities (market letter "G") and
// foreign futures and options ("F", "O") on the order road of the domestic button, with its own
// properties, markets, TR codes, price formats, signing and checks.

#include "OrderBtnBase.h"

class CZelOrderFEBtn : public CZelOrderBase {
public:
    CZelOrderFEBtn();
    ~CZelOrderFEBtn() override;

    // IZelControl
    void InitControl(const CXMLNode& node) override;

    std::string FindTRCode(const std::string& unused) const override;
    bool CheckInputBeforeOrder(std::string& error) override;
    // A limit price's decimals: at most 4 on market "G"; on "F" and "O" as many as the display
    // format of the code's product allows ("cellfmt", 3 when it names none).
    static bool PriceValid(const std::string& market, const std::string& price, const std::string& code);
    // The Prompt setting of the user's settings file, read at every call: its first item; 1 when
    // the file or the item is missing.
    int LoadSetting();

    // The class defaults of the control type.
    static CDefaultMap m_defProperty;

protected:
    int AddCertification(const std::string& account, const std::string& text, CPacketData& body) override;
    bool StockCheckRuns() const override { return m_strMarket == "S"; }
    bool PriceValidAt(const std::string& price, int line) const override;
    EField BoundField(const std::string& name) const override;
    EField UnboundField(const std::string& name) const override;
    const char* PriceFormat() const override;
    std::optional<std::string> OrderInfoText() const override;
};
