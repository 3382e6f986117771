#include "ZelMiscSetDlg/tools/TrOpenDlg.h"

#include "ZelCommon/text/QtText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCodeId = 6350;
} // namespace

CTrOpenDlg::CTrOpenDlg() : m_editCode(new QLineEdit(this)) {
    m_editCode->setObjectName(QString::number(kCodeId));
    m_editCode->setMaxLength(kCodeLength);
    connect(m_editCode, &QLineEdit::textChanged, this, [this](const QString& text) { OnCodeChanged(text); });
    connect(m_editCode, &QLineEdit::returnPressed, this, [this] { OnOK(); });
    // The field says what it takes; OK and Cancel serve a user who does not know the keys.
    auto* label = new QLabel(QStringLiteral("Screen code (up to 4 characters):"), this);
    label->setBuddy(m_editCode);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(MakeOkButton(QStringLiteral("OK")));
    buttons->addWidget(MakeCancelButton(QStringLiteral("Cancel")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_editCode);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CTrOpenDlg::GetValueString(const std::string& key, std::string& value) {
    if (key == "TRCODE") value = m_strCode;
    return 1;
}

void CTrOpenDlg::OnInitDialog() {
    CZelDialog::OnInitDialog();
    setWindowTitle(QStringLiteral("TrOpen"));
    m_editCode->setFocus();
}

// Characters are counted, not bytes: a Chinese character is one of the four.
void CTrOpenDlg::OnCodeChanged(const QString& text) {
    m_strCode = zel::FromQString(text);
    if (text.size() == kCodeLength) OnOK();
}
