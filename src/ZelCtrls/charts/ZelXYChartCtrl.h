#pragma once
// The XY chart of a screen ("ZelXYChart"): the frame's bars over numeric categories. Each bar
// has an x value in hundredths, shown with two decimals under it in two alternating rows, a bar
// value on the value axis, and a change value whose sign colours both the bar and its x label.
// Bars are drawn for as many entries as all three lists have.

#include "ZelChartFrame.h"

class ZEL_CTRLS_API CZelXYChartCtrl : public CZelChartFrame {
public:
    CZelXYChartCtrl();

    static CDefaultMap& ClassDefaults();

    void InitControl(const CXMLNode& node) override;
    void RealTimeUpdate() override;
    using CZelChartFrame::RealTimeUpdate;
    void DeleteFormVar(const std::string& formVarName) override;

    virtual std::string getFormVarChange(const std::string& name) const;
    virtual void setFormVarChange(const std::string& name, const std::string& formVar);

    const std::vector<std::int32_t>& GetCodes() const { return m_arrCode; }
    const std::vector<std::int32_t>& GetChanges() const { return m_arrChange; }

    // "%.2f" of an x value in hundredths.
    static std::string CodeText(std::int32_t code);
    // Where the first x label starts and how high its font is: centred on the first slot, or
    // with 20 bars or more on the slot's right end in a smaller font.
    struct SLabelStart {
        int x;
        int fontHeight;
    };
    static SLabelStart FirstLabel(int innerLeft, int barWidth, int firstCodeWidth, size_t bars);

protected:
    bool IsBound() const override;
    void LoadSeries() override;
    void ClearData() override;
    int LabelBottom(const CRect& client, CSize rangeExtent) const override;
    void DrawContent(QPainter& dc, const CRect& client, const CRect& inner, bool labels) override;
    std::string HoverLabel(size_t bar) const override;
    COLORREF BarColour(size_t bar) const override;
    size_t BarCount() const override;

private:
    void DrawCodeLabels(QPainter& dc, const CRect& inner);
    COLORREF ChangeColour(size_t bar) const;

    IZelFormVar* m_pChangeVar = nullptr;
    std::vector<std::int32_t> m_arrCode;
    std::vector<std::int32_t> m_arrChange;
};
