#include "ZelOptionSpreadCtrl.h"

#include "IZelFormVar.h"

#include <cstdint>

CDefaultMap& CZelOptionSpreadCtrl::ClassDefaults() {
    static CDefaultMap defaults;
    return defaults;
}

CZelOptionSpreadCtrl::CZelOptionSpreadCtrl()
    : CZelOptionCtrlFrame("ZelOptionSpreadCtrl", "OpenSpread", ClassDefaults()) {
    using C = CZelOptionSpreadCtrl;
    AddFormVarProperties(
        {"IN_CODE", "IN_SPOTPRICE", "IN_BUYPRICE", "IN_SELLPRICE", "IN_BUYAMT", "IN_SELLAMT"});
    AddProperty(m_mapProperty, PT_CHOICE, "CALLPUT", &C::getCallPut, &C::setCallPut, AS_NONE, "Call\nPut");
    AddProperty(m_mapProperty, PT_CHOICE, "TYPE", &C::getType, &C::setType, AS_NONE, "Bull\nBera");
    AddProperty(m_mapProperty, PT_INT, "TERM", &C::getTerm, &C::setTerm);
    AddFormVarProperties({"OUT_BUYCODE", "OUT_BUYPRICE", "OUT_BUYSPOTPRC", "OUT_BUYAMT", "OUT_SELLCODE",
                          "OUT_SELLPRICE", "OUT_SELLSPOTPRC", "OUT_SELLAMT", "OUT_MINVALUE", "OUT_MAXVALUE",
                          "OUT_BREAKEVEN", "OUT_SPREAD", "OUT_CLEARVALUE", "OUT_PROFITRATE"});
    AddProperty(m_mapProperty, PT_METHOD, "CALCSPREAD", nullptr, &C::CalcSpread, AS_NONE, "CalcSpread()");
}

void CZelOptionSpreadCtrl::CalcSpread(const std::string&, const std::string&) {
    IZelFormVar *code, *level, *buyPrice, *sellPrice, *buyAmt, *sellAmt;
    IZelFormVar *outBuyCode, *outBuyPrice, *outBuyAmt, *outBuyLevel, *outSellCode, *outSellPrice, *outSellAmt,
        *outSellLevel, *outMin, *outMax, *outBreakEven, *outSpread, *outClear, *outRate;
    if (!Bind({{"IN_CODE", &code},
               {"IN_SPOTPRICE", &level},
               {"IN_BUYPRICE", &buyPrice},
               {"IN_SELLPRICE", &sellPrice},
               {"IN_BUYAMT", &buyAmt},
               {"IN_SELLAMT", &sellAmt},
               {"OUT_BUYCODE", &outBuyCode},
               {"OUT_BUYPRICE", &outBuyPrice},
               {"OUT_BUYAMT", &outBuyAmt},
               {"OUT_BUYSPOTPRC", &outBuyLevel},
               {"OUT_SELLCODE", &outSellCode},
               {"OUT_SELLPRICE", &outSellPrice},
               {"OUT_SELLAMT", &outSellAmt},
               {"OUT_SELLSPOTPRC", &outSellLevel},
               {"OUT_MINVALUE", &outMin},
               {"OUT_MAXVALUE", &outMax},
               {"OUT_BREAKEVEN", &outBreakEven},
               {"OUT_SPREAD", &outSpread},
               {"OUT_CLEARVALUE", &outClear},
               {"OUT_PROFITRATE", &outRate}}))
        return;
    const int term = m_nTerm;
    const int rows = level->GetSize();
    // A negative TERM would pair rows before the first: it pairs nothing, like a TERM past the
    // table.
    const int pairs = term < 0 || rows - term < 0 ? 0 : rows - term;
    IZelFormVar* outputs[] = {outBuyCode,   outBuyPrice, outBuyAmt,    outBuyLevel, outSellCode,
                              outSellPrice, outSellAmt,  outSellLevel, outMin,      outMax,
                              outBreakEven, outSpread,   outClear,     outRate};
    for (IZelFormVar* out : outputs)
        out->SetSize(pairs);
    if (pairs == 0) return;

    const bool bull = m_nSpreadType == 0, call = m_nCallPut == 0;
    for (int i = 0; i < pairs; ++i) {
        const int j = i + term;
        // The bull spread buys the second row and sells the first, the bear spread the reverse.
        const int bought = bull ? j : i, sold = bull ? i : j;
        const int32_t levelI = WrapLong(int64_t{level->GetLong(i)} * 1000),
                      levelJ = WrapLong(int64_t{level->GetLong(j)} * 1000);
        const int32_t levelBought = bull ? levelJ : levelI, levelSold = bull ? levelI : levelJ;
        const int64_t spread = int64_t{buyPrice->GetLong(bought)} - sellPrice->GetLong(sold);
        const int64_t clear = int64_t{buyPrice->GetLong(sold)} - sellPrice->GetLong(bought);
        const int64_t m = 100 * spread, width = int64_t{levelJ} - levelI;
        int64_t low, high, breakEven;
        if (bull) {
            low = call ? m : m - width;
            high = call ? m + width : m;
            breakEven = call ? levelJ - m - width : levelJ - m;
        } else {
            low = call ? m - width : m;
            high = call ? m : m + width;
            breakEven = call ? levelI + m : levelJ + m;
        }
        outBuyCode->SetStr(code->GetStr(bought), i);
        outBuyPrice->SetLong(buyPrice->GetLong(bought), i);
        outBuyAmt->SetLong(buyAmt->GetLong(bought), i);
        outBuyLevel->SetLong(WrapLong(static_cast<uint32_t>(levelBought) / 1000), i);
        outSellCode->SetStr(code->GetStr(sold), i);
        outSellPrice->SetLong(sellPrice->GetLong(sold), i);
        outSellAmt->SetLong(sellAmt->GetLong(sold), i);
        outSellLevel->SetLong(WrapLong(static_cast<uint32_t>(levelSold) / 1000), i);
        const int32_t low32 = WrapLong(low), high32 = WrapLong(high);
        outMin->SetLong(WrapLong(int64_t{50} * low32), i);
        outMax->SetLong(WrapLong(int64_t{50} * high32), i);
        outBreakEven->SetLong(WrapLong(breakEven), i); // in thousandths, like the levels
        outSpread->SetLong(WrapLong(spread), i);
        outClear->SetLong(WrapLong(clear), i);
        // Best over worst outcome in ten-thousandths; with a worst outcome of 0 there is no rate.
        outRate->SetLong(low32 == 0 ? 0 : TruncToLong(static_cast<double>(high32) / -low32 * 10000), i);
    }
}
