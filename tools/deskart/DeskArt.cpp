// Draws the desk's pictures: the centred background picture (a pale emblem over the desk's
// default colour, so that it blends in) and the one icon every desk icon shows (a screen with a
// price line, magenta around it as the transparent colour).

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kDesk(128, 128, 255);
const QColor kMagenta(255, 0, 255);

// 320 x 180: soft rings and a rising line in lighter shades of the desk colour.
QImage Background() {
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(kDesk);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int ring = 0; ring < 4; ++ring) {
        painter.setPen(QPen(kDesk.lighter(112 + ring * 4), 6 - ring));
        painter.setBrush(Qt::NoBrush);
        const int r = 78 - ring * 16;
        painter.drawEllipse(QPoint(160, 90), r, r);
    }
    QPainterPath line;
    line.moveTo(40, 140);
    line.cubicTo(110, 150, 130, 70, 180, 96);
    line.cubicTo(220, 116, 240, 50, 284, 38);
    painter.setPen(QPen(kDesk.lighter(135), 7, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(line);
    painter.setPen(QPen(QColor(255, 255, 255, 150), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(line);
    return image;
}

// 32 x 32: a monitor with a blue screen and a rising price line, on the given background.
QImage Icon(QColor background) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setPen(QColor(0x30, 0x30, 0x38));
    painter.setBrush(QColor(0xD8, 0xDC, 0xE4));
    painter.drawRect(2, 3, 27, 20);
    QLinearGradient screen(0, 5, 0, 21);
    screen.setColorAt(0, QColor(0x2A, 0x5C, 0xC8));
    screen.setColorAt(1, QColor(0x12, 0x2E, 0x78));
    painter.fillRect(QRect(4, 5, 24, 17), screen);
    painter.setPen(QPen(QColor(0xFF, 0xD0, 0x40), 2));
    painter.drawPolyline(
        QPolygon({QPoint(6, 18), QPoint(11, 13), QPoint(15, 16), QPoint(20, 9), QPoint(25, 11)}));
    painter.setPen(QColor(0x30, 0x30, 0x38));
    painter.setBrush(QColor(0x90, 0x94, 0xA0));
    painter.drawRect(13, 24, 5, 3);
    painter.drawRect(8, 27, 15, 2);
    return image;
}

bool Save(const QDir& folder, const char* name, const QImage& image) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (image.save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: DeskArt <Image folder>\n");
        return 2;
    }
    const QDir image(QString::fromLocal8Bit(argv[1]));
    // The desk's icon has magenta around it; the program's icon, the same picture, is transparent there.
    const bool ok = Save(image, "MainViewBg.bmp", Background()) &&
                    Save(image, "MainViewIcon.bmp", Icon(kMagenta).convertToFormat(QImage::Format_RGB32)) &&
                    Save(image, "MainIcon.png", Icon(Qt::transparent));
    return ok ? 0 : 1;
}
