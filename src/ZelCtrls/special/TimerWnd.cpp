#include "TimerWnd.h"

#include <QTimerEvent>

CTimerWnd::CTimerWnd(QWidget* parent, int left, int top) : QLabel(parent) {
    setText(QStringLiteral("T"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setGeometry(left, top, 20, 20);
    show();
}

CTimerWnd::~CTimerWnd() {
    if (m_onDestroyed) m_onDestroyed();
}

QEvent::Type CTimerWnd::TickEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void CTimerWnd::StartWindowTimer(int milliseconds) {
    if (milliseconds > 0) {
        m_period = milliseconds;
        m_timer.start(milliseconds, this);
    } else {
        m_timer.stop();
    }
}

void CTimerWnd::StopWindowTimer() {
    m_timer.stop();
}

bool CTimerWnd::event(QEvent* event) {
    if (event->type() == TickEventType()) {
        if (m_onTick) m_onTick();
        return true;
    }
    return QLabel::event(event);
}

void CTimerWnd::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer.timerId() && m_onTick)
        m_onTick();
    else
        QLabel::timerEvent(event);
}

void CTimerWnd::closeEvent(QCloseEvent* event) {
    if (m_onClose) m_onClose();
    QLabel::closeEvent(event);
}
