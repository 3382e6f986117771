// Dragging the selected code out of the code box: a picture of the text follows the mouse,
// and the window under the release point receives the name and the code.

#include "CodeBox.h"
#include "ZelCodeComboCtrl.h"
#include "ZelCommon/UtilLib.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>

bool CZelCodeComboCtrl::InTextPart(const QPoint& boxPoint) const {
    if (!m_pBox) return false;
    const int textWidth = m_pBox->width() - static_cast<int>(m_pBox->ButtonWidth() * m_dXScale);
    return QRect(0, 0, textWidth, m_pBox->height()).contains(boxPoint);
}

bool CZelCodeComboCtrl::PreTranslateMouse(QWidget* source, QMouseEvent* event) {
    if (!m_pBox) return false;
    const QPoint global = event->globalPosition().toPoint();
    const QPoint boxPoint = m_pBox->mapFromGlobal(global);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton && InTextPart(boxPoint)) {
            m_bArmed = true;
            m_ptDown = global;
        }
        return false;
    case QEvent::MouseMove:
        if (m_bDragging) {
            m_pDragImage->move(global - QPoint(m_pDragImage->width() / 2, m_pDragImage->height() / 2));
            return true;
        }
        if (m_bArmed && (event->buttons() & Qt::LeftButton)) {
            const QPoint moved = global - m_ptDown;
            const std::string text = m_pBox->Text();
            if (moved.x() * moved.x() + moved.y() * moved.y() > 16 && !text.empty()) {
                std::unique_ptr<QImage> image = CUtilLib::MakeDragImage(text, &m_pBox->font());
                if (!image) return false;
                m_pDragImage = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
                m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
                m_pDragImage->setPixmap(QPixmap::fromImage(*image));
                m_pDragImage->resize(image->size());
                m_pDragImage->move(global - QPoint(image->width() / 2, image->height() / 2));
                m_pDragImage->show();
                m_bDragging = true;
                source->setCursor(Qt::ArrowCursor);
                return true;
            }
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton) return false;
        m_bArmed = false;
        if (!m_bDragging) return false;
        EndDrag(global);
        return true;
    default:
        return false;
    }
}

void CZelCodeComboCtrl::EndDrag(const QPoint& globalPoint) {
    m_bDragging = false;
    m_pDragImage.reset();
    if (m_pBox) m_pBox->Edit()->unsetCursor();
    if (!m_pBox || InTextPart(m_pBox->mapFromGlobal(globalPoint))) return;
    QWidget* target = QApplication::widgetAt(globalPoint);
    if (!target) return;
    CDndData data;
    data.m_pSrcWnd = m_pBox->parentWidget();
    data.m_strData1 = m_strCurName;
    data.m_strData2 = m_strCurCode;
    data.m_ptDrop = CPoint{globalPoint.x(), globalPoint.y()};
    SendDropData(target, data);
}
