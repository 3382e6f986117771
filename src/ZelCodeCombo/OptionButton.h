#pragma once
// The option buttons of the futures and option code input: "權" (or "歐" in overseas mode)
// opens the option chain picker on the button's market.

#include "FutureButton.h"

class COptionButton : public CMarketButton {
public:
    explicit COptionButton(QWidget* parent);

    // 0 shows "權", 1 "歐".
    void SetOverseaMode(int mode);
    int OverseaMode() const { return m_nOverseaMode; }

private:
    int m_nOverseaMode = 0;
};
