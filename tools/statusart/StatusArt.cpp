// Draws the status bar's installation files: the link-state pictures (alive and dead, plain and
// "_sol" forms), the notifier skins (rounded cards with magenta, the key colour, outside the
// corners) and the short tones the status bar rings, as 16-bit mono PCM WAV files.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

const QColor kMagenta(255, 0, 255);

// A 10x16 light on the status bar's grey: round for the plain form, square for "_sol".
QImage LinkLight(bool alive, bool square) {
    QImage image(10, 16, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor core = alive ? QColor(0x2E, 0xB8, 0x3C) : QColor(0xD2, 0x2B, 0x2B);
    QRadialGradient light(QPointF(4, 6), 6);
    light.setColorAt(0, core.lighter(160));
    light.setColorAt(1, core.darker(120));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(light);
    if (square)
        painter.drawRect(QRectF(0.5, 3.5, 9, 9));
    else
        painter.drawEllipse(QRectF(0.5, 3.5, 9, 9));
    return image;
}

// A 200x120 card: a coloured title band over a light body; magenta outside the rounded corners.
QImage Skin(const QColor& band) {
    QImage art(200, 120, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    QPainter painter(&art);
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, 200, 120), 10, 10);
    painter.setClipPath(card);
    QLinearGradient body(0, 0, 0, 120);
    body.setColorAt(0, QColor(0xFA, 0xFB, 0xFD));
    body.setColorAt(1, QColor(0xE4, 0xEA, 0xF3));
    painter.fillRect(art.rect(), body);
    QLinearGradient title(0, 0, 0, 30);
    title.setColorAt(0, band.lighter(130));
    title.setColorAt(1, band);
    painter.fillRect(QRect(0, 0, 200, 30), title);
    painter.setPen(QPen(band.darker(140), 2));
    painter.setClipping(false);
    painter.drawRoundedRect(QRectF(1, 1, 198, 118), 10, 10);
    painter.end();
    // Hard edges only: any pixel mostly outside the card is the key colour.
    QImage out(art.size(), QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x) {
            const QColor c = art.pixelColor(x, y);
            out.setPixelColor(x, y, c.alpha() < 128 ? kMagenta : QColor(c.red(), c.green(), c.blue()));
        }
    return out;
}

// Sine tones with a short fade in and out; each tone is (frequency, milliseconds).
bool Tone(const QString& file, const std::vector<std::pair<double, int>>& tones) {
    constexpr int kRate = 22050;
    std::vector<int16_t> samples;
    for (const auto& [frequency, ms] : tones) {
        const int count = kRate * ms / 1000;
        for (int i = 0; i < count; ++i) {
            const double fade = std::min({1.0, i / 200.0, (count - i) / 200.0});
            const double value = frequency > 0 ? std::sin(2 * M_PI * frequency * i / kRate) : 0;
            samples.push_back(static_cast<int16_t>(value * fade * 12000));
        }
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    auto put32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return out.error() == QFile::NoError;
}

bool Save(const QDir& dir, const char* name, const QImage& image) {
    if (image.save(dir.filePath(name), "BMP")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath(name)));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: StatusArt <installation folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QDir image(root.filePath("Image"));
    const QDir data(root.filePath("Data"));
    bool ok = Save(image, "CommAlive.bmp", LinkLight(true, false)) &&
              Save(image, "CommDead.bmp", LinkLight(false, false)) &&
              Save(image, "CommAlive_sol.bmp", LinkLight(true, true)) &&
              Save(image, "CommDead_sol.bmp", LinkLight(false, true));
    // Blue for buy orders and messages, red for bought fills, greens for the sell side, orange
    // for a failed order.
    ok = Save(image, "Notify.bmp", Skin(QColor(0x1F, 0x5F, 0xBF))) && ok;
    ok = Save(image, "Notify1.bmp", Skin(QColor(0x2E, 0x8B, 0x3C))) && ok;
    ok = Save(image, "Notify2.bmp", Skin(QColor(0xC0, 0x2B, 0x2B))) && ok;
    ok = Save(image, "Notify3.bmp", Skin(QColor(0x1E, 0x7A, 0x4C))) && ok;
    ok = Save(image, "Notify5.bmp", Skin(QColor(0xD9, 0x7A, 0x1A))) && ok;

    const struct {
        const char* name;
        std::vector<std::pair<double, int>> tones;
    } sounds[] = {
        {"buy.wav", {{880, 90}, {0, 30}, {1175, 120}}},
        {"sell.wav", {{1175, 90}, {0, 30}, {880, 120}}},
        {"beep_05.wav", {{1320, 80}}},
        {"beep_10.wav", {{990, 120}}},
        {"beep_17.wav", {{660, 80}, {0, 40}, {660, 80}}},
        {"beep_19.wav", {{1568, 60}, {0, 30}, {1568, 60}}},
        {"Order.wav", {{784, 100}, {0, 20}, {1047, 140}}},
        {"OrderFail.wav", {{392, 160}, {0, 30}, {262, 220}}},
        // The ticks a script rings for a small and a large move.
        {"Tic10.wav", {{1760, 25}}},
        {"Tic100.wav", {{1760, 25}, {0, 25}, {1760, 25}}},
    };
    for (const auto& sound : sounds)
        ok = Tone(data.filePath(sound.name), sound.tones) && ok;
    return ok ? 0 : 1;
}
