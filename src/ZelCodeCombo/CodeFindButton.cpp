#include "CodeFindButton.h"

#include "ACListWnd.h"
#include "CodeBox.h"
#include "IZelDialog.h"
#include "IZelForm.h"
#include "IZelMainFrame.h"
#include "SmallButton.h"
#include "ZelCodeComboCtrl.h"

#include <QLineEdit>
#include <QPainter>

#include <cctype>

namespace {
const char kDialogName[] = "StockCodeSearch";
}

CCodeFindButton::CCodeFindButton(QWidget* parent) : QAbstractButton(parent) {
    setText(QString::fromUtf8("查"));
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

void CCodeFindButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    codecombo::PaintSmallButton(painter, *this, QString::fromUtf8("查"));
}

void CCodeFindButton::OnClicked() {
    if (!m_pOwner) return;
    if (CACListWnd* list = m_pOwner->ACList(); list && list->IsShown()) list->CloseList(false);
    if (CCodeBox* box = m_pOwner->Box()) box->Edit()->setFocus();
    const std::string& market = m_pOwner->CodePart(1);
    const std::string value = !market.empty() && std::toupper(static_cast<unsigned char>(market[0])) == 'G'
                                  ? "10"
                                  : std::to_string(m_pOwner->MaxLen());
    IZelForm* form = m_pOwner->Form();
    IZelMainFrame* frame = form ? form->GetZelMainFrame() : nullptr;
    IZelDialog* dialog = frame ? frame->CreateRunDialog(kDialogName) : nullptr;
    if (!dialog) return;
    dialog->SetValueString("CODEPART", value);
    std::string code;
    const bool confirmed = dialog->DoModalDlg() == 1 && dialog->GetValueString("CODE", code);
    // The dialog belongs to the dialogs library: it goes back whatever the user chose.
    frame->DestroyRunDialog(kDialogName, dialog);
    // The modal dialog may have outlived the box's form.
    if (confirmed && m_pOwner->Box()) m_pOwner->Box()->SetText(code);
}
