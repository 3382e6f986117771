#include "MorrChart/core/RestoreImg.h"

#include "MorrChart/util/PaintedImage.h"

#include <QPainter>

CRestoreImg::~CRestoreImg() = default;

void CRestoreImg::Backup(QPainter& dc, CRect rect) {
    m_rect = rect;
    const QImage* image = morr::PaintedImage(dc);
    m_image = image ? image->copy(rect.left, rect.top, rect.Width(), rect.Height()) : QImage();
}

void CRestoreImg::Restore(QPainter& dc) {
    if (m_image.isNull()) return;
    dc.save();
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    dc.drawImage(m_rect.left, m_rect.top, m_image);
    dc.restore();
    Discard();
}
