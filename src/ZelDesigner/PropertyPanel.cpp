#include "PropertyPanel.h"

#include "DesignView.h"

#include "IZelDialog.h"
#include "IZelMainFrame.h"
#include "ZelCommon/QtText.h"
#include "ZelCtrls/Property.h"
#include "ZelFormEdit/ZelFormEdit.h"

#include <QHeaderView>
#include <QPushButton>

namespace {
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
} // namespace

CPropertyPanel::CPropertyPanel(QWidget* parent) : QTableWidget(0, 2, parent) {
    setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { OnItemChanged(item); });
}

void CPropertyPanel::ShowControl(CDesignView* view, const std::string& controlName) {
    m_pView = view;
    CZelFormEdit* form = view ? view->Form() : nullptr;
    m_pControl = nullptr;
    if (form) {
        m_pControl = controlName.empty() ? nullptr : form->GetControl(controlName.c_str());
        if (!m_pControl) m_pControl = form->AsIZelControl();
    }
    Refresh();
}

void CPropertyPanel::Refresh() {
    m_bFilling = true;
    clearContents();
    setRowCount(0);
    if (m_pControl) {
        std::vector<std::string> names;
        const CPropertyMap& properties = m_pControl->GetPropertyMap(names);
        for (const std::string& name : names) {
            auto found = properties.find(name);
            if (found == properties.end() || !found->second->IsTextType() || RowOf(name) >= 0) continue;
            std::string value;
            m_pControl->GetPropA(name, value);
            const int row = rowCount();
            insertRow(row);
            auto* label = new QTableWidgetItem(QString::fromStdString(name));
            label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(row, kNameColumn, label);
            auto* cell = new QTableWidgetItem(zel::ToQString(value));
            if (found->second->GetType() == PT_DATASET) {
                // The value names the dialog that edits the property.
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                auto* button = new QPushButton(zel::ToQString(value) + QStringLiteral(" ..."));
                connect(button, &QPushButton::clicked, this, [this, name] { RunSetDialog(name); });
                setCellWidget(row, kValueColumn, button);
            }
            setItem(row, kValueColumn, cell);
        }
    }
    m_bFilling = false;
}

int CPropertyPanel::RowOf(const std::string& name) const {
    const QString wanted = QString::fromStdString(name);
    for (int row = 0; row < rowCount(); ++row)
        if (item(row, kNameColumn) && item(row, kNameColumn)->text() == wanted) return row;
    return -1;
}

void CPropertyPanel::UpdateValue(const std::string& name, const std::string& value) {
    const int row = RowOf(name);
    if (row < 0) return;
    m_bFilling = true;
    item(row, kValueColumn)->setText(zel::ToQString(value));
    m_bFilling = false;
}

void CPropertyPanel::OnItemChanged(QTableWidgetItem* changed) {
    if (m_bFilling || !changed || changed->column() != kValueColumn) return;
    const QTableWidgetItem* label = item(changed->row(), kNameColumn);
    if (label) EditValue(label->text().toStdString(), zel::FromQString(changed->text()));
}

void CPropertyPanel::EditValue(const std::string& name, const std::string& value) {
    if (!m_pView || !m_pControl) return;
    CZelFormEdit* form = m_pView->Form();
    std::string old;
    m_pControl->GetPropA(name, old);
    if (old == value) return;
    m_pView->OnDesignPushUndo();
    m_pControl->SetPropA(name, value);
    if (name == "NAME" && form) form->ControlNameChanged(old, m_pControl);
    if (name == "RECT" && form) form->InitTracker();
    m_pView->update();
    // The control may have taken the value in its own form (or refused it).
    std::string now;
    m_pControl->GetPropA(name, now);
    UpdateValue(name, now);
}

void CPropertyPanel::RunSetDialog(const std::string& name) {
    CZelFormEdit* form = m_pView ? m_pView->Form() : nullptr;
    IZelMainFrame* frame = form ? form->GetZelMainFrame() : nullptr;
    if (!frame || !m_pControl) return;
    std::string dialogName;
    m_pControl->GetPropA(name, dialogName);
    IZelDialog* dialog = frame->CreateSetDialog(dialogName);
    if (!dialog) return;
    m_pView->OnDesignPushUndo();
    dialog->SetValuePtr("", m_pControl);
    dialog->DoModalDlg();
    frame->DestroySetDialog(dialogName, dialog);
    m_pView->update();
    Refresh();
}
