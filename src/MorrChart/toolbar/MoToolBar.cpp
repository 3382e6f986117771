#include "MorrChart/toolbar/MoToolBar.h"

CMoToolBar::CMoToolBar() {
    m_strName = "TOOLBAR";
    m_nType = MO_TYPE_TOOLBAR;
}

CMoToolBar::~CMoToolBar() = default;
