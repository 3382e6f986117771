#include "ZelMiscDlg/chart/XAxisPropertyDlg.h"

#include "IZelForm.h"
#include "MorrChart/chart/MoChart.h"
#include "MorrChart/chart/Sheet.h"
#include "MorrChart/chart/SubFrame.h"
#include "ZelCommon/paint/FormColor.h"
#include "ZelCommon/format/TextNumber.h"
#include "ZelMiscDlg/base/ComboBoxColor.h"
#include "ZelMiscDlg/chart/GapSpinBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct PeriodIds {
    const char* title;
    const char* suffix;
    int style, width, line, text, grid;
};
// Year, month, week, time.
constexpr PeriodIds kPeriods[4] = {
    {"年", "YEAR", 21127, 21128, 21129, 21130, 21183},   // UTF-8
    {"月", "MONTH", 21117, 21120, 21121, 21122, 21181},  // UTF-8
    {"周", "WEEK", 21123, 21124, 21125, 21126, 21182},   // UTF-8
    {"時間", "TIME", 21356, 21357, 21349, 21353, 21186}, // UTF-8
};
constexpr const char* kRowLabels[4] = {"線條樣式", "寬度", "框線色彩", "字型色彩"}; // UTF-8

template <class Widget> Widget* Place(Widget* widget, int id, const QRect& at) {
    if (id) widget->setObjectName(QString::number(id));
    widget->setGeometry(at);
    return widget;
}

std::string Key(const char* stem, int p) {
    return std::string(stem) + kPeriods[p].suffix;
}

CFormColor ColorOf(const std::string& text) {
    CFormColor colour;
    colour.fromString(text);
    return colour;
}

} // namespace

CXAxisPropertyDlg::CXAxisPropertyDlg() : CPanePreviewDlg({8, 4, 704, 200}) {
    setWindowTitle(QStringLiteral("X-AXIS PROPERTY"));
    setFixedSize(720, 430);
    for (int p = 0; p < 4; ++p) {
        const PeriodIds& ids = kPeriods[p];
        auto* group = Place(new QGroupBox(QString::fromUtf8(ids.title), this), 0, {8 + 176 * p, 210, 168, 166});
        for (int row = 0; row < 4; ++row)
            Place(new QLabel(QString::fromUtf8(kRowLabels[row]), group), 0, {8, 20 + 28 * row, 60, 24});
        Period& period = m_period[static_cast<size_t>(p)];
        period.style = Place(new CComboBoxLineStyle(group), ids.style, {70, 20, 90, 24});
        period.width = Place(new CComboBoxLineWidth(group), ids.width, {70, 48, 90, 24});
        period.line = Place(new CComboBoxColor(group), ids.line, {70, 76, 90, 24});
        period.text = Place(new CComboBoxColor(group), ids.text, {70, 104, 90, 24});
        period.grid = Place(new QCheckBox(QStringLiteral("自訂"), group), ids.grid, {8, 134, 120, 24});
        for (QComboBox* list : {static_cast<QComboBox*>(period.style), static_cast<QComboBox*>(period.width),
                                static_cast<QComboBox*>(period.line), static_cast<QComboBox*>(period.text)})
            connect(list, &QComboBox::activated, this, [this, p] { OnPeriodChanged(p); });
        connect(period.grid, &QCheckBox::clicked, this, [this, p] { OnGridClicked(p); });
    }
    m_labelGap = Place(new QLabel(QStringLiteral("右邊間距"), this), kGapLabelId, {8, 388, 64, 28});
    m_spinGap = Place(new CGapSpinBox(this), kGapSpinId, {76, 388, 90, 28});
    m_spinGap->Edit()->setObjectName(QString::number(kGapEditId));
    connect(m_spinGap->Edit(), &QLineEdit::textChanged, this, [this] { OnRightSpanChange(); });
    MakeOkButton(QStringLiteral("確認"))->setGeometry(536, 388, 84, 28);
    MakeCancelButton(QStringLiteral("取消"))->setGeometry(628, 388, 84, 28);
}

CXAxisPropertyDlg::~CXAxisPropertyDlg() = default;

// The dialog keeps the application's font: the shared dialog font does not apply here.
void CXAxisPropertyDlg::OnInitDialog() {
    BuildPreview();
    LoadAxisValues();
}

CXAxis* CXAxisPropertyDlg::PreviewXAxis() const {
    CSubFrame* pane = GetPreviewPane();
    if (!pane || !m_pSubFrame || !m_pSubFrame->GetXAxis()) return nullptr;
    return pane->GetXAxis();
}

void CXAxisPropertyDlg::EnablePeriod(const Period& period, bool enable) {
    period.style->setEnabled(enable);
    period.width->setEnabled(enable);
    period.line->setEnabled(enable);
    period.text->setEnabled(enable);
}

void CXAxisPropertyDlg::LoadAxisValues() {
    CXAxis* axis = m_pSubFrame ? m_pSubFrame->GetXAxis() : nullptr;
    if (!axis) return;
    m_xSaved.CopyProperty(axis);
    m_bApplied = false;
    CXScalePropNode* scale = axis->GetScaleProp();
    for (int p = 0; p < 4; ++p) {
        const Period& period = m_period[static_cast<size_t>(p)];
        const bool grid = zel::TextToLong(scale->GetPropA(Key("GRID", p))) != 0;
        period.grid->setChecked(grid);
        EnablePeriod(period, grid);
        period.style->setCurrentIndex(static_cast<int>(zel::TextToLong(scale->GetPropA(Key("LINETYPE", p)))));
        period.width->setCurrentIndex(static_cast<int>(zel::TextToLong(scale->GetPropA(Key("LINEWIDTH", p)))));
        period.line->SetSelectedFormColor(ColorOf(scale->GetPropA(Key("LINECOLOR", p))));
        period.text->SetSelectedFormColor(ColorOf(scale->GetPropA(Key("TEXTCOLOR", p))));
    }
    m_spinGap->SetTextValue(axis->GetRightSpan());
    if (axis->GetFixedScaleCnt() > 0) {
        m_labelGap->hide();
        CMoChart* chart = m_pSubFrame->GetChart();
        IZelForm* form = chart ? chart->GetForm() : nullptr;
        if (form && form->IsRunMode()) m_spinGap->hide();
    }
}

void CXAxisPropertyDlg::OnPeriodChanged(int p) {
    CXAxis* axis = PreviewXAxis();
    if (!axis) return;
    const Period& period = m_period[static_cast<size_t>(p)];
    CXScalePropNode* scale = axis->GetScaleProp();
    if (period.style->currentIndex() >= 0) scale->SetPropA(Key("LINETYPE", p), period.style->currentIndex());
    if (period.width->currentIndex() >= 0) scale->SetPropA(Key("LINEWIDTH", p), period.width->currentIndex());
    scale->SetPropA(Key("LINECOLOR", p), period.line->GetSelectedFormColor().toString());
    scale->SetPropA(Key("TEXTCOLOR", p), period.text->GetSelectedFormColor().toString());
    RedrawPreview();
}

void CXAxisPropertyDlg::OnGridClicked(int p) {
    const Period& period = m_period[static_cast<size_t>(p)];
    const bool grid = period.grid->isChecked();
    EnablePeriod(period, grid);
    CXAxis* axis = PreviewXAxis();
    if (!axis) return;
    axis->GetScaleProp()->SetPropA(Key("GRID", p), grid ? "1" : "0");
    RedrawPreview();
}

void CXAxisPropertyDlg::OnRightSpanChange() {
    CXAxis* preview = PreviewXAxis();
    if (!preview) return;
    const int typed = m_spinGap->TextValue();
    const int gap = std::clamp(typed, 0, CGapSpinBox::kMaxGap);
    if (gap != typed) {
        // The corrected text comes back through here and is applied then.
        m_spinGap->SetTextValue(gap);
        return;
    }
    CSheet* previewSheet = GetPreviewSheet();
    if (gap != preview->GetRightSpan()) {
        // A view that reached the oldest bar stays there.
        const bool atEnd = preview->GetShowEnd() >= preview->GetTotalCnt() - gap - 1;
        previewSheet->SetXAxisSpan(preview, 0, gap);
        if (atEnd) {
            preview->SetShowEnd(preview->GetTotalCnt() - 1);
            previewSheet->UpdateAxis(nullptr);
        }
    }
    // The pane follows at once; its own sheet moves its drawing tools with the gap.
    CXAxis* axis = m_pSubFrame->GetXAxis();
    CSheet* sheet = m_pSubFrame->GetSheet();
    if (sheet && axis->GetRightSpan() != gap) sheet->SetXAxisSpan(axis, 0, gap);
    axis->CopyProperty(preview);
    m_bApplied = true;
    if (sheet) {
        sheet->UpdateAxis(nullptr);
        sheet->Invalidate();
    }
    previewSheet->UpdateAxis(nullptr);
    RedrawPreview();
}

void CXAxisPropertyDlg::OnOK() {
    CXAxis* preview = PreviewXAxis();
    if (preview) {
        CXAxis* axis = m_pSubFrame->GetXAxis();
        axis->CopyScaleProp(preview);
        const int gap = m_spinGap->TextValue();
        if (gap >= 0) m_pSubFrame->IncRightSpan(axis, gap - axis->GetRightSpan());
        if (CSheet* sheet = m_pSubFrame->GetSheet()) {
            sheet->UpdateAxis(nullptr);
            sheet->Invalidate();
        }
    }
    CPanePreviewDlg::OnOK();
}

void CXAxisPropertyDlg::OnCancel() {
    CXAxis* axis = m_pSubFrame ? m_pSubFrame->GetXAxis() : nullptr;
    CSheet* sheet = m_pSubFrame ? m_pSubFrame->GetSheet() : nullptr;
    if (m_bApplied && axis && sheet) {
        // Only what the gap changes carried over goes back: bars that arrived meanwhile stay.
        sheet->SetXAxisSpan(axis, 0, m_xSaved.GetRightSpan());
        axis->CopyScaleProp(&m_xSaved);
        axis->SetShowStart(m_xSaved.GetShowStart());
        axis->SetShowEnd(m_xSaved.GetShowEnd());
        sheet->UpdateAxis(nullptr);
        sheet->Invalidate();
        m_bApplied = false;
    }
    CPanePreviewDlg::OnCancel();
}
