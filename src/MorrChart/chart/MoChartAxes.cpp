// New axes for a sheet, made by the chart: the X-axis kind by its name, the axis given to the
// sheet and its element placed in front of the sheet's panes so the file reads axes first.
#include "MorrChart/axes/XAxisKinds.h"
#include "MorrChart/axes/XAxisScrollBarEx.h"
#include "MorrChart/axes/YAxis.h"
#include "MorrChart/chart/MoChart.h"
#include "MorrChart/chart/Sheet.h"

namespace {

CXAxis* NewXAxis(const std::string& kind) {
    if (kind == "XAxisCandleVolume") return new CXAxisCandleVolume;
    if (kind == "XAxisPointAndFigure") return new CXAxisPointAndFigure;
    if (kind == "XAxisReverseCurve") return new CXAxisReverseCurve;
    if (kind == "XAxisThreeLineBreak") return new CXAxisThreeLineBreak;
    return new CXAxis;
}

// Before the first pane's entry; where a plain insert would go when there is no pane or the
// pane's entry comes first. The axis gets the next free IDX of its element name.
void PlaceBeforePanes(CSheet& sheet, CPropertyObject* axis) {
    const auto& entries = sheet.GetProperties();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->m_strName != "SUBFRAME") continue;
        if (i > 0) {
            sheet.InsertProperty(static_cast<int>(i), axis, 1);
            return;
        }
        break;
    }
    sheet.InsertProperty(axis, 1);
}

} // namespace

CXAxis* CMoChart::AppendEmptyXAxis(CSheet* sheet, const std::string& kind) {
    if (!sheet) return nullptr;
    CXAxis* axis = NewXAxis(kind);
    sheet->AppendXAxis(axis);
    // A sheet without a request takes no X axis.
    if (axis->GetSheet() != sheet) {
        delete axis;
        return nullptr;
    }
    PlaceBeforePanes(*sheet, axis);
    if (CXAxisScrollBarEx* bar = sheet->GetScaleBar()) bar->SetPropA("XAXISIDX", "0");
    return axis;
}

CYAxis* CMoChart::AppendEmptyYAxis(CSheet* sheet) {
    if (!sheet) return nullptr;
    auto* axis = new CYAxis;
    sheet->AppendYAxis(axis);
    PlaceBeforePanes(*sheet, axis);
    return axis;
}
