#pragma once
// The strategy editor. Its order-kind texts turn the codes of a CChartOrderInfo into the words
// the order panel and the trend-line order dialog show; any other code gives an empty text.
// Texts are engine text.

#include "ZelMiscDlg/ZelMiscDlgApi.h"

#include <array>
#include <string>

class CChartOrderInfo;

class ZEL_MISCDLG_API CSysTradeSetDlg {
public:
    // Price kind: 0 "市價", 1 "買價", 2 "賣價", 3 "範圍市價".
    static std::string GetPriceTypeString(int code);
    static std::string GetBuyTypeString(int code) { return GetPriceTypeString(code); }
    static std::string GetSellTypeString(int code);
    // Position kind by the first letter of the account key: "S" gives the stock words.
    static std::string GetOctTypeString(int code, const std::string& accountKey);
    // The position kind of an order info's account; a group's follows the order info's market
    // kind (a group's name says nothing of its market).
    static std::string GetOctTypeString(int code, const CChartOrderInfo& info);
    // Position scope: 0 "所有部位", 1 "買/出場", 2 "賣/出場".
    static std::string GetOrderPosString(int code);
    // Timing: 0 "觸價交易", 1 "次一根再交易".
    static std::string GetTimeTypeString(int code);
    // Apply mode: 0 "測試", 1 "交易", 2 "自動".
    static std::string GetApplyString(int code);

    // Whether an account was chosen: the shown account is more than its "-".
    static bool HasAccount(const CChartOrderInfo& info);
    // The price-kind and position-kind texts of the four signal kinds.
    static void GetKindTexts(const CChartOrderInfo& info, std::array<std::string, 4>& priceKinds,
                             std::array<std::string, 4>& positionKinds);
};
