#pragma once
// The timer control "ZelTimer1": fires its TIMER script event every INTERVAL milliseconds.
// A worker thread keeps a one-shot due time and posts each tick to the control's window; the
// user-interface thread runs the script and then schedules the next tick, shortened by the
// time the script took (at least 50 ms of pause when it took longer than the interval), so
// ticks never pile up and the period stays close to the interval.
//
// The worker lives from construction to destruction. Interval, due time, stop flag and the
// window the worker posts to are shared with it under one lock; the destructor returns only
// after the worker has stopped, and the worker never posts to a window that is gone.

#include "ZelCtrls/ZelControl.h"
#include "ZelCtrls/ZelCtrlsApi.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class CTimerWnd;

class ZEL_CTRLS_API CZelTimer1 : public CZelControl {
public:
    using Clock = std::chrono::steady_clock;

    static CDefaultMap& ClassDefaults();

    CZelTimer1();
    ~CZelTimer1() override;

    bool CreateControl(int id, QWidget* parent) override;
    void InitControl(const CXMLNode& node) override;
    bool IsWindowless() const override { return false; }
    void Update() override {}

    int getInterval(const std::string& name) const;
    void setInterval(const std::string& name, int milliseconds);
    int getIntervalSec(const std::string& name) const;
    void setIntervalSec(const std::string& name, int seconds);

    // The shortest pause between the end of one tick's script and the next tick.
    static constexpr std::chrono::microseconds kMinPause{50'000};

    // When the next tick is due; empty while the timer is idle. What the schedule decided, apart
    // from how late a busy machine wakes the worker and delivers the tick.
    std::optional<Clock::time_point> NextDue() const;

private:
    void TimerThreadProc();
    // Runs on the user-interface thread for each posted tick.
    void OnTick();
    // Arms the one-shot due time and wakes the worker to take it (lock held).
    void ArmLocked(Clock::duration delay);
    void CancelLocked();
    void WindowGone(CTimerWnd* window);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    // Guarded by m_lock.
    int m_nInterval = 0;
    bool m_bStop = false;
    bool m_bWakeUp = false;
    std::optional<Clock::time_point> m_due;
    CTimerWnd* m_pTickWnd = nullptr;
    // Started last, after everything it reads.
    std::thread m_worker;
};
