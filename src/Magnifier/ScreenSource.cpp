#include "ScreenSource.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

bool CX11ScreenSource::CanCapture() const {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QImage CX11ScreenSource::Grab(const QRect& rect) {
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect screenRect = screen->geometry();
        const QRect part = rect & screenRect;
        if (part.isEmpty()) continue;
        // Window 0 is the screen's root window; the offsets are the screen's own.
        QPixmap shot = screen->grabWindow(0, part.x() - screenRect.x(), part.y() - screenRect.y(),
                                          part.width(), part.height());
        shot.setDevicePixelRatio(1);
        painter.drawPixmap(part.topLeft() - rect.topLeft(), shot);
    }
    return image;
}

QPoint CX11ScreenSource::DesktopEdges() const {
    QPoint edges(0, 0);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        edges.setX(std::max(edges.x(), r.x() + r.width()));
        edges.setY(std::max(edges.y(), r.y() + r.height()));
    }
    return edges;
}

QSize CX11ScreenSource::PrimarySize() const {
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().size() : QSize();
}

QPoint ScreenLimits(const IScreenSource& source) {
    QPoint edges = source.DesktopEdges();
    if (edges.x() == 0 || edges.y() == 0) {
        const QSize primary = source.PrimarySize();
        edges = QPoint(primary.width() - 1, primary.height() - 1);
    }
    return {edges.x() - 1, edges.y() - 1};
}
