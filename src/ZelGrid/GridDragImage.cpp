// The picture of a header or value drag: the dragged text drawn by the shared drag-image maker
// in a frameless window that follows the pointer, its hot spot at the picture's centre.
#include "GridCtrl.h"
#include "ZelCommon/UtilLib.h"

#include <QLabel>
#include <QPixmap>

void CGridCtrl::BeginDragImage(const std::string& text, const QFont* font, const CPoint& client) {
    EndDragImage();
    if (!m_pWnd) return;
    const std::unique_ptr<QImage> image = CUtilLib::MakeDragImage(text, font);
    if (!image || image->isNull()) return;
    auto* label = new QLabel(m_pWnd, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setPixmap(QPixmap::fromImage(*image));
    label->resize(image->size());
    m_ptDragHotSpot = {image->width() / 2, image->height() / 2};
    m_pDragImage = label;
    MoveDragImage(client);
    label->show();
}

void CGridCtrl::MoveDragImage(const CPoint& client) {
    if (!m_pDragImage || !m_pWnd) return;
    const QPoint global = m_pWnd->mapToGlobal(QPoint(client.x, client.y));
    m_pDragImage->move(global.x() - m_ptDragHotSpot.x, global.y() - m_ptDragHotSpot.y);
}

void CGridCtrl::EndDragImage() {
    if (m_pDragImage) {
        m_pDragImage->hide();
        m_pDragImage->deleteLater();
    }
    m_pDragImage = nullptr;
}

QWidget* CGridCtrl::GetDragImageWnd() const {
    return m_pDragImage;
}
