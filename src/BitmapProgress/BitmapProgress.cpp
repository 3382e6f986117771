/*
 * Lays a progress bar over a status bar pane or a dialog control and later puts the covered text
 * back. The constructors run Init and then ProgressInStatusBar or ProgressInDialog, which find the
 * place, save its text and meet in CreateCommon; Clear, also run by the destructor, undoes this.
 * m_created guards the range, step and position setters: without a created bar they change nothing
 * and return 0 or false. Setters called with refresh end in RefreshPanes, which a timer also calls
 * every 500 ms.
 */
#include "BitmapProgress.h"

#include <QApplication>
#include <QMainWindow>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {
// Each bar's own number, as a control id would be.
int NextBarId() {
    // Atomic, so two bars never draw the same number; the first one is named BitmapProgress59392.
    static std::atomic<int> next{0xE800};
    return next++;
}
}  // namespace

CBitmapProgress::CBitmapProgress() : CBitmapProgress("Work in progress", 100, 1, 0, 200, nullptr, false) {}

CBitmapProgress::CBitmapProgress(const QString& text, int upper, int progress, int pane, int size,
                                 const QImage* skin, bool reverse) {
    // Comes first because CreateCommon starts the timer that Init makes.
    Init();
    m_created = ProgressInStatusBar(text, upper, progress, pane, size, skin, reverse);
}

CBitmapProgress::CBitmapProgress(QWidget* target, int upper, const QImage* skin, bool reverse,
                                 QWidget* textCtrl, const QString& text, int progress) {
    Init();
    m_created = ProgressInDialog(target, upper, skin, reverse, textCtrl, text, progress);
}

CBitmapProgress::~CBitmapProgress() {
    // Puts the covered text back if the caller has not cleared the bar already.
    Clear();
    m_timer->stop();
}

void CBitmapProgress::Init() {
    setObjectName(QString("BitmapProgress%1").arg(NextBarId()));
    setCursor(Qt::WaitCursor);
    // Qt no longer erases the background, so painting has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { RefreshPanes(); });
    hide();
}

// Prefers the active window and falls back to the first main window among the top-level ones. The
// status bar is looked up as a child because QMainWindow::statusBar() would create one where none
// exists; here the result is null instead.
QStatusBar* CBitmapProgress::GetStatusBar() {
    QMainWindow* main = qobject_cast<QMainWindow*>(QApplication::activeWindow());
    if (!main) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            main = qobject_cast<QMainWindow*>(top);
            if (main)
                break;
        }
    }
    return main ? main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool CBitmapProgress::ProgressInStatusBar(const QString& text, int upper, int progress, int pane,
                                          int size, const QImage* skin, bool reverse) {
    m_target = nullptr;
    m_textCtrl = nullptr;
    m_statusBar = GetStatusBar();
    if (!m_statusBar)
        return false;
    setParent(m_statusBar);
    // A status bar closing with its window deletes the bar as its child: there is nothing left
    // to put back then.
    QObject::connect(m_statusBar, &QObject::destroyed, this, [this] { m_created = false; });
    m_vertical = false;
    // No refresh yet, as the bar is not created at this point.
    SetSize(size, false);
    m_pane = pane;
    if (pane == 0) {
        m_savedText = m_statusBar->currentMessage();
    } else {
        const QRect r = PaneRect(pane);
        if (r.isEmpty())
            return false;
        setGeometry(r);
        // The pane's widget is recognized by its rectangle. The bar has just taken the same one
        // and must be skipped. Reading "text" as a property works for labels and other widgets
        // alike.
        for (QWidget* w : m_statusBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w != this && w->geometry() == r)
                m_savedText = w->property("text").toString();
    }
    return CreateCommon(text, upper, progress, skin, reverse);
}

bool CBitmapProgress::ProgressInDialog(QWidget* target, int upper, const QImage* skin, bool reverse,
                                       QWidget* textCtrl, const QString& text, int progress) {
    // The bar becomes a sibling of the target, so that the target's geometry, given in its
    // parent's coordinates, fits the bar unchanged. Without a parent there is no such place.
    if (!target || !target->parentWidget())
        return false;
    m_target = target;
    m_textCtrl = textCtrl;
    const QRect r = target->geometry();
    setParent(target->parentWidget());
    setGeometry(r);
    // A target taller than wide makes a vertical bar; a square one stays horizontal.
    m_vertical = r.width() < r.height();
    if (textCtrl)
        m_savedText = textCtrl->property("text").toString();
    return CreateCommon(text, upper, progress, skin, reverse);
}

bool CBitmapProgress::CreateCommon(const QString& text, int upper, int progress, const QImage* skin,
                                   bool reverse) {
    m_tiles = QImage();
    m_paint = QImage();
    m_lastText.clear();
    m_lastRect = QRect();
    // A window must exist for the setters below.
    m_created = true;
    if (!SetBitmap(skin, false)) {
        m_created = false;
        return false;
    }
    m_progress = progress;
    m_lower = 0;
    m_upper = upper;
    m_start = 0;
    m_pos = 0;
    // This and Reset pass refresh as false so that nothing is drawn from half-set fields; the
    // single RefreshPanes below comes when all are in place.
    SetRange(0, upper, 1, false, false);
    m_text = text;
    m_reverse = reverse;
    Reset(false);
    // Setting a new parent hides a widget, so it must be shown again; raise() puts it above the
    // control it covers.
    show();
    raise();
    m_timer->start();
    RefreshPanes();
    return true;
}

void CBitmapProgress::Clear() {
    if (!m_created)
        return;
    // Cleared first, so a second call, such as the destructor's after an explicit Clear, does
    // nothing.
    m_created = false;
    hide();
    if (m_target) {
        if (m_textCtrl)
            m_textCtrl->setProperty("text", m_savedText);
        m_target->update();
    } else if (m_statusBar) {
        // Pane 0 goes back to the application's idle message.
        m_statusBar->clearMessage();
        if (m_pane != 0) {
            const QRect r = PaneRect(m_pane);
            for (QWidget* w : m_statusBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (w != this && w->geometry() == r)
                    w->setProperty("text", m_savedText);
        }
        m_statusBar->update();
    }
}

// Pane 0 is the free area left of the first widget, or the whole bar when there is none; panes 1
// and up are the widgets from left to right. Other numbers give an empty rectangle, which callers
// test for.
QRect CBitmapProgress::PaneRect(int pane) const {
    if (!m_statusBar)
        return {};
    QList<QWidget*> panes;
    // Size grip and progress bars are no panes and would shift the numbering. isHidden() leaves
    // out only widgets hidden themselves, so panes still count while their window is not visible.
    for (QWidget* w : m_statusBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != this && !w->isHidden() && !qobject_cast<QSizeGrip*>(w) && !dynamic_cast<CBitmapProgress*>(w))
            panes.append(w);
    // Child order need not be screen order, and pane numbers go by position.
    std::sort(panes.begin(), panes.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    const QRect area = m_statusBar->contentsRect();
    if (pane == 0) {
        const int right = panes.isEmpty() ? area.right() : panes.front()->x() - 2;
        return QRect(QPoint(area.left(), area.top()), QPoint(right, area.bottom()));
    }
    if (pane < 1 || pane > panes.size())
        return {};
    return panes[pane - 1]->geometry();
}

// Asks for the geometry anew each time, so the result follows a target that was moved or resized.
bool CBitmapProgress::GetTargetRect(QRect& rect) const {
    if (m_target) {
        rect = m_target->geometry();
        return true;
    }
    rect = PaneRect(m_pane);
    return !rect.isEmpty();
}

// Scales the value's part of the range to factor: 50 in 0..200 with factor 25600 gives 6400. The
// product is 64-bit, since with this factor 32 bits overflow from 83887 on. An empty or reversed
// range gives 0 instead of a division by zero.
std::int64_t CBitmapProgress::Share(int value, int factor) const {
    const std::int64_t range = std::int64_t(m_upper) - m_lower;
    return range > 0 ? (std::int64_t(value) - m_lower) * factor / range : 0;
}

bool CBitmapProgress::SetRange(int lower, int upper, int step, bool resample, bool refresh) {
    if (!m_created)
        return false;
    const std::int64_t oldRange = std::int64_t(m_upper) - m_lower;
    // With resample the bar keeps its proportion: 50 in 0..100 becomes 20 in 10..30. This has to
    // run before the new bounds are stored, as carry reads the old ones. Without it start and
    // position keep their values.
    if (resample && oldRange > 0) {
        const auto carry = [&](int value) {
            return int(lower + (std::int64_t(value) - m_lower) * (std::int64_t(upper) - lower) / oldRange);
        };
        m_prevStart = m_start = carry(m_start);
        m_prevPos = m_pos = carry(m_pos);
    }
    m_step = step;
    m_lower = lower;
    m_upper = upper;
    if (refresh)
        RefreshPanes();
    return true;
}

// Limits the position to the range and then to no less than m_start: in 0..100 with start 30, 150
// becomes 100 and 10 becomes 30. Returns the position before the call.
int CBitmapProgress::SetPos(int position, bool refresh) {
    if (!m_created)
        return 0;
    position = std::max(std::min(position, m_upper), m_lower);
    m_prevPos = m_pos;
    m_pos = std::max(position, m_start);
    if (refresh)
        RefreshPanes();
    return m_prevPos;
}

int CBitmapProgress::OffsetPos(int difference, bool refresh) {
    if (!m_created)
        return 0;
    // Added in 64 bits, so a large difference ends at a bound instead of overflowing.
    const std::int64_t moved = std::int64_t(m_pos) + difference;
    const int position = int(std::max<std::int64_t>(std::min<std::int64_t>(moved, m_upper), m_lower));
    m_prevPos = m_pos;
    m_pos = std::max(position, m_start);
    if (refresh)
        RefreshPanes();
    return m_prevPos;
}

int CBitmapProgress::SetStep(int step) {
    if (!m_created)
        return 0;
    const int previous = m_step;
    m_step = step;
    return previous;
}

int CBitmapProgress::StepIt(bool refresh) {
    if (!m_created)
        return 0;
    return OffsetPos(m_step, refresh);
}

// The counterpart of SetPos: the start never passes the position, so with position 40 a start of
// 60 becomes 40. To move both forward, set the position first.
int CBitmapProgress::SetStart(int start, bool refresh) {
    if (!m_created)
        return 0;
    start = std::max(std::min(start, m_upper), m_lower);
    m_prevStart = m_start;
    m_start = std::min(start, m_pos);
    if (refresh)
        RefreshPanes();
    return m_prevStart;
}

// With percent a full range reads 25600 and half of it 12800, not 100 and 50.
int CBitmapProgress::GetPos(bool percent) const {
    return percent ? int(Share(m_pos, 25600)) : m_pos;
}

int CBitmapProgress::GetStart(bool percent) const {
    return percent ? int(Share(m_start, 25600)) : m_start;
}

bool CBitmapProgress::SetSize(int size, bool refresh) {
    // Room for the pane's borders: a share of the pane grows by 5, a negative split by 2.
    m_size = size > 0 ? size + 5 : size < 0 ? size - 2 : 0;
    if (refresh)
        RefreshPanes();
    return true;
}

// Over a dialog control this is the length in pixels along the bar's direction; in a status bar it
// is the stored value, border allowance included.
int CBitmapProgress::GetSize() const {
    if (m_target) {
        QRect r;
        if (!GetTargetRect(r))
            return 0;
        return m_vertical ? r.height() : r.width();
    }
    return m_size;
}

void CBitmapProgress::Reset(bool refresh) {
    m_startTime = Now();
    SetPos(m_lower, refresh);
}

bool CBitmapProgress::SetText(const QString& text, bool refresh) {
    m_text = text;
    if (refresh)
        RefreshPanes();
    return true;
}

bool CBitmapProgress::SetProgress(int progress, bool refresh) {
    m_progress = progress;
    if (refresh)
        RefreshPanes();
    return true;
}

// A clock set in m_clock replaces the system time, so elapsed time can be controlled from outside.
QDateTime CBitmapProgress::Now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}
