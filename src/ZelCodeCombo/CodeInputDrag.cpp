// Dragging the current code out of the code box: a picture of the text follows the mouse,
// and the window under the release point receives the name and the code.

#include "CodeBox.h"
#include "CodeInputCtrl.h"
#include "ZelCommon/UtilLib.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>

bool CCodeInputCtrl::InTextPart(const QPoint& boxPoint) const {
    if (!m_pBox) return false;
    const int textWidth = m_pBox->width() - static_cast<int>(m_pBox->ButtonWidth() * m_dXScale);
    return QRect(0, 0, textWidth, m_pBox->FieldHeight()).contains(boxPoint);
}

bool CCodeInputCtrl::PreTranslateMouse(QWidget* source, QMouseEvent* event) {
    if (!m_pBox) return false;
    const QPoint global = event->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton && InTextPart(m_pBox->mapFromGlobal(global))) {
            m_bArmed = true;
            m_ptDown = global;
        }
        return false;
    case QEvent::MouseMove: {
        if (m_pDragImage) {
            m_pDragImage->move(global - QPoint(m_pDragImage->width() / 2, m_pDragImage->height() / 2));
            return true;
        }
        if (!m_bArmed || !(event->buttons() & Qt::LeftButton) || !DragMayStart(global - m_ptDown))
            return false;
        const std::string text = m_pBox->Text();
        if (text.empty()) return false;
        std::unique_ptr<QImage> image = CUtilLib::MakeDragImage(text, &m_pBox->font());
        if (!image) return false;
        m_pDragImage = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pDragImage->setPixmap(QPixmap::fromImage(*image));
        m_pDragImage->resize(image->size());
        m_pDragImage->move(global - QPoint(image->width() / 2, image->height() / 2));
        m_pDragImage->show();
        m_pDragSource = source;
        source->setCursor(Qt::ArrowCursor);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton) return false;
        m_bArmed = false;
        if (!m_pDragImage) return false;
        EndDrag(global);
        return true;
    default:
        return false;
    }
}

void CCodeInputCtrl::EndDrag(const QPoint& globalPoint) {
    // The picture goes first, so that the window under the point is the one below it.
    m_pDragImage.reset();
    if (m_pDragSource) m_pDragSource->unsetCursor();
    m_pDragSource = nullptr;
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
