#include "GridWnd.h"

#include "GridCtrl.h"

CGridWnd::CGridWnd(CGridCtrl* grid, QWidget* parent) : QWidget(parent), m_pGrid(grid) {}

CGridWnd::~CGridWnd() {
    m_pGrid->OnDestroy();
}

void CGridWnd::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_pGrid->OnSettingChange();
    QWidget::changeEvent(event);
}
