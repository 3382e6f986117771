#include "ZelMiscDlg/chart/YAxisPropertyDlg.h"

#include "MorrChart/axes/YAxis.h"
#include "MorrChart/chart/Sheet.h"
#include "MorrChart/chart/SubFrame.h"
#include "ZelCommon/paint/FormColor.h"
#include "ZelCommon/system/Prompt.h"
#include "ZelCommon/format/TextNumber.h"
#include "ZelCommon/UtilLib.h"
#include "ZelMiscDlg/base/ComboBoxColor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <vector>

namespace {

enum : int {
    kStyleId = 21115, kWidthId = 21116, kLineColorId = 21119, kTextColorId = 21118, kGridId = 21180,
    kRangeTypeId = 21282, kMaxId = 21284, kMinId = 21283, kAllFramesId = 21368, kAllAxesId = 21369,
};

template <class Widget> Widget* Place(Widget* widget, int id, const QRect& at) {
    if (id) widget->setObjectName(QString::number(id));
    widget->setGeometry(at);
    return widget;
}

// Bounds are read in the C locale; text that is no number gives 0.
double Number(const QLineEdit* edit) {
    bool ok = false;
    const double value = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    return ok ? value : 0.0;
}

QLineEdit* BoundEdit(QWidget* parent, int id, const QRect& at) {
    auto* edit = Place(new QLineEdit(parent), id, at);
    // Oscillator ranges need a sign and decimals.
    auto* validator = new QDoubleValidator(edit);
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    edit->setValidator(validator);
    return edit;
}

} // namespace

CYAxisPropertyDlg::CYAxisPropertyDlg() : CPanePreviewDlg({8, 4, 504, 190}) {
    setWindowTitle(QStringLiteral("Y-AXIS PROPERTY"));
    setFixedSize(520, 420);

    auto* look = Place(new QGroupBox(QStringLiteral("屬性"), this), 0, {8, 200, 250, 170});
    const QString labels[4] = {QStringLiteral("線條樣式"), QStringLiteral("寬度"), QStringLiteral("框線色彩"),
                               QStringLiteral("字型色彩")};
    for (int row = 0; row < 4; ++row)
        Place(new QLabel(labels[row], look), 0, {10, 20 + 28 * row, 70, 24});
    m_comboStyle = Place(new CComboBoxLineStyle(look), kStyleId, {84, 20, 156, 24});
    m_comboWidth = Place(new CComboBoxLineWidth(look), kWidthId, {84, 48, 156, 24});
    m_comboLine = Place(new CComboBoxColor(look), kLineColorId, {84, 76, 156, 24});
    m_comboText = Place(new CComboBoxColor(look), kTextColorId, {84, 104, 156, 24});
    m_checkGrid = Place(new QCheckBox(QStringLiteral("自訂"), look), kGridId, {10, 136, 200, 24});
    for (QComboBox* list : {static_cast<QComboBox*>(m_comboStyle), static_cast<QComboBox*>(m_comboWidth),
                            static_cast<QComboBox*>(m_comboLine), static_cast<QComboBox*>(m_comboText)})
        connect(list, &QComboBox::activated, this, [this] { OnPropertyChanged(); });
    connect(m_checkGrid, &QCheckBox::clicked, this, [this] { OnGridClicked(); });

    auto* scale = Place(new QGroupBox(QStringLiteral("縮放比例"), this), 0, {266, 200, 246, 114});
    Place(new QLabel(QStringLiteral("型態"), scale), 0, {10, 20, 60, 24});
    Place(new QLabel(QStringLiteral("最大值"), scale), 0, {10, 50, 60, 24});
    Place(new QLabel(QStringLiteral("最小值"), scale), 0, {10, 80, 60, 24});
    m_comboRange = Place(new QComboBox(scale), kRangeTypeId, {76, 20, 160, 24});
    m_comboRange->addItem(QStringLiteral("自動"));
    m_comboRange->addItem(QStringLiteral("固定"));
    m_editMax = BoundEdit(scale, kMaxId, {76, 50, 160, 24});
    m_editMin = BoundEdit(scale, kMinId, {76, 80, 160, 24});
    connect(m_comboRange, &QComboBox::activated, this, [this] { OnRangeTypeChanged(); });

    m_checkAllFrames = Place(new QCheckBox(QStringLiteral("套用至所有框架"), this), kAllFramesId, {272, 320, 240, 22});
    m_checkAllAxes = Place(new QCheckBox(QStringLiteral("套用至所有框架中的Y軸"), this), kAllAxesId, {272, 344, 240, 22});
    MakeOkButton(QStringLiteral("確認"))->setGeometry(336, 382, 84, 28);
    MakeCancelButton(QStringLiteral("取消"))->setGeometry(428, 382, 84, 28);
}

CYAxisPropertyDlg::~CYAxisPropertyDlg() = default;

void CYAxisPropertyDlg::OnInitDialog() {
    CPanePreviewDlg::OnInitDialog();
    m_checkAllFrames->setChecked(true);
    m_checkAllAxes->setChecked(true);
    OnGridClicked();
    BuildPreview();
    LoadYAxisValues();
}

void CYAxisPropertyDlg::LoadYAxisValues() {
    CYAxis* axis = m_pSubFrame ? m_pSubFrame->GetYAxis() : nullptr;
    if (!axis) return;
    m_checkGrid->setChecked(zel::TextToLong(axis->GetPropA("GRID")) != 0);
    OnGridClicked();
    m_comboStyle->setCurrentIndex(static_cast<int>(zel::TextToLong(axis->GetPropA("LINETYPE"))));
    m_comboWidth->setCurrentIndex(static_cast<int>(zel::TextToLong(axis->GetPropA("LINEWIDTH"))));
    CFormColor colour;
    colour.fromString(axis->GetPropA("LINECOLOR"));
    m_comboLine->SetSelectedFormColor(colour);
    colour.fromString(axis->GetPropA("TEXTCOLOR"));
    m_comboText->SetSelectedFormColor(colour);

    const bool fixed = zel::TextToLong(axis->GetPropRangeType()) != 0;
    m_comboRange->setCurrentIndex(fixed ? kRangeFixed : kRangeAuto);
    m_editMax->setEnabled(fixed);
    m_editMin->setEnabled(fixed);
    const char* format = zel::TextToLong(axis->GetPropA("SCALETYPE")) == 3 ? "%.2f" : "%.0f";
    m_editMin->setText(QString::asprintf(format, axis->GetMinValue()));
    m_editMax->setText(QString::asprintf(format, axis->GetMaxValue()));
}

void CYAxisPropertyDlg::OnGridClicked() {
    m_bGrid = m_checkGrid->isChecked() ? 1 : 0;
    // The text colour stays editable: labels are drawn without grid lines too.
    m_comboStyle->setEnabled(m_bGrid);
    m_comboWidth->setEnabled(m_bGrid);
    m_comboLine->setEnabled(m_bGrid);
}

void CYAxisPropertyDlg::OnRangeTypeChanged() {
    const int type = m_comboRange->currentIndex();
    if (type < 0) return;
    m_editMax->setEnabled(type == kRangeFixed);
    m_editMin->setEnabled(type == kRangeFixed);
}

void CYAxisPropertyDlg::OnPropertyChanged() {
    CSubFrame* pane = GetPreviewPane();
    CYAxis* axis = pane ? pane->GetYAxis() : nullptr;
    if (!axis) return;
    if (m_comboStyle->currentIndex() >= 0) axis->SetPropA("LINETYPE", m_comboStyle->currentIndex());
    if (m_comboWidth->currentIndex() >= 0) axis->SetPropA("LINEWIDTH", m_comboWidth->currentIndex());
    axis->SetPropA("LINECOLOR", m_comboLine->GetSelectedFormColor().toString());
    axis->SetPropA("TEXTCOLOR", m_comboText->GetSelectedFormColor().toString());
    pane->Invalidate();
    RedrawPreview();
}

void CYAxisPropertyDlg::ApplyYAxisProps(CYAxis* axis) {
    if (!axis) return;
    axis->SetPropA("GRID", m_checkGrid->isChecked() ? "1" : "0");
    if (m_comboStyle->currentIndex() >= 0) axis->SetPropA("LINETYPE", m_comboStyle->currentIndex());
    if (m_comboWidth->currentIndex() >= 0) axis->SetPropA("LINEWIDTH", m_comboWidth->currentIndex());
    axis->SetPropA("LINECOLOR", m_comboLine->GetSelectedFormColor().toString());
    axis->SetPropA("TEXTCOLOR", m_comboText->GetSelectedFormColor().toString());
}

void CYAxisPropertyDlg::OnOK() {
    if (!m_pSubFrame) return CPanePreviewDlg::OnOK();
    const int type = m_comboRange->currentIndex();
    const double min = Number(m_editMin), max = Number(m_editMax);
    if (type == kRangeFixed && !(min < max)) {
        CPrompt::Show(CUtilLib::UTF8toANSI("最小值必須小於最大值"), "Error", zel::MB_OK | zel::MB_ICONERROR); // UTF-8
        return;
    }

    std::vector<CSubFrame*> panes{m_pSubFrame};
    CSheet* sheet = m_pSubFrame->GetSheet();
    if (m_checkAllFrames->isChecked() && sheet) {
        panes.clear();
        for (int i = 0; i < sheet->GetFrameCnt(); ++i)
            panes.push_back(sheet->GetFrame(i));
    }
    for (CSubFrame* pane : panes) {
        if (m_checkAllAxes->isChecked()) {
            for (CYAxis* axis : pane->GetYAxisArr())
                ApplyYAxisProps(axis);
        } else {
            ApplyYAxisProps(pane->GetYAxis());
        }
    }

    if (CYAxis* axis = m_pSubFrame->GetYAxis()) {
        if (type == kRangeAuto) {
            axis->SetRangeType(kRangeAuto);
        } else if (type == kRangeFixed) {
            axis->SetRangeType(kRangeFixed);
            axis->SetMinMax(min, max);
        }
    }
    if (sheet) {
        sheet->UpdateAxis(nullptr);
        sheet->Invalidate();
    }
    CPanePreviewDlg::OnOK();
}
