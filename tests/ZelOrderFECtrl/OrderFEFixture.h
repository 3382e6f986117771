#pragma once
// The overseas order button on the order road's fixture: the overseas order definitions and the
// "ORDERFE" request in the tree, its library in Bin, the shipped code tables, the demo broker's
// order TRs behind the main window, and a button bound to the ORDERFE variables.

#include "OrderBrokerFixture.h"
#include "ZelOrderFEBtn.h"

extern "C" IZelControl* CreateZelOrderFEBtn();
extern "C" void DestroyZelOrderFEBtn(IZelControl* control);

class OrderFETest : public OrderBrokerTest {
protected:
    void SetUp() override {
        OrderBrokerTest::SetUp();
        for (const char* file : {"ORDERFE.fgx", "ZelOrderFE.fgx"})
            std::filesystem::copy_file(std::string(ZEL_REQUEST_DIR) + "/" + file, m_root.path() / "Request" / file);
        m_request = "ORDERFE";
        // The code tables of every market the button knows, and the products' display formats.
        LoadShippedCodes();
        for (const char* table : {"ZelGBCode.xml", "ZelCodeData.xml"}) {
            std::filesystem::copy_file(std::string(ZEL_SOURCE_DIR) + "/installation/Data/" + table,
                                       m_root.path() / "Data" / table);
            CCodeTable::LoadCodeTable(table);
        }
        // Tables of other screens that this tree lacks are no part of the order.
        m_prompts.prompts.clear();
        // The fixture's user until a test logs another in.
        m_session.userId = m_user.m_strUserID;
        m_account = "S9A95   0012345";
    }

    // The overseas order screen with its button; the order-kind variables bound and filled as in
    // the domestic fixture.
    CZelOrderFEBtn& FEButton(const std::vector<std::string>& bound, const std::string& market = "G",
                             const std::vector<std::string>& unbound = {}) {
        return MakeButton<CZelOrderFEBtn>(bound, market, unbound);
    }

    // A limit buy of the code on one line for the logged-in user, sent with SPEEDORD; the
    // variables of `unbound` are left unbound.
    CZelOrderFEBtn& FEOrder(const std::string& code, const std::string& price, const std::string& quantity = "1",
                            const std::vector<std::string>& unbound = {}) {
        const bool futures = code.find('|') != std::string::npos;
        std::vector<std::string> bound;
        for (const std::string& name : kBound)
            if (std::ranges::find(unbound, name) == unbound.end()) bound.push_back(name);
        CZelOrderFEBtn& button = FEButton(bound, futures ? "F" : "G", unbound);
        Set("USERID_AUTO", {m_session.userId});
        Set("ACCOUNT_IN", {m_account});
        Set("CODE_IN", {code});
        Set("ORDSEC_IN", {"01"});
        Set("BUYSELL_IN", {"B"});
        Set("ORDTYPE_IN", {"0"});
        Set("ORDCOND_IN", {"0"});
        Set("PRICE_IN", {price});
        Set("QUANTITY_IN", {quantity});
        Set("PRICETYPE_IN", {futures ? "L" : "L"});
        return button;
    }
};
