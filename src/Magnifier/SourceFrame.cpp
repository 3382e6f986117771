#include "SourceFrame.h"

#include <QPainter>
#include <QRegion>

CSourceFrame::CSourceFrame()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CSourceFrame::ShowAround(const QRect& rect) {
    const QRect outer = rect.adjusted(-1, -1, 1, 1);
    setGeometry(outer);
    const QRect inside(QPoint(0, 0), outer.size());
    setMask(QRegion(inside).subtracted(QRegion(inside.adjusted(1, 1, -1, -1))));
    if (!isVisible()) show();
    raise();
}

void CSourceFrame::paintEvent(QPaintEvent*) {
    // Black and white dashes stay visible over any picture, as the inverted line did.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QPen pen(Qt::black, 1, Qt::DashLine);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
