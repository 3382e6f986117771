#include "OptionButton.h"

#include "ZelFuOptComboCtrl.h"

COptionButton::COptionButton(QWidget* parent) : CMarketButton(parent, QString::fromUtf8("權")) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the picker's modal loop may outlive a reload of the owner's properties.
        const std::string market = m_strMarket;
        if (m_pOwner) m_pOwner->OpenOptionPicker(market);
    });
}

void COptionButton::SetOverseaMode(int mode) {
    m_nOverseaMode = mode;
    setText(QString::fromUtf8(mode == 1 ? "歐" : "權"));
}
