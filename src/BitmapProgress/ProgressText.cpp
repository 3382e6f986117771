// The text beside the bar, the split of the status bar's message pane and the time estimate.
#include "BitmapProgress.h"

#include <QFontMetrics>
#include <QStatusBar>

#include <cstdlib>

namespace {
constexpr std::int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

QString Clock(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return QString::asprintf("%02d:%02d:%02d", int(s / 3600 % 24), int(s / 60 % 60), int(s % 60));
}

// Whole days first ("d:") when the span reaches one.
QString Span(std::int64_t ms) {
    QString text;
    if (ms >= kMsPerDay)
        text = QString::asprintf("%d:", int(ms / kMsPerDay));
    return text + Clock(ms % kMsPerDay) + " - ";
}

// The date ("yyyy/mm/dd/w ", w = 1 for Sunday) when the moment is not today.
QString DateIfNotToday(const QDateTime& at, const QDateTime& now) {
    if (at.date() == now.date())
        return {};
    const QDate d = at.date();
    return QString::asprintf("%04d/%02d/%02d/%02d ", d.year(), d.month(), d.day(), d.dayOfWeek() % 7 + 1);
}

QString TimeOfDay(const QDateTime& at) {
    const QTime t = at.time();
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}
}  // namespace

int CBitmapProgress::TextWidth(const QString& text) const {
    if (m_textWidth)
        return m_textWidth(text);
    const QWidget* window = m_target ? static_cast<QWidget*>(m_textCtrl) : m_statusBar.data();
    return QFontMetrics(window ? window->font() : font()).horizontalAdvance(text);
}

int CBitmapProgress::CompactText(QString& text, int width, int extra) const {
    if (text.endsWith("..."))
        text.chop(3);
    if (text.isEmpty())
        return 0;
    const int textWidth = TextWidth(text);
    if (textWidth + extra <= width)
        return 0;
    const int dots = TextWidth("...");
    if (textWidth <= dots + TextWidth(text.left(1)))
        return -int(text.size());
    extra += dots / 2;
    int steps = 0;
    while (text.size() > 1 && TextWidth(text) + extra > width) {
        text.chop(1);
        while (text.endsWith(' '))
            text.chop(1);
        ++steps;
    }
    text += "...";
    return steps;
}

bool CBitmapProgress::GetTimed(QString& text) const {
    const bool brackets = m_progress > 0;
    const QDateTime now = Now();
    text = brackets ? " (" : " ";
    text += DateIfNotToday(m_startTime, now) + TimeOfDay(m_startTime) + " - ";
    const std::int64_t elapsed = std::max<std::int64_t>(m_startTime.msecsTo(now), 0);
    text += Span(elapsed);
    const std::int64_t range = std::int64_t(m_upper) - m_lower;
    const std::int64_t done = range > 0 ? (std::int64_t(m_pos) - m_start) * 25600 / range : 0;
    text += QString::asprintf("%d%% / %d%% - ", int(done / 256), int(100 - done / 256));
    // Nothing done yet gives no estimate: no time remains and the end is now.
    const std::int64_t total = done > 0 ? elapsed * 25600 / done : elapsed;
    text += Span(total - elapsed);
    const QDateTime end = m_startTime.addMSecs(total);
    text += DateIfNotToday(end, now) + TimeOfDay(end);
    if (brackets)
        text += ")";
    return true;
}

bool CBitmapProgress::RefreshPanes() {
    if (!m_created)
        return false;
    const int mode = std::abs(m_progress);
    QRect target;
    if (!GetTargetRect(target))
        return false;
    QWidget* textWindow = m_target ? static_cast<QWidget*>(m_textCtrl) : m_statusBar.data();
    int available = m_target ? (m_textCtrl ? m_textCtrl->width() : 0) : 0;
    int split = target.width();
    const QRect pane0 = m_target ? QRect() : PaneRect(0);
    if (!m_target) {
        if (m_pane != 0 || m_size == 0) {
            split = 0;
            available = pane0.width() - 3;
        } else if (m_size < 0) {
            split = pane0.width() + m_size;
            available = pane0.width() - 3;
        } else {
            split = available = pane0.width() - m_size + 3;
        }
    }

    QString shown;
    if (textWindow && textWindow->isVisible()) {
        QString percent;
        int percentWidth = 0;
        if (mode != 0) {
            percent = QString::asprintf("%d%%", int(Share(m_pos, 100)));
            if (m_progress > 0)
                percent = "(" + percent + ")";
            percent = " " + percent;
            percentWidth = TextWidth(percent);
        }
        QString timed;
        int timedWidth = 0;
        if (mode >= 2) {
            GetTimed(timed);
            timedWidth = TextWidth(timed);
        }
        shown = m_text;
        const int margin = 2 * TextWidth(" ");
        bool percentChosen = false;
        int compacted = 0;
        switch (mode) {
        case 1:
            compacted = CompactText(shown, available, margin + percentWidth);
            break;
        case 2:
            compacted = CompactText(shown, available, margin + timedWidth);
            break;
        case 3:
            compacted = CompactText(shown, available, margin + timedWidth);
            if (compacted != 0 && compacted != shown.size()) {
                shown = m_text;
                percent += "...";
                compacted = CompactText(shown, available, margin + TextWidth(percent));
                percentChosen = true;
            }
            break;
        default:
            compacted = CompactText(shown, available, margin);
            break;
        }
        bool noRoom = false;
        bool emptyText = false;
        if (!m_target) {
            noRoom = compacted < 0 || (shown.size() <= 4 && shown.endsWith("..."));
            emptyText = shown.isEmpty();
        }
        if (mode == 1 || (mode == 3 && percentChosen))
            shown += percent;
        else if (mode == 2 || mode == 3)
            shown += timed;
        while (shown.startsWith(' '))
            shown.remove(0, 1);
        if (!m_target && m_pane == 0) {
            const int x = TextWidth(shown);
            if ((margin + x > split && (m_size <= 0 || (x > 0 && emptyText))) || noRoom)
                split = x > 0 ? margin + x : x;
            split = std::max(std::min(split, pane0.width()), 2);
            target = QRect(QPoint(pane0.left() + split, pane0.top()), pane0.bottomRight());
        }
        if (shown.isEmpty())
            shown = " ";
    }

    if (isVisible()) {
        if (target != m_lastRect && target.width() > 2 && target.height() > 2) {
            m_lastRect = target;
            setGeometry(target);
            update();
        } else if (UpdateProgress()) {
            update();
        }
    }
    if (shown != m_lastText) {
        if (m_target) {
            if (m_textCtrl)
                m_textCtrl->setProperty("text", shown);
        } else if (m_statusBar) {
            m_statusBar->showMessage(shown);
        }
        m_lastText = shown;
    }
    return true;
}
