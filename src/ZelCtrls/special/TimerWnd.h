#pragma once
// The small window of the timer controls: a 20 x 20 bordered "T" at the control's position
// (not scaled), always shown, which receives the ticks. Window timers and ticks posted from a
// worker thread both end in the tick handler; the owner also hears when the window is closed
// and when it goes away (with its parent, for instance).

#include "ZelCtrls/ZelCtrlsApi.h"

#include <QBasicTimer>
#include <QEvent>
#include <QLabel>

#include <functional>

class ZEL_CTRLS_API CTimerWnd : public QLabel {
public:
    CTimerWnd(QWidget* parent, int left, int top);
    ~CTimerWnd() override;

    // The event a worker thread posts for UM_TIMER_TICK.
    static QEvent::Type TickEventType();

    // A repeating window timer; a period of 0 or below stops it.
    void StartWindowTimer(int milliseconds);
    void StopWindowTimer();
    // The running window timer's period in milliseconds; 0 while it is stopped.
    int WindowTimerPeriod() const { return m_timer.isActive() ? m_period : 0; }

    std::function<void()> m_onTick;
    std::function<void()> m_onClose;
    std::function<void()> m_onDestroyed;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QBasicTimer m_timer;
    int m_period = 0;
};
