#include "ChevBar.h"

#include "ChevDrop.h"

#include "ZelCommon/EnvMgr.h"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int kRowPadding = 2;
}

CChevBar::CChevBar(QWidget* parent) : QWidget(parent) {
    m_back.Load(CEnvMgr::GetImageDir() + "/ToolBarBack.bmp");
}

CChevBar::~CChevBar() = default;

bool CChevBar::AddBar(QWidget* window, int id, int minWidth, const char*, unsigned style) {
    if (!window) return false;
    auto* toolBar = qobject_cast<QToolBar*>(window);
    const bool chevron = toolBar && id != -1;
    style = chevron ? style | kUseChevron : style & ~kUseChevron;
    Band band;
    band.window = window;
    band.id = id;
    band.style = style;
    band.clip = new QWidget(this);
    window->setParent(band.clip);
    if (toolBar) toolBar->setStyleSheet("QToolBar { background: transparent; border: none; }");
    if (chevron) {
        band.chevron = new QToolButton(this);
        band.chevron->setText(QStringLiteral("»"));
        band.chevron->setAutoRaise(true);
        band.chevron->hide();
        const int index = static_cast<int>(m_bands.size());
        connect(band.chevron, &QToolButton::clicked, this, [this, index] { OnChevronPushed(index); });
    }
    band.cxMin = minWidth;
    band.cyMin = window->sizeHint().height();
    band.cx = std::max(window->sizeHint().width(), minWidth);
    band.cxIdeal = band.cx;
    if (chevron) SetBandInfo(band, minWidth);
    band.clip->show();
    window->show();
    m_bands.push_back(band);
    Layout();
    updateGeometry();
    return true;
}

void CChevBar::SetBandInfo(Band& band, int minWidth) {
    const QSize max = band.window->sizeHint();
    band.cxMin = minWidth;
    band.cyMin = max.height();
    band.cx = std::max(max.width() + 8, minWidth);
    band.cxIdeal = std::max(max.width() - 10, minWidth);
}

void CChevBar::ResizeBar(QWidget* window, int id, int minWidth, const char*, unsigned) {
    if (!qobject_cast<QToolBar*>(window) || id == -1 || id < 0 || id >= GetBandCount()) return;
    Band& band = m_bands[static_cast<size_t>(id)];
    if (band.window != window) return;
    SetBandInfo(band, minWidth);
    Layout();
    updateGeometry();
}

void CChevBar::HideDrop() {
    if (m_pDrop) m_pDrop->hide();
}

int CChevBar::RowHeight(size_t first, size_t end) const {
    int height = 0;
    for (size_t i = first; i < end; ++i)
        height = std::max(height, m_bands[i].cyMin);
    return height + 2 * kRowPadding;
}

QSize CChevBar::sizeHint() const {
    int width = 0, height = 0, rowWidth = 0;
    size_t rowStart = 0;
    for (size_t i = 0; i <= m_bands.size(); ++i) {
        if (i == m_bands.size() || (i > rowStart && (m_bands[i].style & kBreak))) {
            height += RowHeight(rowStart, i);
            width = std::max(width, rowWidth);
            rowWidth = 0;
            rowStart = i;
        }
        if (i < m_bands.size()) rowWidth += kGripperWidth + m_bands[i].cx;
    }
    return {width, height};
}

void CChevBar::Layout() {
    int y = 0;
    size_t rowStart = 0;
    for (size_t i = 0; i <= m_bands.size(); ++i) {
        if (i < m_bands.size() && !(i > rowStart && (m_bands[i].style & kBreak))) continue;
        // Bands of one row: each its size, narrowed from the last one down to its minimum when
        // the row is too short; the last band takes what is left.
        const int rowHeight = RowHeight(rowStart, i);
        std::vector<int> widths;
        int total = 0;
        for (size_t b = rowStart; b < i; ++b) {
            widths.push_back(kGripperWidth + m_bands[b].cx);
            total += widths.back();
        }
        for (size_t b = widths.size(); b-- > 0 && total > width();) {
            const int least = kGripperWidth + m_bands[rowStart + b].cxMin;
            const int cut = std::min(total - width(), std::max(0, widths[b] - least));
            widths[b] -= cut;
            total -= cut;
        }
        if (!widths.empty() && total < width()) widths.back() += width() - total;
        int x = 0;
        for (size_t b = rowStart; b < i; ++b) {
            Band& band = m_bands[b];
            band.rect = QRect(x, y, widths[b - rowStart], rowHeight);
            x += band.rect.width();
            QRect area = band.rect.adjusted(kGripperWidth, kRowPadding, 0, -kRowPadding);
            QWidget* window = band.window;
            if (!window) continue;
            const QSize full(std::max(window->sizeHint().width(), 1), area.height());
            window->setGeometry(QRect(QPoint(0, 0), full));
            if (window->layout()) window->layout()->setGeometry(QRect(QPoint(0, 0), full));
            const bool tooNarrow = band.chevron && full.width() > area.width();
            if (band.chevron) {
                band.chevron->setVisible(tooNarrow);
                if (tooNarrow) {
                    area.setRight(area.right() - kChevronWidth);
                    band.chevron->setGeometry(area.right() + 1, area.top(), kChevronWidth, area.height());
                }
            }
            // A button is shown only when it wholly fits.
            int shown = area.width();
            if (auto* toolBar = qobject_cast<QToolBar*>(window); toolBar && tooNarrow) {
                shown = 0;
                for (QAction* action : toolBar->actions()) {
                    const QRect r = toolBar->actionGeometry(action);
                    if (r.isEmpty()) continue;
                    if (r.right() >= area.width()) break;
                    shown = r.right() + 1;
                }
            }
            band.clip->setGeometry(area.left(), area.top(), std::max(shown, 0), area.height());
        }
        y += rowHeight;
        rowStart = i;
    }
}

QRect CChevBar::GetVisibleRect(int band) const {
    if (band < 0 || band >= GetBandCount()) return {};
    return QRect(QPoint(0, 0), m_bands[static_cast<size_t>(band)].clip->size());
}

QToolButton* CChevBar::GetChevron(int band) const {
    return band >= 0 && band < GetBandCount() ? m_bands[static_cast<size_t>(band)].chevron : nullptr;
}

void CChevBar::OnChevronPushed(int index) {
    if (index < 0 || index >= GetBandCount()) return;
    Band& band = m_bands[static_cast<size_t>(index)];
    auto* toolBar = qobject_cast<QToolBar*>(band.window.data());
    if (!toolBar || !band.chevron) return;
    const QRect visible = GetVisibleRect(index);
    QList<QAction*> hidden;
    for (QAction* action : toolBar->actions()) {
        const QRect r = toolBar->actionGeometry(action);
        // Separators and boxes stay behind: only buttons are carried over.
        if (action->isSeparator() || r.isEmpty() || toolBar->widgetForAction(action) == nullptr ||
            qobject_cast<QToolButton*>(toolBar->widgetForAction(action)) == nullptr)
            continue;
        if (!visible.contains(r)) hidden.push_back(action);
    }
    if (!m_pDrop) m_pDrop = new CChevDrop(this);
    m_pDrop->Show(*toolBar, hidden, band.chevron->mapToGlobal(QPoint(0, band.chevron->height())));
}

void CChevBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CChevBar::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    if (const QImage* back = m_back.GetSafeHandle(); back && !back->isNull())
        dc.drawTiledPixmap(rect(), QPixmap::fromImage(*back));
    else
        dc.fillRect(rect(), palette().window());
    for (const Band& band : m_bands) {
        if (!(band.style & kGripperAlways) && m_bands.size() < 2) continue;
        const int x = band.rect.left() + 2;
        for (int y = band.rect.top() + 4; y < band.rect.bottom() - 4; y += 3) {
            dc.fillRect(x, y, 2, 2, QColor(255, 255, 255));
            dc.fillRect(x + 1, y + 1, 2, 2, QColor(128, 128, 128));
        }
    }
}
