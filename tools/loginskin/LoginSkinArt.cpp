// Draws the images of the login window's skin: the normal and compact backgrounds and every
// button in its normal and hover form (the remember-id button also ticked). Pixels outside a
// shape are magenta, the key colour of the skin; edges are drawn smooth and then settled on the
// colour behind them, so that no pink fringe remains.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kMagenta(255, 0, 255);
const QColor kNavy(0x0B, 0x25, 0x45);
const QColor kTeal(0x1F, 0x7A, 0x8C);
const QColor kGold(0xE0, 0xA5, 0x26);
const QColor kPanel(0xF5, 0xF7, 0xFA);
const QColor kFooter(0xE8, 0xEC, 0xF2);
const QColor kInk(0x1B, 0x26, 0x3B);
const QColor kLink(0x1F, 0x5F, 0xBF);

const char* kCjk = "AR PL UMing TW";

QFont Font(const char* family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Pixels mostly outside the shape become magenta; edge pixels are laid over the colour behind.
QImage Settle(const QImage& art, const QColor& behind) {
    QImage out(art.size(), QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x) {
            const QColor c = art.pixelColor(x, y);
            if (c.alpha() < 128) {
                out.setPixelColor(x, y, kMagenta);
                continue;
            }
            const double a = c.alphaF();
            out.setPixelColor(x, y,
                              QColor::fromRgbF(c.redF() * a + behind.redF() * (1 - a),
                                               c.greenF() * a + behind.greenF() * (1 - a),
                                               c.blueF() * a + behind.blueF() * (1 - a)));
        }
    return out;
}

QImage Canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void Label(QPainter& p, const QRect& r, const QString& text, const QFont& font, const QColor& colour,
           int flags = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, flags, text);
}

QImage Background(int width, bool withNews) {
    const int h = 490;
    QImage art = Canvas(width, h);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width, h), 18, 18);
    p.setClipPath(shape);
    p.fillRect(0, 0, width, h, kPanel);

    // Header band with the brand.
    QLinearGradient band(0, 0, width, 96);
    band.setColorAt(0, kNavy);
    band.setColorAt(1, kTeal);
    p.fillRect(0, 0, width, 96, band);
    p.fillRect(0, 96, width, 3, kGold);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawPolygon(QPolygon({QPoint(30, 66), QPoint(48, 26), QPoint(66, 66)}));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPolygon(QPolygon({QPoint(44, 66), QPoint(58, 38), QPoint(72, 66)}));
    Label(p, QRect(84, 22, 300, 36), "Pelion", Font("DejaVu Sans", 30, true), Qt::white);
    Label(p, QRect(86, 58, 300, 22), "證券期貨電子交易", Font(kCjk, 15), QColor(0xDD, 0xE6, 0xF0));

    // Form labels.
    const QFont labelFont = Font(kCjk, 15);
    Label(p, QRect(30, 128, 46, 28), "帳號", labelFont, kInk);
    Label(p, QRect(30, 170, 46, 28), "密碼", labelFont, kInk);
    Label(p, QRect(30, 212, 46, 28), "版本", labelFont, kInk);
    Label(p, QRect(306, 131, 80, 24), "記住帳號", Font(kCjk, 13), kInk);
    Label(p, QRect(102, 250, 120, 24), "精簡版面", Font(kCjk, 13), kInk);

    // Frames behind the panes.
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0xC9, 0xD2, 0xDE), 1));
    p.drawRoundedRect(QRectF(22.5, 286.5, 254, 136), 6, 6);
    p.drawRoundedRect(QRectF(284.5, 286.5, 254, 136), 6, 6);

    // Footer with the status line's strip and the trading-hours link (476..524, 456..474).
    p.setPen(Qt::NoPen);
    p.fillRect(0, 432, width, h - 432, kFooter);
    p.fillRect(0, 432, width, 1, QColor(0xC9, 0xD2, 0xDE));
    Label(p, QRect(476, 456, 49, 19), "交易時間", Font(kCjk, 12), kLink, Qt::AlignCenter);
    p.fillRect(477, 473, 47, 1, kLink);

    if (withNews) {
        p.fillRect(560, 99, 1, 333, QColor(0xC9, 0xD2, 0xDE));
        Label(p, QRect(576, 106, 160, 24), "最新消息", Font(kCjk, 15, true), kNavy);
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0xC9, 0xD2, 0xDE), 1));
        p.drawRoundedRect(QRectF(570.5, 134.5, 178, 288), 6, 6);
    }
    p.end();
    return Settle(art, kNavy);
}

// A rounded push button with a centred caption; hover brightens it.
QImage Button(int w, int h, const QString& text, bool primary, bool hover, const QColor& behind) {
    QImage art = Canvas(w, h);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    if (primary) {
        fill.setColorAt(0, hover ? QColor(0xFF, 0xD3, 0x6B) : kGold);
        fill.setColorAt(1, hover ? QColor(0xF0, 0xAE, 0x2C) : QColor(0xC9, 0x8A, 0x12));
    } else {
        fill.setColorAt(0, hover ? QColor(0x2A, 0x92, 0xA6) : QColor(0x1B, 0x4F, 0x7A));
        fill.setColorAt(1, hover ? QColor(0x1F, 0x7A, 0x8C) : kNavy);
    }
    p.setBrush(fill);
    p.setPen(QPen(hover ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x0B, 0x25, 0x45, 90), hover ? 1.6 : 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 7, 7);
    Label(p, QRect(0, 0, w, h), text, Font(kCjk, primary ? 18 : 13, primary), primary ? kNavy : Qt::white,
          Qt::AlignCenter);
    p.end();
    return Settle(art, behind);
}

// The round close button on the header.
QImage Close(bool hover) {
    const int s = 26;
    QImage art = Canvas(s, s);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(hover ? QColor(0xD6, 0x3A, 0x3A) : QColor(0x57, 0x9B, 0xA9));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0, 0, s, s));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8.5, 8.5), QPointF(17.5, 17.5));
    p.drawLine(QPointF(17.5, 8.5), QPointF(8.5, 17.5));
    p.end();
    return Settle(art, kTeal);
}

// The remember-id button: a tick box.
QImage TickBox(bool ticked, bool hover) {
    const int s = 22;
    QImage art = Canvas(s, s);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(ticked ? kTeal : Qt::white);
    p.setPen(QPen(hover ? kGold : QColor(0x8A, 0x99, 0xAD), hover ? 2 : 1.2));
    p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), 4, 4);
    if (ticked) {
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(5.5, 11.5), QPointF(9.5, 15.5), QPointF(16.5, 6.5)}));
    }
    p.end();
    return Settle(art, kPanel);
}

bool Save(const QDir& dir, const char* name, const QImage& image) {
    const bool ok = image.save(dir.filePath(name), "BMP");
    if (!ok) std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath(name)));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: LoginSkinArt <Image folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    bool ok =
        Save(dir, "LoginBg.bmp", Background(760, true)) && Save(dir, "LoginBgS.bmp", Background(560, false));
    struct Btn {
        const char* name;
        const char* text;
        int w, h;
        bool primary;
    };
    const Btn buttons[] = {
        {"LoginBtnLogin", "登  入", 130, 44, true},     {"LoginBtnSetting", "連線設定", 62, 30, false},
        {"LoginBtnTracert", "連線測試", 62, 30, false}, {"LoginBtnSkb", "小鍵盤", 62, 30, false},
        {"LoginBtnCallMe", "專人回電", 62, 30, false},  {"LoginBtnHelp", "客服中心", 62, 30, false},
    };
    for (const Btn& b : buttons)
        for (bool hover : {false, true}) {
            const QString name = QString("%1%2.bmp").arg(b.name, hover ? "Hot" : "");
            ok = Save(dir, qPrintable(name), Button(b.w, b.h, b.text, b.primary, hover, kPanel)) && ok;
        }
    ok = Save(dir, "LoginBtnClose.bmp", Close(false)) && Save(dir, "LoginBtnCloseHot.bmp", Close(true)) && ok;
    ok = Save(dir, "LoginKey.bmp", TickBox(false, false)) &&
         Save(dir, "LoginKeyHot.bmp", TickBox(false, true)) &&
         Save(dir, "LoginKeyOn.bmp", TickBox(true, false)) &&
         Save(dir, "LoginKeyOnHot.bmp", TickBox(true, true)) && ok;
    return ok ? 0 : 1;
}
