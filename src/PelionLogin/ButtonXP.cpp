#include "ButtonXP.h"

#include "SkinImage.h"

#include <QGuiApplication>
#include <QPainter>

CButtonXP::CButtonXP(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
}

bool CButtonXP::SetImages(const std::string& normal, const std::string& hover) {
    if (normal.empty()) return false;
    LoadSkinImage(m_bmpNormal, normal);
    if (hover.empty())
        m_bHoverDrawing = false;
    else
        LoadSkinImage(m_bmpHover, hover);
    resize(m_bmpNormal.GetWidth(), m_bmpNormal.GetHeight());
    update();
    return true;
}

QSize CButtonXP::sizeHint() const {
    return {m_bmpNormal.GetWidth(), m_bmpNormal.GetHeight()};
}

void CButtonXP::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const CFormBitmap& image = m_bHoverDrawing && m_bMouseOver ? m_bmpHover : m_bmpNormal;
    // Magenta corners of a rounded button let the window behind show through.
    image.Draw(&painter, CPoint{0, 0}, false, true);
}

void CButtonXP::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // A drag that started elsewhere does not light the button up.
    if (!m_bHoverDrawing || m_bMouseOver || (QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    m_bMouseOver = true;
    update();
}

void CButtonXP::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (!m_bHoverDrawing || !m_bMouseOver) return;
    m_bMouseOver = false;
    update();
}
