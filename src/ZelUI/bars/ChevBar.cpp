#include "ChevBar.h"

#include "ChevDrop.h"

#include "ZelCommon/files/EnvMgr.h"

#include <QEvent>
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
    // The style sheet changes the bar's size only once it is polished.
    window->ensurePolished();
    band.cxMin = minWidth;
    band.cyMin = window->sizeHint().height();
    band.cx = std::max(window->sizeHint().width(), minWidth);
    band.cxIdeal = band.cx;
    if (chevron) SetBandInfo(band, minWidth);
    band.clip->show();
    window->show();
    window->installEventFilter(this);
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

std::vector<size_t> CChevBar::ShownBands() const {
    std::vector<size_t> shown;
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].window && !m_bands[i].window->isHidden()) shown.push_back(i);
    return shown;
}

std::vector<std::vector<size_t>> CChevBar::Rows() const {
    // A hidden band takes no room, and its break style goes with it.
    std::vector<std::vector<size_t>> rows;
    for (size_t i : ShownBands()) {
        if (rows.empty() || (m_bands[i].style & kBreak)) rows.emplace_back();
        rows.back().push_back(i);
    }
    return rows;
}

int CChevBar::RowHeight(const std::vector<size_t>& row) const {
    int height = 0;
    for (size_t i : row)
        height = std::max(height, m_bands[i].cyMin);
    return height + 2 * kRowPadding;
}

QSize CChevBar::sizeHint() const {
    int width = 0, height = 0;
    for (const std::vector<size_t>& row : Rows()) {
        int rowWidth = 0;
        for (size_t i : row)
            rowWidth += kGripperWidth + m_bands[i].cx;
        height += RowHeight(row);
        width = std::max(width, rowWidth);
    }
    return {width, height};
}

void CChevBar::Layout() {
    for (Band& band : m_bands) {
        band.rect = QRect();
        if (band.chevron) band.chevron->hide();
        band.clip->setGeometry(0, 0, 0, 0);
    }
    int y = 0;
    for (const std::vector<size_t>& row : Rows()) {
        // Bands of one row: each its size, narrowed from the last one down to its minimum when
        // the row is too short; the last band takes what is left.
        const int rowHeight = RowHeight(row);
        std::vector<int> widths;
        int total = 0;
        for (size_t b : row) {
            widths.push_back(kGripperWidth + m_bands[b].cx);
            total += widths.back();
        }
        for (size_t k = widths.size(); k-- > 0 && total > width();) {
            const int least = kGripperWidth + m_bands[row[k]].cxMin;
            const int cut = std::min(total - width(), std::max(0, widths[k] - least));
            widths[k] -= cut;
            total -= cut;
        }
        if (!widths.empty() && total < width()) widths.back() += width() - total;
        int x = 0;
        for (size_t k = 0; k < row.size(); ++k) {
            Band& band = m_bands[row[k]];
            band.rect = QRect(x, y, widths[k], rowHeight);
            x += band.rect.width();
            LayoutBand(band);
        }
        y += rowHeight;
    }
}

void CChevBar::LayoutBand(Band& band) {
    QRect area = band.rect.adjusted(kGripperWidth, kRowPadding, 0, -kRowPadding);
    QWidget* window = band.window;
    // A tool bar keeps its own width (what does not fit goes behind the chevron); any other bar,
    // such as the active-tab bar, fills its band.
    const int width = band.chevron ? window->sizeHint().width() : area.width();
    const QSize full(std::max(width, 1), area.height());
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

QRect CChevBar::GetBandRect(int band) const {
    return band >= 0 && band < GetBandCount() ? m_bands[static_cast<size_t>(band)].rect : QRect();
}

bool CChevBar::eventFilter(QObject* watched, QEvent* event) {
    // A bar shown or hidden by its owner shows or hides its band. A tool bar whose buttons were
    // made again (another group) takes its new width: kept at the old one, it would hide what
    // does not fit behind a chevron of its own, a menu of bare pictures too small to read.
    const QEvent::Type type = event->type();
    if (type == QEvent::ShowToParent || type == QEvent::HideToParent || type == QEvent::LayoutRequest)
        for (Band& band : m_bands)
            if (band.window == watched) {
                if (type == QEvent::LayoutRequest) {
                    if (!band.chevron) break;
                    SetBandInfo(band, band.cxMin);
                }
                Layout();
                updateGeometry();
                update();
                break;
            }
    return QWidget::eventFilter(watched, event);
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
    const size_t shown = ShownBands().size();
    for (const Band& band : m_bands) {
        if (!band.rect.isValid() || (!(band.style & kGripperAlways) && shown < 2)) continue;
        const int x = band.rect.left() + 2;
        for (int y = band.rect.top() + 4; y < band.rect.bottom() - 4; y += 3) {
            dc.fillRect(x, y, 2, 2, QColor(255, 255, 255));
            dc.fillRect(x + 1, y + 1, 2, 2, QColor(128, 128, 128));
        }
    }
}
