#include "BitmapDialog.h"

#include "LoginShell.h"
#include "SkinImage.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>
#include <QWindow>

#include <vector>

namespace {

constexpr char kCtrlIdProperty[] = "dlgCtrlId";
constexpr QRgb kMagenta = 0xFFFF00FF;
// Runs are joined into the region in batches, so a large skin never builds one huge rectangle list.
constexpr size_t kBatch = 2000;

} // namespace

CBitmapDialog::CBitmapDialog(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setMouseTracking(true);
    // Buttons, check boxes and statics paint no background of their own (Qt's default), so the
    // image shows through them.
}

bool CBitmapDialog::SetBackground(const std::string& path) {
    LoadSkinImage(m_bmpBackground, path);
    resize(m_bmpBackground.GetWidth(), m_bmpBackground.GetHeight());
    // An empty image leaves the shape as it was.
    if (const QImage* image = m_bmpBackground.GetSafeHandle()) setMask(MakeRegion(image, kMagenta, 1));
    update();
    return true;
}

QRegion CBitmapDialog::MakeRegion(const QImage* image, QRgb key, int mode) {
    if (!image || image->isNull()) return {};
    const QImage pixels = image->convertToFormat(QImage::Format_RGB32);
    const QRgb keyRgb = key & 0xFFFFFF;
    QRegion region;
    std::vector<QRect> runs;
    runs.reserve(kBatch);
    auto flush = [&] {
        QRegion batch;
        batch.setRects(runs.data(), static_cast<int>(runs.size()));
        region = region.united(batch);
        runs.clear();
    };
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            auto inside = [&](int at) { return ((row[at] & 0xFFFFFF) != keyRgb) == (mode == 1); };
            if (!inside(x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < pixels.width() && inside(x))
                ++x;
            runs.emplace_back(start, y, x - start, 1);
            if (runs.size() == kBatch) flush();
        }
    }
    if (!runs.empty()) flush();
    return region;
}

QWidget* CBitmapDialog::GetDlgItem(int id) const {
    for (QWidget* child : findChildren<QWidget*>())
        if (GetDlgCtrlID(child) == id) return child;
    return nullptr;
}

void CBitmapDialog::SetDlgCtrlID(QWidget* control, int id) {
    control->setProperty(kCtrlIdProperty, id);
}

int CBitmapDialog::GetDlgCtrlID(const QWidget* control) {
    const QVariant id = control->property(kCtrlIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

bool CBitmapDialog::InLinkRect(const QPoint& point) {
    return point.x() >= 476 && point.x() <= 524 && point.y() >= 456 && point.y() <= 474;
}

void CBitmapDialog::StartMove() {
    if (QWindow* window = windowHandle()) window->startSystemMove();
}

void CBitmapDialog::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!m_bmpBackground.Draw(&painter, CPoint{0, 0}, false, false)) QDialog::paintEvent(event);
}

void CBitmapDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        StartMove();
        if (InLinkRect(point)) CLoginShell::OpenUrl(CLoginShell::ToUrl(CLoginShell::GetLink("TradingHours")));
    }
    QDialog::mousePressEvent(event);
}

void CBitmapDialog::mouseMoveEvent(QMouseEvent* event) {
    const bool inLink = InLinkRect(event->position().toPoint());
    setCursor(inLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (inLink && !mouseGrabber())
        grabMouse();
    else if (!inLink && mouseGrabber() == this)
        releaseMouse();
    QDialog::mouseMoveEvent(event);
}
