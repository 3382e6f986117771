#include "ZelIndexTree.h"

#include "IZelForm.h"
#include "MorrChart/chart/MoChart.h"
#include "MorrChart/chart/MoChartWnd.h"
#include "MorrChart/indextree/ChartIndexTreeFile.h"
#include "ZelAnalData/ChartPropData.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace {
bool AddKeys(Qt::KeyboardModifiers modifiers) {
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
}
} // namespace

CZelIndexTree::CZelIndexTree(QWidget* parent) : QTreeWidget(parent) {}

CMoChart* CZelIndexTree::FindChart(IZelForm* form, const std::string& name) {
    IZelControl* control = form ? form->GetControl(name.c_str()) : nullptr;
    // Another kind of control of that name is left alone.
    return dynamic_cast<CMoChart*>(control);
}

void CZelIndexTree::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
        m_ptPress = event->position().toPoint();
        m_bPressed = true;
    }
    QTreeWidget::mousePressEvent(event);
}

void CZelIndexTree::mouseMoveEvent(QMouseEvent* event) {
    if (m_bPressed && !m_bDragging && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_ptPress).manhattanLength() >= QApplication::startDragDistance()) {
        // The press already holds the mouse for the tree until the release.
        m_bDragging = 1;
        ShowCursor(AddKeys(event->modifiers()) ? kAddCursor : kDragCursor);
        return;
    }
    if (m_bDragging) return;
    QTreeWidget::mouseMoveEvent(event);
}

void CZelIndexTree::mouseReleaseEvent(QMouseEvent* event) {
    m_bPressed = false;
    if (event->button() == Qt::LeftButton && m_bDragging) {
        m_bDragging = 0;
        Drop(event->position().toPoint(), event->modifiers());
        ShowCursor(0);
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CZelIndexTree::Drop(const QPoint& point, Qt::KeyboardModifiers modifiers) {
    CMoChart* chart = FindChart(m_pForm, m_strChartCtrl);
    const CIndexList list = CChartIndexTreeFile::Definitions(currentItem());
    if (!chart || !chart->GetWnd() || list.empty()) return;
    const QPoint at = chart->GetWnd()->mapFromGlobal(viewport()->mapToGlobal(point));
    bool add = AddKeys(modifiers);
    for (const CChartPropData* definition : list) {
        if (definition->m_strName.empty()) continue;
        chart->AppendIndex(definition->m_strName, CPoint{at.x(), at.y()}, add ? 1 : 0);
        add = true;
    }
}

void CZelIndexTree::keyPressEvent(QKeyEvent* event) {
    if (m_bDragging && (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control)) ShowCursor(kAddCursor);
    QTreeWidget::keyPressEvent(event);
}

void CZelIndexTree::keyReleaseEvent(QKeyEvent* event) {
    if (m_bDragging && (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control)) ShowCursor(kDragCursor);
    QTreeWidget::keyReleaseEvent(event);
}

void CZelIndexTree::ShowCursor(unsigned id) {
    m_nCursor = id;
    if (!id) {
        viewport()->unsetCursor();
        return;
    }
    const QPixmap picture(QStringLiteral(":/ZelChartIndexTree/cursors/%1.png").arg(id));
    viewport()->setCursor(QCursor(picture, 0, 0));
}
